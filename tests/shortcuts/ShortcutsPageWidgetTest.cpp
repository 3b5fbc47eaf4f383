/*
 * Drives the whole shortcuts page, on a real store, list model and selection, with clicks and key
 * presses, and reads back its labels, rows and buttons. Input reaches the store or the model at
 * once, but the filtered list follows later, so checks on the heading after a change of search,
 * filter or store wait with QTRY_COMPARE, while a page turn can be read straight away. Further
 * tests measure layout, painted pixels and the names given to screen readers, and the last ones
 * build a single stat card or row without the page.
 */
#include "shortcuts/dashboard/ShortcutsPage.h"
#include "shortcuts/dashboard/StatCard.h"

#include "core/DB.h"
#include "core/Defaults.h"
#include "shortcuts/list/ShortcutListModel.h"
#include "shortcuts/list/ShortcutRow.h"
#include "shortcuts/list/ShortcutSelection.h"
#include "support/LongChoices.h"
#include "support/TestTime.h"
#include "ui/FocusRing.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace nubo;

namespace {

// Searches all levels below root and returns the first match, or nullptr. Buttons that show only a
// symbol are found by their accessible name, others by their text. Hidden buttons are found as
// well, so callers that care must check visibility themselves.
QAbstractButton* button(QWidget& root, const QString& name) {
    for (auto* b : root.findChildren<QAbstractButton*>())
        if (b->accessibleName() == name || b->text() == name) return b;
    return nullptr;
}

// Looks the rows up anew at each call, so a test need not keep row pointers across a page turn or
// a store change.
QList<ShortcutRow*> rows(QWidget& page) { return page.findChildren<ShortcutRow*>(); }

// The shown controls of `page` that reach past a window `width` wide, and its sideways scroll bars.
QStringList outOfView(QWidget& page, int width) {
    QStringList out;
    for (auto* b : page.findChildren<QAbstractButton*>()) {
        // Asks whether the button would show if the page did, so controls the page hides on
        // purpose do not count.
        if (!b->isVisibleTo(&page)) continue;
        // Buttons sit at different depths, so their places are turned into the page's own
        // coordinates before comparing.
        const QRect at(b->mapTo(&page, QPoint()), b->size());
        // QRect::right() is the last column inside the rectangle. In a window 920 wide the last
        // visible column is 919, so a right edge of 920 is already outside.
        if (at.left() < 0 || at.right() >= width) out << b->accessibleName() + u' ' + b->text();
    }
    // The point taken here is one past the field's last column, so unlike above it may equal the
    // width: a field that ends exactly at 920 still fits.
    for (auto* line : page.findChildren<QLineEdit*>())
        if (line->isVisibleTo(&page) && line->mapTo(&page, QPoint(line->width(), 0)).x() > width)
            out << QStringLiteral("search field");
    // A maximum above 0 means the content is wider than the area and has to be scrolled sideways.
    for (auto* area : page.findChildren<QScrollArea*>())
        if (area->isVisibleTo(&page) && area->horizontalScrollBar()->maximum() > 0) out << QStringLiteral("sideways scroll");
    return out;
}

class ShortcutsPageTest : public ::testing::Test {
protected:
    ShortcutsPageTest() {
        QList<Clip> clips;
        // 60 clips fill one page of 50 and leave 10 for the second, so both page buttons can be
        // tested.
        for (int i = 0; i < 60; ++i)
            clips << Clip{.key = QStringLiteral("/s%1").arg(i), .name = QStringLiteral("Name %1").arg(i), .text = "text"};
        db.setClips(clips);
        list.setSection(ShortcutListModel::myShortcuts);
        page.resize(1100, 800);
        page.show();
        // The first filtering answers later; waiting here lets every test start with a filled
        // list.
        QTRY_COMPARE(list.visibleClips().size(), 60);
    }

    QLabel* heading() { return page.findChild<QLabel*>("listHeading"); }

