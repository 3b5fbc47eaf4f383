// The keyboard's road through the real window: at every Tab stop of every
// section the focused control is in sight and drawn as focused; what opens
// takes the keyboard; a removal leaves the keyboard's place on a row.
#include "app/AppContext.h"
#include "app/RegularWorkspace.h"
#include "app/SidebarModel.h"
#include "app/WorkspaceTopBar.h"
#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/AIUtilityBuilderView.h"
#include "builder/home/BuilderHomeLanding.h"
#include "builder/views/AppIconGallerySheet.h"
#include "collections/CollectionLibraryPage.h"
#include "collections/CollectionLibraryWorkspace.h"
#include "core/BuilderSettings.h"
#include "core/CollectionRecord.h"
#include "core/DB.h"
#include "support/Animations.h"
#include "support/KeyboardTab.h"
#include "support/ScrollVisibility.h"
#include "support/TestApplication.h"
#include "support/WindowActivation.h"
#include "ui/FocusInSight.h"
#include "ui/RemovalConfirmation.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QImage>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <functional>

#include <iterator>


using namespace nubo;

namespace {

QString nameOf(const QWidget* widget) {
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty()) name += u'#' + widget->objectName();
    QString words = widget->accessibleName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget); button && words.isEmpty()) words = button->text();
    if (!words.isEmpty()) name += QStringLiteral(" \"") + words + u'"';
    return name;
}

// The widget that draws a stop: a compound control (a spin box, an editable
// combo box) hands the keyboard to a part of it and draws the focus as a whole.
QWidget* drawnBy(QWidget* focused) {
    QWidget* owner = focused;
    while (owner->parentWidget() && !owner->isWindow() && owner->parentWidget()->focusProxy() == owner)
        owner = owner->parentWidget();
    return owner;
}

// The next control in the Tab order, as Tab would take it.
QWidget* nextStop(QWidget* from) {
    for (QWidget* at = from->nextInFocusChain(); at && at != from; at = at->nextInFocusChain())
        if (at->window() == from->window() && !at->focusProxy() && (at->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
            at->isVisible() && at->isEnabled())
            return at;
    return nullptr;
}

void settle() {
    // A fixed number of turns, not a time: what a stop starts (a scroll into
    // view, a layout) is queued at once.
    for (int turn = 0; turn < 4; ++turn) QCoreApplication::processEvents();
}

struct Faults {
    int stops = 0;
    QStringList failed;
    void add(const QWidget* widget, const QString& fault) { failed << fault + QStringLiteral(": ") + nameOf(widget); }
};

// Tabs once round the window from where the keyboard is, checking each stop:
// - in sight: whole inside every scroll area's viewport around it and the
//   window, or, where larger than that room, filling it;
// - drawn with focus: the stop looks different while it has the focus than
//   once the next Tab has taken it on. A grab of the widget as it paints
//   itself, so a focus ring, a changed border or a shown text cursor count,
//   while a stop that paints the same either way (a bare scroll area, a
//   button styled without a focus look) is found.
Faults tabRoundTheWindow(QWidget* window) {
    Faults faults;
    if (!QApplication::focusWidget() || QApplication::focusWidget()->window() != window)
        QTest::keyClick(window, Qt::Key_Tab);
    else if (!window->testAttribute(Qt::WA_KeyboardFocusChange))
        // The program put the keyboard there before any key: a style draws
        // the focus only once keys have moved it, so it is taken there by keys.
        test::tabInto(QApplication::focusWidget());
    settle();
    QWidget* start = QApplication::focusWidget();
    if (!start) {
        faults.failed << QStringLiteral("Tab finds no control");
        return faults;
    }
    QList<QPointer<QWidget>> seen;
    QPointer<QWidget> previous;
    QImage previousFocused;
    for (int stop = 0; stop < 500; ++stop) {
        QWidget* focused = QApplication::focusWidget();
        if (!focused || focused->window() != window) {
            faults.failed << QStringLiteral("the keyboard left the window after ") + (previous ? nameOf(previous) : QString());
            break;
        }
        QWidget* owner = drawnBy(focused);
        // The stop before, now that the keyboard has left it.
        if (previous && previous != owner && previous->isVisible() && previous->grab().toImage() == previousFocused)
            faults.add(previous, QStringLiteral("shows no focus"));
        if (stop > 0 && (focused == start || seen.contains(owner))) break;
        seen << owner;
        ++faults.stops;
        if (auto* area = qobject_cast<QScrollArea*>(owner); area && area->widget() && !tabStopsIn(area->widget()).isEmpty())
            faults.add(owner, QStringLiteral("a scroll area of controls as a stop"));
        if (!test::shownWhole(owner)) faults.add(owner, QStringLiteral("out of sight"));
        previous = owner;
        previousFocused = owner->grab().toImage();

        QTest::keyClick(focused, Qt::Key_Tab);
        settle();
        if (QApplication::focusWidget() == focused) {
            faults.add(owner, QStringLiteral("Tab stays in"));
            if (QWidget* next = nextStop(focused)) next->setFocus(Qt::TabFocusReason);
            settle();
        }
    }
    faults.failed.removeDuplicates();
    return faults;
}

class FocusWalk : public ::testing::Test, protected test::TestApplication {
protected:
    void SetUp() override {
        // A text cursor shows focus; steady, it shows in every grab.
        flashTime = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
        signIn();
        view->resize(MainView::minimumWidth, MainView::minimumHeight);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get(), test::scaledMs(5000)));
        closeSheets();
        view->activateWindow();
        ASSERT_TRUE(test::waitUntilActiveItself(view.get()));
    }
    void TearDown() override { QApplication::setCursorFlashTime(flashTime); }

    static void closeSheets() {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* sheet = qobject_cast<QDialog*>(window); sheet && sheet->isVisible()) sheet->reject();
    }

    void openSection(const QString& section) {
        app->navigation().setSection(section);
        settle();
    }

    int flashTime = 0;
};

}  // namespace

TEST_F(FocusWalk, EveryStopOfEverySectionIsInSightAndDrawnFocused) {
    // Enough rows that the pages scroll.
    QList<Clip> clips = app->db().clips();
    for (int i = 0; i < 30; ++i)
        clips << Clip{.key = QStringLiteral("/note%1").arg(i), .name = QStringLiteral("Note %1").arg(i),
                      .text = QStringLiteral("A reusable phrase, number %1.").arg(i)};
    app->db().setClips(clips);
    // The narrowest column there is: the smallest window with the browser panel beside the page.
    for (const bool panel : {false, true}) {
        app->navigation().setBrowserSidePanelVisible(panel);
        ASSERT_TRUE(test::waitFor([&] { return !test::animating(view.get()); })) << "the panel never ended its slide";
        for (const QString& section : SidebarModel::sections()) {
            openSection(section);
            const Faults faults = tabRoundTheWindow(view.get());
            const std::string where = section.toStdString() + (panel ? ", browser panel open" : "");
            // The sidebar's sections alone are more stops than this: a walk that saw fewer went nowhere.
            EXPECT_GT(faults.stops, SidebarModel::sections().size()) << where;
            EXPECT_TRUE(faults.failed.isEmpty()) << where << ":\n  " << faults.failed.join(QStringLiteral("\n  ")).toStdString();
        }
    }
}