    // Declared in order of need: the store uses the folder, the list and the selection use the
    // store, and the page uses both of them. Destruction runs the other way, so the page goes
    // before what it points to.
    QTemporaryDir folder;
    Defaults defaults;
    DB db{defaults, folder.path()};
    ShortcutListModel list{db};
    ShortcutSelection selection{db};
    ShortcutsPage page{list, selection, nullptr};
};

TEST_F(ShortcutsPageTest, ShowsPagesOfRowsAndTurnsThem) {
    EXPECT_EQ(heading()->text(), QString::fromUtf8("All shortcuts · 60 items"));
    ASSERT_EQ(rows(page).size(), 50);
    // The key is "/s0", but the row shows its code with a backslash in place of the slash.
    EXPECT_EQ(rows(page).first()->findChild<QLabel*>("code")->text(), "\\s0");
    auto* previous = button(page, "Previous");
    auto* next = button(page, "Next");
    EXPECT_FALSE(previous->isEnabled());
    // Turning the page does not filter again, so the new rows can be counted at once: 60 less the
    // first 50 is 10.
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(rows(page).size(), 10);
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(previous->isEnabled());
    EXPECT_EQ(page.findChild<QLabel*>("pageText")->text(), QString::fromUtf8("Page 2 of 2 · 60 shortcuts"));

    // Typing a search edits the shared search text and shows the first page of the result.
    auto* search = page.findChild<QLineEdit*>();
    // "s1" is found in "/s1" and in "/s10" to "/s19", which makes 11.
    QTest::keyClicks(search, "s1");
    // The store has the text as soon as the keys are typed; the heading below has to be waited
    // for.
    EXPECT_EQ(db.search(), "s1");
    QTRY_COMPARE(heading()->text(), QString::fromUtf8("All shortcuts · 11 items"));
    EXPECT_EQ(list.currentPage(), 0);
    EXPECT_FALSE(page.findChild<QLabel*>("pageText")->isVisibleTo(&page));   // one page: no page bar
    // Adds to what is already in the field, so the search becomes "s19" and one clip is left, with
    // "item" in the singular.
    QTest::keyClicks(search, "9");
    QTRY_COMPARE(heading()->text(), QString::fromUtf8("All shortcuts · 1 item"));
}

TEST_F(ShortcutsPageTest, DeletesTheTickedShortcutsAfterConfirmation) {
    auto* mode = button(page, "Select shortcuts");
    QTest::mouseClick(mode, Qt::LeftButton);
    auto* remove = button(page, "Delete selected");
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_TRUE(page.findChildren<QLabel*>().end() !=
                std::find_if(page.findChildren<QLabel*>().begin(), page.findChildren<QLabel*>().end(),
                             [](QLabel* l) { return l->text() == "0 selected" && l->isVisible(); }));

    // Three rows are clicked and the second is clicked twice, which leaves the first and third
    // ticked: "/s0" and "/s2".
    QTest::mouseClick(rows(page)[0]->findChild<QAbstractButton*>("selectionMark"), Qt::LeftButton);
    QTest::mouseClick(rows(page)[1]->findChild<QAbstractButton*>("selectionMark"), Qt::LeftButton);
    QTest::mouseClick(rows(page)[1]->findChild<QAbstractButton*>("selectionMark"), Qt::LeftButton);   // untick
    QTest::mouseClick(rows(page)[2]->findChild<QAbstractButton*>("selectionMark"), Qt::LeftButton);
    EXPECT_TRUE(rows(page)[0]->findChild<QAbstractButton*>("selectionMark")->isChecked());
    EXPECT_FALSE(rows(page)[1]->findChild<QAbstractButton*>("selectionMark")->isChecked());
    // The accessible name says what a click would do next, so it changes with the tick.
    EXPECT_EQ(rows(page)[0]->findChild<QAbstractButton*>("selectionMark")->accessibleName(), "Deselect shortcut Name 0");
    EXPECT_EQ(rows(page)[1]->findChild<QAbstractButton*>("selectionMark")->accessibleName(), "Select shortcut Name 1");
    ASSERT_TRUE(remove->isEnabled());

    // Cancel first: nothing changes.
    QTest::mouseClick(remove, Qt::LeftButton);
    // The click returns while the question is still open, so the box can be looked up by its
    // object name and answered from here.
    auto* box = page.findChild<QMessageBox*>("deleteSelectedConfirmation");
    ASSERT_NE(box, nullptr);
    box->button(QMessageBox::Cancel)->click();
    // The closed box goes away later. Without this wait, the second round could find the old box
    // instead of the new one.
    QTRY_VERIFY(page.findChild<QMessageBox*>("deleteSelectedConfirmation") == nullptr);
    EXPECT_EQ(db.clips().size(), 60);
    EXPECT_TRUE(selection.selectingShortcuts());

    QTest::mouseClick(remove, Qt::LeftButton);
    QTRY_VERIFY(page.findChild<QMessageBox*>("deleteSelectedConfirmation") != nullptr);
    box = page.findChild<QMessageBox*>("deleteSelectedConfirmation");
    // The button states the number of ticked shortcuts, so finding it by this text checks the
    // count too.
    auto* confirm = button(*box, "Delete 2 shortcuts");
    ASSERT_NE(confirm, nullptr);
    confirm->click();
    // "/s0" and "/s2" are gone from the store at once and the others keep their order, so "/s1" is
    // now followed by "/s3".
    ASSERT_EQ(db.clips().size(), 58);
    EXPECT_EQ(db.clips().first().key, "/s1");
    EXPECT_EQ(db.clips()[1].key, "/s3");
    EXPECT_FALSE(selection.selectingShortcuts());
    EXPECT_NE(button(page, "Select shortcuts"), nullptr);
    QTRY_COMPARE(heading()->text(), QString::fromUtf8("All shortcuts · 58 items"));
}

// Codes come from CSVs, packages and listings: one of hundreds of characters
// is cut short like the name, and the page keeps every control in view.
TEST_F(ShortcutsPageTest, ALongCodeLeavesEveryControlInView) {
    const QString code = QStringLiteral("/") + QString(300, u'k');
    db.setClips({Clip{.key = code, .name = QString(300, u'n'), .text = "text", .group = QString(200, u'c')}});
    page.resize(920, 660);
    // The old rows stay until the filter has answered, so the single new one has to be waited for.
    QTRY_COMPARE(rows(page).size(), 1);
    ShortcutRow* row = rows(page).first();
    // Laid out: the window gave the row what it asks for at least, growing if it must.
    ASSERT_TRUE(test::waitFor([&] { return row->isVisible() && row->width() >= row->minimumSizeHint().width(); }));
    // A window grows past the size it was given if its contents need more, so its own width is
    // checked before the controls in it.
    EXPECT_LE(page.width(), 920);
    EXPECT_TRUE(outOfView(page, 920).isEmpty()) << outOfView(page, 920).join(", ").left(400).toStdString();
    // The label ends in an ellipsis, but the whole code must stay within reach. The tool tip can
    // break it over lines, so line feeds are taken out before looking for the 300 letters; the
    // accessible name must hold them in one piece.
    auto* shown = row->findChild<QLabel*>("code");
    EXPECT_TRUE(shown->text().endsWith(QStringLiteral("…"))) << shown->text().toStdString();
    EXPECT_TRUE(QString(shown->toolTip()).remove(u'\n').contains(QString(300, u'k')));
    EXPECT_TRUE(shown->accessibleName().contains(QString(300, u'k')));
}

// Collections and their categories are named by other people: a name of
// 700,000 characters is cut short in each filter box and in its list.
TEST_F(ShortcutsPageTest, AStrangersLongNamesAreCutInTheFilters) {
    const QString collection = test::strangersLongName(700'000, u'c');
    db.setCollections({collection});
    db.setCollectionDefinitions({CollectionDefinition{.name = collection, .category = test::strangersLongName(700'000, u'g')}});
    // Starts as null pointers, so a box that is not found fails the ASSERT below instead of being
    // used.
    QComboBox* filters[2] = {};
    for (auto* box : page.findChildren<QComboBox*>()) {
        if (box->accessibleName() == "Category") filters[0] = box;
        if (box->accessibleName() == "Collection") filters[1] = box;
    }
    for (QComboBox* box : filters) {
        ASSERT_NE(box, nullptr);
        // Two entries are the one for everything and the long name. The lists are filled some time
        // after the store changes, hence the wait.
        ASSERT_TRUE(test::waitFor([&] { return box->count() == 2; })) << box->accessibleName().toStdString();
        test::expectLongChoiceCut(box);
    }
}

// A turned name is set apart in each filter's list, on screen and read aloud,
// so it turns nothing around it.
TEST_F(ShortcutsPageTest, TurnedNamesAreSetApartInTheFilters) {
    // U+202E makes the text after it run from right to left. Unless it is closed off, it would
    // also turn what follows the name.
    const QString turned = QStringLiteral("\u202Eseceip");
    db.setCollections({turned});
    db.setCollectionDefinitions({CollectionDefinition{.name = turned, .category = turned}});
    for (auto* box : page.findChildren<ElidedComboBox*>()) {
        if (box->accessibleName() != "Category" && box->accessibleName() != "Collection") continue;
        int row = -1;
        // The entry is found by the bare name, so the stored choice carries no extra marks. The
        // condition also keeps the position it found, for the checks below.
        ASSERT_TRUE(test::waitFor([&] { return (row = box->findText(turned)) >= 0; })) << box->accessibleName().toStdString();
        // U+2068 opens an isolated stretch of text and U+2069 closes it; they are added only to
        // what is shown and what is read aloud.
        EXPECT_EQ(box->shownChoice(row), "\u2068\u202Eseceip\u2069") << box->accessibleName().toStdString();
        EXPECT_EQ(test::choiceReading(box, row), "\u2068\u202Eseceip\u2069") << box->accessibleName().toStdString();
    }
}

TEST_F(ShortcutsPageTest, ClearAppearsWithAFilterAndRestoresBoth) {
    // The button exists from the start and is merely hidden, so one pointer serves the whole test.
    auto* clear = button(page, "Clear");
    EXPECT_FALSE(clear->isVisibleTo(&page));
    // None of the 60 clips has a collection, so choosing "Work" empties the list.
    list.chooseCollection("Work");
    EXPECT_TRUE(clear->isVisibleTo(&page));
    QTRY_COMPARE(heading()->text(), QString::fromUtf8("All shortcuts · 0 items"));
    EXPECT_TRUE(rows(page).isEmpty());
    QTest::mouseClick(clear, Qt::LeftButton);
    // The filter is reset within the click, but the rows come back only when the new filtering has
    // answered.
    EXPECT_EQ(list.shortcutCollectionFilter(), ShortcutListModel::allCollections);
    EXPECT_FALSE(clear->isVisibleTo(&page));
    QTRY_COMPARE(heading()->text(), QString::fromUtf8("All shortcuts · 60 items"));
}

}  // namespace

TEST_F(ShortcutsPageTest, RowActionsAndNewShortcutDrawTheirSymbols) {
    ASSERT_FALSE(rows(page).isEmpty());
    // Each row's buttons name its shortcut, so a screen reader tells the rows apart.
    for (const ShortcutRow::Action& action : ShortcutRow::actions()) {
        // Two rows are enough to show that the name changes with the shortcut. The tool tip is the
        // same on both, because it gives the action alone.
        for (ShortcutRow* row : rows(page).mid(0, 2)) {
            QAbstractButton* shown = button(*row, action.tip + " " + row->clip().name);
            ASSERT_NE(shown, nullptr) << action.tip.toStdString();
            EXPECT_EQ(shown->toolTip(), action.tip);
            EXPECT_FALSE(shown->icon().isNull()) << action.tip.toStdString();
        }
    }

    // Every character of the title must come from the button's own font, or it shows as a box.
    QAbstractButton* create = button(page, QStringLiteral("New shortcut"));
    ASSERT_NE(create, nullptr);
    EXPECT_FALSE(create->icon().isNull());
    const QFontMetrics metrics(create->font());
    for (QChar c : create->text()) EXPECT_TRUE(metrics.inFont(c)) << QString(c).toStdString();
}

// The row's buttons showed the style's own 1 px outline, at about 1.7:1, when
// focused: they take the 2 px ring in the brand's ink that every control has.
TEST_F(ShortcutsPageTest, RowActionsShowTheKeyboardsRingWhenFocused) {
    // Any visible row will do; the loop ends up with the last one it meets.
    ShortcutRow* row = nullptr;
    ASSERT_TRUE(test::waitFor([&] {
        for (ShortcutRow* shownRow : rows(page))
            if (shownRow->isVisible()) row = shownRow;
        return row != nullptr;
    }));
    // A widget gets the keyboard focus only in the active window, so without this hasFocus() could
    // stay false.
    QApplication::setActiveWindow(&page);
    const QColor ink = Theme::of(row).color(Theme::Role::BrandInk);
    // Pixels of the ring's colour down the button's left edge, its width wide.
    const auto ringPixels = [&](QAbstractButton* shown) {
        const QImage image = shown->grab().toImage();
        // The image is in device pixels. At a ratio of 2, a ring 2 wide covers 4 columns, so the
        // strip has to be scaled.
        const qreal ratio = image.devicePixelRatio();
        int count = 0;
        for (int x = 0; x < int(focusRingWidth * ratio); ++x)
            for (int y = 0; y < image.height(); ++y) {
                const QColor seen = image.pixelColor(x, y);
                // Adds up the differences in red, green and blue, so slightly blended edge pixels
                // still count: 10 + 10 + 10 is 30 and passes, 20 + 15 + 10 is 45 and does not.
                if (std::abs(seen.red() - ink.red()) + std::abs(seen.green() - ink.green()) +
                        std::abs(seen.blue() - ink.blue()) < 40)
                    ++count;
            }
        return count;
    };
    for (const ShortcutRow::Action& action : ShortcutRow::actions()) {
        QAbstractButton* shown = button(*row, action.tip + " " + row->clip().name);
        ASSERT_NE(shown, nullptr) << action.tip.toStdString();
        // Gives the focus as the Tab key would, which a widget can tell apart from a mouse click.
        shown->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(test::waitFor([&] { return shown->hasFocus(); })) << action.tip.toStdString();
        // Leaves 6 px out at the top and at the bottom, where the ring curves away from the edge.
        // A button 32 high has 20 straight pixels, so a ring 2 wide must give at least 40.
        const int straight = shown->height() - 2 * 6;   // between the rounded corners
        EXPECT_GE(ringPixels(shown), focusRingWidth * straight) << action.tip.toStdString();
        shown->clearFocus();
        EXPECT_LT(ringPixels(shown), straight) << action.tip.toStdString();
    }
}

TEST_F(ShortcutsPageTest, StatCardsCountEveryShortcutAtOnce) {
    // The first card holds the count; the two after it show fixed texts, which is why the loop
    // below reads from i + 1.
    const QList<StatCard*> cards = page.findChildren<StatCard*>();
    ASSERT_EQ(cards.size(), 3);
    const std::pair<const char*, const char*> fixed[] = {{"Stored locally", "private by default"},
                                                        {"Text · images · audio · video", "ready to attach"}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(cards[i + 1]->value(), QString::fromUtf8(fixed[i].first));
        EXPECT_EQ(cards[i + 1]->findChild<QLabel*>("statLabel")->text(), QString::fromUtf8(fixed[i].second));
    }
    StatCard* count = cards.first();
    EXPECT_EQ(count->value(), "60");
    EXPECT_EQ(count->findChild<QLabel*>("statLabel")->text(), "shortcuts");
    // Equal shares of the row.
    EXPECT_LE(std::abs(cards[0]->width() - cards[2]->width()), 2);

    // Shortcuts in hidden collections count too, and the figure follows the store
    // before the filtered list has caught up.
    QList<Clip> clips{Clip{.key = "/only", .text = "t", .group = "Secret"}};
    db.setHiddenCollections({"Secret"});
    db.setClips(clips);
    EXPECT_EQ(count->value(), "1");
    // The label stays in the plural even for one shortcut, unlike the list's heading.
    EXPECT_EQ(count->findChild<QLabel*>("statLabel")->text(), "shortcuts");
    db.setClips({});
    EXPECT_EQ(count->value(), "0");
}

TEST(StatCardLayout, LongValuesWrapInANarrowRow) {
    StatCard card(QString::fromUtf8("Text · images · audio · video"), "ready to attach", "paperclip");
    // heightForWidth() gives a negative number when a widget's height does not depend on its
    // width; 120 is used in that case.
    card.resize(200, card.heightForWidth(200) > 0 ? card.heightForWidth(200) : 120);
    card.show();
    // Lets the layout run, so that the label has its final geometry before it is measured.
    QCoreApplication::processEvents();
    auto* value = card.findChild<QLabel*>("statValue");
    EXPECT_LE(value->geometry().right(), card.width());
    // A label higher than one line of its own font must have wrapped.
    EXPECT_GT(value->height(), value->fontMetrics().height()) << "the value takes a second line";
}

// A right-to-left override in a stranger's name, collection or address turns
// only that text: every place the row puts it sets it apart.
TEST(ShortcutRow, SetsApartAStrangersDirectionMarks) {
    const QString turned = QStringLiteral("abc\u202Exyz");
    const QString isolated = QStringLiteral("\u2068abc\u202Exyz\u2069");
    Clip clip{.key = "/rlo", .name = turned, .text = "text", .group = turned};
    // Opening an application puts the name into the summary sentence, which gives a third place to
    // check.
    clip.appBundleIdentifier = QStringLiteral("org.example.Turned");
    ShortcutRow row(clip, true, false, nullptr);
    row.resize(900, 90);
    row.show();
    EXPECT_EQ(row.findChild<QLabel*>("name")->text(), isolated);
    EXPECT_EQ(row.findChild<QLabel*>("collections")->text(), isolated);
    // The marks go round the name only; the fixed words of the sentence stay outside them.
    EXPECT_EQ(row.findChild<QLabel*>("summary")->text(), "Open " + isolated + " on this computer");
    for (auto* button : row.findChildren<QAbstractButton*>())
        EXPECT_TRUE(button->accessibleName().endsWith(u' ' + isolated)) << button->accessibleName().toStdString();
}

// The collections badge's tool tip is the only place its whole text can be
// read on the row: it keeps the tool tip's own look, not the badge's.
TEST(ShortcutRow, ACutBadgesToolTipDrawsAsAToolTip) {
    // The phrase has 30 characters, so the name has 120, which is too long for the badge.
    Clip clip{.key = "/tip", .name = "Tip", .text = "text", .group = QStringLiteral("A collection with a long name ").repeated(4)};
    ShortcutRow row(clip, false, false, nullptr);
    row.resize(900, 90);
    row.show();
    auto* badge = row.findChild<QLabel*>("collections");
    // The tool tip is needed because the badge is cut, so an empty one means the name fitted and
    // the test would prove nothing.
    ASSERT_FALSE(badge->toolTip().isEmpty());
    // The badge is handed over as the tip's widget, which is how its look could carry over to the
    // tip.
    QToolTip::showText(badge->mapToGlobal(badge->rect().center()), badge->toolTip(), badge);
    QWidget* tip = nullptr;
    // Qt shows a tool tip in a window of its own, not below the row, so it is looked for among the
    // top-level widgets by Qt's own object name.
    ASSERT_TRUE(test::waitFor([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("qtooltip_label") && top->isVisible()) tip = top;
        return tip != nullptr;
    }));
    const QColor badgeColour = Theme::of(&row).color(Theme::Role::Separator);
    EXPECT_NE(tip->palette().color(tip->backgroundRole()), badgeColour);
    const QImage drawn = tip->grab().toImage();
    // The palette can differ from what is painted, so a drawn pixel is checked as well, close to
    // the top edge where it keeps clear of the text.
    EXPECT_NE(drawn.pixelColor(drawn.width() / 2, 2).rgb(), badgeColour.rgb());
    // Tool tips are shared by the whole application, so this one is taken down before the row
    // goes.
    QToolTip::hideText();
}