// With the browser panel open, Tab from the window's start goes as the eye
// does: the sidebar, the top bar, the page, then the panel beside it (and
// the floating buttons over its corner last), on every page the panel shows
// beside.
TEST_F(FocusWalk, TabFollowsTheScreenWithTheBrowserPanelOpen) {
    app->navigation().setBrowserSidePanelVisible(true);
    ASSERT_TRUE(test::waitFor([&] { return !test::animating(view.get()); })) << "the panel never ended its slide";
    const QStringList places{QStringLiteral("sidebar"), QStringLiteral("top bar"), QStringLiteral("page"),
                             QStringLiteral("browser panel"), QStringLiteral("window")};
    QStringList sections = SidebarModel::sections();
    sections.removeAll(SidebarModel::browserSection);
    // The first page again: it was built before the panel, the others after it.
    sections << sections.first();
    for (const QString& section : sections) {
        openSection(section);
        const QWidget* regions[] = {view->findChild<QWidget*>(QStringLiteral("sidebar")), view->findChild<WorkspaceTopBar*>(),
                                    view->findChild<RegularWorkspace*>(), view->findChild<QWidget*>(QStringLiteral("browserSidePanel"))};
        for (const QWidget* region : regions) ASSERT_TRUE(region && region->isVisible()) << section.toStdString();
        const auto placeOf = [&](const QWidget* widget) {
            for (int i = 0; i < int(std::size(regions)); ++i)
                if (regions[i]->isAncestorOf(widget)) return i;
            return int(std::size(regions));
        };
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        QTest::keyClick(view.get(), Qt::Key_Tab);
        QWidget* const first = QApplication::focusWidget();
        ASSERT_TRUE(first) << section.toStdString() << ": Tab finds no control";
        QList<int> seen;
        QStringList faults;
        QString before;
        for (QWidget* at = first; at && (seen.isEmpty() || at != first) && seen.size() < 500; at = QApplication::focusWidget()) {
            const int place = placeOf(at);
            if (!seen.isEmpty() && place < seen.last())
                faults << QStringLiteral("stop %1, %2 of the %3, after %4 of the %5")
                              .arg(seen.size() + 1)
                              .arg(nameOf(at), places.at(place), before, places.at(seen.last()));
            seen << place;
            before = nameOf(at);
            QTest::keyClick(at, Qt::Key_Tab);
            if (QApplication::focusWidget() == at) {
                faults << QStringLiteral("Tab stays in ") + nameOf(at);
                break;
            }
        }
        for (int place = 0; place < int(std::size(regions)); ++place)
            EXPECT_TRUE(seen.contains(place)) << section.toStdString() << ": Tab never reaches the " << places.at(place).toStdString();
        EXPECT_TRUE(faults.isEmpty()) << section.toStdString() << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
    }
}

TEST_F(FocusWalk, CreateAppGivesTheKeyboardToTheNewAppsFirstControl) {
    openSection(QStringLiteral("AppBuilder"));
    builderSettings::currentApp.write(defaults, BuilderAppRegistry::home);
    QPushButton* create = nullptr;
    ASSERT_TRUE(test::waitFor([&] {
        for (auto* button : view->findChildren<QPushButton*>())
            if (button->text() == QLatin1String("Create app") && button->isVisible()) create = button;
        return create != nullptr;
    }));
    create->setFocus(Qt::TabFocusReason);
    QTest::keyClick(create, Qt::Key_Space);
    AIUtilityBuilderView* editor = nullptr;
    ASSERT_TRUE(test::waitFor([&] { return (editor = view->findChild<AIUtilityBuilderView*>()) && editor->isVisible(); }));
    ASSERT_TRUE(test::waitFor([&] { return editor->isAncestorOf(QApplication::focusWidget()); }))
        << "the keyboard is on " << (QApplication::focusWidget() ? nameOf(QApplication::focusWidget()).toStdString() : "nothing");
    EXPECT_TRUE(test::shownWhole(QApplication::focusWidget()));
}

// Delete on the current record removes it; the keyboard's place moves to the
// row that took its place, or to the one before when the last went.
TEST_F(FocusWalk, DeletingTheCurrentRecordLeavesTheNextOneCurrent) {
    app->db().setCollections(app->db().collections() + QStringList{QStringLiteral("Customers")});
    QList<CollectionRecord> records;
    for (int i = 0; i < 4; ++i)
        records << CollectionRecord{.collection = QStringLiteral("Customers"), .name = QStringLiteral("Customer %1").arg(i),
                                    .alias = QStringLiteral("c%1").arg(i)};
    app->db().setCollectionRecords(records);
    openSection(QStringLiteral("Collections"));
    auto* page = view->findChild<CollectionLibraryPage*>();
    ASSERT_NE(page, nullptr);
    page->workspace().selectCollection(QStringLiteral("Customers"));
    page->workspace().setMode(CollectionLibraryWorkspace::recordsMode);
    QAbstractItemView* rows = nullptr;
    for (auto* list : view->findChildren<QAbstractItemView*>())
        if (list->objectName() == QLatin1String("collectionRows")) rows = list;
    ASSERT_NE(rows, nullptr);
    ASSERT_TRUE(test::waitFor([&] { return rows->isVisible() && rows->model()->rowCount() == 4; }));

    const struct {
        int current;
        const char* becomesCurrent;
    } cases[] = {{1, "Customer 2"}, {2, "Customer 2"}, {0, "Customer 2"}};
    int left = 4;
    for (const auto& c : cases) {
        rows->setFocus(Qt::TabFocusReason);
        rows->setCurrentIndex(rows->model()->index(c.current, 0));
        QTest::keyClick(rows, Qt::Key_Delete);
        --left;
        ASSERT_TRUE(test::waitFor([&] { return rows->model()->rowCount() == left; })) << c.becomesCurrent;
        settle();
        EXPECT_EQ(rows->currentIndex().data().toString().toStdString(), c.becomesCurrent) << "after deleting row " << c.current;
        EXPECT_TRUE(rows->hasFocus());
    }
}

// Choosing a theme by keys builds the page again in the new colours; the
// keyboard stays on the segment it chose, and the page where it was scrolled.
TEST_F(FocusWalk, AThemeChosenByKeysKeepsTheKeyboardAndThePageInPlace) {
    openSection(QStringLiteral("Settings"));
    const auto segment = [this](const QString& text) {
        for (auto* button : view->findChildren<QAbstractButton*>(QStringLiteral("themeSegment")))
            if (button->text() == text) return button;
        return static_cast<QAbstractButton*>(nullptr);
    };
    const auto pageScroll = [this] { return view->findChild<QScrollArea*>(QStringLiteral("pageScroll"))->verticalScrollBar(); };
    QAbstractButton* light = segment(QStringLiteral("Light"));
    ASSERT_NE(light, nullptr);
    test::tabInto(light);
    settle();
    ASSERT_EQ(QApplication::focusWidget(), light);
    ASSERT_TRUE(test::shownWhole(light));
    // Some way down, as the page's foot would leave it.
    const int placed = pageScroll()->value();
    ASSERT_GT(placed, 0);

    const QPointer<QAbstractButton> before = segment(QStringLiteral("Dark"));
    QTest::keyClick(light, Qt::Key_Right);
    ASSERT_TRUE(test::waitFor([&] { return !before; })) << "the page was not built again";
    EXPECT_TRUE(test::waitFor([&] { return segment(QStringLiteral("Dark")) && QApplication::focusWidget() == segment(QStringLiteral("Dark")); }))
        << "the keyboard is on " << (QApplication::focusWidget() ? nameOf(QApplication::focusWidget()).toStdString() : "nothing");
    settle();
    EXPECT_TRUE(segment(QStringLiteral("Dark"))->isChecked());
    EXPECT_EQ(pageScroll()->value(), placed);
    EXPECT_TRUE(test::shownWhole(QApplication::focusWidget()));
    EXPECT_TRUE(view->testAttribute(Qt::WA_KeyboardFocusChange)) << "the segment is not drawn as the keyboard's";
}

// An icon chosen by keys in the gallery sheet: the keyboard comes back to
// "Icon gallery", and the status the choice sets, which lands once the choice
// is on disk and may come after the keyboard is back, does not scroll the
// button out of sight on its way to the steps' foot.
TEST_F(FocusWalk, AnIconChosenByKeysLeavesTheGalleryButtonInSight) {
    openSection(QStringLiteral("AppBuilder"));
    builderSettings::currentApp.write(defaults, QStringLiteral("Bill"));
    QToolButton* gallery = nullptr;
    ASSERT_TRUE(test::waitFor([&] {
        for (auto* button : view->findChildren<QToolButton*>())
            if (button->text() == QLatin1String("Icon gallery") && button->isVisible()) gallery = button;
        return gallery != nullptr;
    }));
    auto* editor = view->findChild<AIUtilityBuilderView*>();
    ASSERT_NE(editor, nullptr);
    test::tabInto(gallery);
    settle();
    ASSERT_EQ(QApplication::focusWidget(), gallery);
    ASSERT_TRUE(test::shownWhole(gallery));
    QTest::keyClick(gallery, Qt::Key_Space);
    QPointer<AppIconGallerySheet> sheet;
    ASSERT_TRUE(test::waitFor([&] { return (sheet = view->findChild<AppIconGallerySheet*>()) && sheet->isActiveWindow(); }));
    sheet->grid()->setFocus(Qt::TabFocusReason);
    sheet->grid()->setCurrentIndex(sheet->grid()->model()->index(5, 0));
    QTest::keyClick(sheet->grid(), Qt::Key_Return);
    // The window manager gives the window back its activation as the sheet goes.
    ASSERT_TRUE(test::waitFor([&] { return !sheet; }));
    view->activateWindow();
    ASSERT_TRUE(test::waitFor([&] { return editor->state().values().status == QLatin1String("App icon updated."); }));
    ASSERT_TRUE(test::waitFor([&] { return QApplication::focusWidget() == gallery; }))
        << "the keyboard is on " << (QApplication::focusWidget() ? nameOf(QApplication::focusWidget()).toStdString() : "nothing");
    settle();
    EXPECT_TRUE(test::shownWhole(gallery));
    // The same status again, as a slower disk would post it: after the keyboard came back.
    editor->state().setStatus(QStringLiteral("App icon updated."));
    settle();
    EXPECT_TRUE(test::shownWhole(gallery));
}

// The one scroll area the keyboard stops at is one that holds no control,
// such as the User guide's cards: Tab reaches it, and its keys scroll it to
// its end.
TEST_F(FocusWalk, AnAreaOfTextAloneIsReachedAndScrolledByKeys) {
    openSection(QStringLiteral("User guide"));
    auto* cards = view->findChild<QScrollArea*>(QStringLiteral("guideCards"));
    ASSERT_NE(cards, nullptr);
    QScrollBar* bar = cards->verticalScrollBar();
    ASSERT_TRUE(test::waitFor([&] { return bar->maximum() > 0; }));
    ASSERT_TRUE(tabStopsIn(view.get()).contains(cards)) << "Tab never reaches the cards";
    test::tabInto(cards);
    ASSERT_EQ(QApplication::focusWidget(), cards);
    for (int page = 0; page < 100 && bar->value() < bar->maximum(); ++page) QTest::keyClick(cards, Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), bar->maximum());
    QTest::keyClick(cards, Qt::Key_Up);
    EXPECT_LT(bar->value(), bar->maximum());
}

// The keyboard on "New shortcut", the page then scrolled on by the wheel: a
// confirmation closed by Escape, or another window and back, gives the window
// its keyboard again where it was, and the page stays where the user scrolled it.
TEST_F(FocusWalk, ThePageStaysWhereTheWheelLeftItWhenTheWindowTakesTheKeysBack) {
    QList<Clip> clips = app->db().clips();
    for (int i = 0; i < 30; ++i)
        clips << Clip{.key = QStringLiteral("/row%1").arg(i), .name = QStringLiteral("Row %1").arg(i), .text = QStringLiteral("Text")};
    app->db().setClips(clips);
    openSection(QStringLiteral("My shortcuts"));
    auto* create = view->findChild<QPushButton*>(QStringLiteral("newShortcutButton"));
    ASSERT_NE(create, nullptr);
    auto* page = view->findChild<QScrollArea*>(QStringLiteral("pageScroll"));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isAncestorOf(create));
    QScrollBar* bar = page->verticalScrollBar();
    ASSERT_TRUE(test::waitFor([&] { return bar->maximum() > 0; }));

    const std::pair<const char*, std::function<void()>> roads[] = {
        {"a confirmation closed by Escape", [&] {
             QTimer::singleShot(0, view.get(), [] {
                 ASSERT_TRUE(test::waitFor([] { return QApplication::activeModalWidget() != nullptr; }));
                 QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
             });
             QMessageBox box(QMessageBox::Warning, QStringLiteral("Delete shortcut?"), QString(), QMessageBox::NoButton, view.get());
             addRemovalAnswers(&box, QStringLiteral("Delete"));
             box.exec();
             // As the window manager gives the window back its activation.
             view->activateWindow();
         }},
        {"another window and back", [&] {
             QWidget other;
             other.resize(200, 100);
             other.show();
             other.activateWindow();
             ASSERT_TRUE(test::waitUntilActiveItself(&other));
             view->activateWindow();
             ASSERT_TRUE(test::waitUntilActiveItself(view.get()));
         }},
    };
    for (const auto& [road, take] : roads) {
        bar->setValue(0);
        test::tabInto(create);
        settle();
        ASSERT_EQ(QApplication::focusWidget(), create);
        ASSERT_TRUE(test::shownWhole(create));
        for (int notch = 0; notch < 10 && test::shownWhole(create); ++notch) {
            QWheelEvent wheel(QPointF(20, 20), page->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(page->viewport(), &wheel);
        }
        ASSERT_FALSE(test::shownWhole(create)) << "the wheel left the button in sight";
        const int scrolled = bar->value();
        take();
        ASSERT_TRUE(test::waitUntilActiveItself(view.get())) << road;
        settle();
        EXPECT_EQ(QApplication::focusWidget(), create) << road;
        EXPECT_EQ(bar->value(), scrolled) << road;
    }
}
