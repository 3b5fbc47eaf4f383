// Walks of the whole window over every section page: a click lands on the
// control it is aimed at, every button scrolls clear of the floating ones, a
// button is as wide as its text, and every shown character has a glyph in the
// fonts the desktop brings.
#include "app/AppContext.h"
#include "app/QuickAddMenu.h"
#include "app/SidebarModel.h"
#include "app/WindowPlacement.h"
#include "browser/WexaBrowserTabs.h"
#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/AIUtilityBuilderView.h"
#include "builder/home/BuilderAppRegistry.h"
#include "builder/output/panels/LivePreviewPanel.h"
#include "core/BuilderSettings.h"
#include "shortcuts/dashboard/ShortcutsPage.h"
#include "shortcuts/editor/ShortcutEditorHost.h"
#include "shortcuts/list/ShortcutRow.h"
#include "shortcuts/list/ShortcutSelection.h"
#include "speech/VoiceSearchAssistant.h"
#include "support/Animations.h"
#include "support/ButtonFit.h"
#include "support/TestApplication.h"
#include "ui/FootRoom.h"
#include "ui/FootRoomListView.h"
#include "ui/FootRoomScrollArea.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <functional>

using namespace nubo;

namespace {

QString layoutWalkName(const QWidget* widget) {
    if (!widget) return QStringLiteral("nothing");
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty()) name += u'#' + widget->objectName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        name += QStringLiteral(" \"") + (button->text().isEmpty() ? button->accessibleName() : button->text()) + u'"';
    return name;
}

bool isFloatingControl(const QWidget* widget) {
    for (const QWidget* at = widget; at; at = at->parentWidget())
        if (qobject_cast<const QuickAddMenu*>(at) || qobject_cast<const VoiceSearchAssistant*>(at)) return true;
    return false;
}

// Scrolls each scroll area around `widget`, outermost first, to bring it as
// high as the area goes: where a user reads it, clear of the corner if it can be.
void scrollUpTo(QWidget* widget) {
    QList<QScrollArea*> areas;
    for (QWidget* at = widget->parentWidget(); at; at = at->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(at); area && area->widget() && area->widget()->isAncestorOf(widget))
            areas.prepend(area);
    for (QScrollArea* area : areas) area->verticalScrollBar()->setValue(widget->mapTo(area->widget(), QPoint()).y());
}

// The part of `widget` that its parents do not clip away, in window coordinates.
QRect unclippedInWindow(const QWidget* widget) {
    const QWidget* window = widget->window();
    QRect area(widget->mapTo(window, QPoint()), widget->size());
    for (const QWidget* at = widget->parentWidget(); at && at != window; at = at->parentWidget())
        area &= QRect(at->mapTo(window, QPoint()), at->size());
    return area & window->rect();
}

// The floating round buttons, where they cover the page, in window coordinates.
QRegion floatingButtons(QWidget* window) {
    QRegion covered;
    for (auto* button : window->findChildren<QToolButton*>())
        if (button->isVisible() && isFloatingControl(button))
            covered += QRect(button->mapTo(window, QPoint()), button->size());
    return covered;
}

// Every shown, enabled button of `window` clicked at its centre, where the page
// opens and again scrolled as high as it goes: the click must reach that
// button unless one of the floating round buttons lies over it there.
QStringList buttonsMissingTheirClicks(QWidget* window) {
    QStringList faults;
    const QRegion covered = floatingButtons(window);
    const QList<QAbstractButton*> all = window->findChildren<QAbstractButton*>();
    QList<QPointer<QAbstractButton>> buttons(all.begin(), all.end());
    const auto check = [&](QAbstractButton* button, const char* where) {
        const QPoint centre = button->mapTo(window, button->rect().center());
        if (!unclippedInWindow(button).contains(centre) || covered.contains(centre)) return;
        QWidget* hit = window->childAt(centre);
        if (hit != button && !button->isAncestorOf(hit))
            faults << layoutWalkName(button) + QStringLiteral(" gets no click ") + QString::fromLatin1(where) +
                          QStringLiteral(": ") + layoutWalkName(hit) + QStringLiteral(" takes it");
    };
    for (const QPointer<QAbstractButton>& button : buttons)
        if (button && button->isVisible() && button->isEnabled() && !isFloatingControl(button)) check(button, "as the page opens");
    for (const QPointer<QAbstractButton>& button : buttons) {
        if (!button || !button->isVisible() || !button->isEnabled() || isFloatingControl(button)) continue;
        scrollUpTo(button);
        check(button, "scrolled into sight");
    }
    return faults;
}

// Every shown button scrolled as high as it goes: none may stay under the
// floating round buttons, since what lies under them must be reachable, not
// only clickable around them.
QStringList buttonsLeftUnderTheFloatingOnes(QWidget* window) {
    QStringList faults;
    const QRegion covered = floatingButtons(window);
    const QList<QAbstractButton*> all = window->findChildren<QAbstractButton*>();
    for (const QPointer<QAbstractButton>& button : QList<QPointer<QAbstractButton>>(all.begin(), all.end())) {
        if (!button || !button->isVisible() || isFloatingControl(button)) continue;
        scrollUpTo(button);
        if (covered.intersects(unclippedInWindow(button)))
            faults << layoutWalkName(button) + QStringLiteral(" stays under the floating buttons");
    }
    return faults;
}

QStringList buttonsCuttingTheirText(QWidget* root) {
    QStringList faults;
    for (QPushButton* button : root->findChildren<QPushButton*>())
        if (test::cutsItsText(button))
            faults << QStringLiteral("%1 is %2 wide of %3").arg(layoutWalkName(button)).arg(button->width()).arg(test::widthForText(button));
    return faults;
}

// The text a user reads on `widget`, if it shows one.
QString shownText(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return Qt::mightBeRichText(label->text()) && label->textFormat() != Qt::PlainText
                   ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                   : label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text() + edit->placeholderText();
    if (const auto* box = qobject_cast<const QGroupBox*>(widget)) return box->title();
    return {};
}

// Characters of the shown texts that neither the text's font nor the emoji font draws.
QStringList charactersWithoutGlyphs(QWidget* root) {
    static const QFont emoji(QStringLiteral("Noto Color Emoji"));
    QStringList faults;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisible()) continue;
        const QString text = shownText(widget);
        const QFontMetrics metrics(widget->font());
        const QFontMetrics emojiMetrics(emoji);
        for (const char32_t c : text.toUcs4()) {
            const auto category = QChar::category(c);
            if (QChar::isSpace(c) || category == QChar::Other_Format || category == QChar::Other_Control ||
                category == QChar::Mark_NonSpacing)
                continue;
            if (!metrics.inFontUcs4(c) && !emojiMetrics.inFontUcs4(c))
                faults << QStringLiteral("U+%1 in \"%2\"").arg(QString::number(uint(c), 16).toUpper(), text);
        }
    }
    faults.removeDuplicates();
    return faults;
}

// The shown views that scroll a page at the window's foot: those that keep
// foot room, have something to scroll, reach down into the floating buttons'
// band and are not scrolled up and down by a view around them. Chosen by where
// they sit, not by the room they take: beside the browser panel they take none
// and still end above the window's foot.
QList<QAbstractScrollArea*> viewsAtTheWindowsFoot(QWidget* window) {
    QList<QAbstractScrollArea*> views;
    for (auto* area : window->findChildren<QAbstractScrollArea*>()) {
        if (!(qobject_cast<FootRoomScrollArea*>(area) || qobject_cast<FootRoomListView*>(area)) || !area->isVisible() ||
            area->verticalScrollBar()->maximum() == 0)
            continue;
        if (unclippedInWindow(area).bottom() < window->height() - footRoom::floatingButtonsHeight) continue;
        bool inner = false;
        for (QWidget* at = area->parentWidget(); at && at != window; at = at->parentWidget())
            if (auto* outer = qobject_cast<QAbstractScrollArea*>(at->parentWidget());
                outer && outer->viewport() == at && outer->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
                inner = true;
        if (!inner) views << area;
    }
    return views;
}

// A notch of the wheel toward the user at `point` of `window`, passed as the
// desktop's wheel is: to the widget under the pointer, then on to each parent
// while none takes it (a sent event stays where it is sent).
void turnWheelAt(QWidget* window, QPoint point) {
    QWidget* at = window->childAt(point);
    for (at = at ? at : window; at; at = at->isWindow() ? nullptr : at->parentWidget()) {
        const QPointF local = at->mapFrom(window, point);
        QWheelEvent wheel(local, window->mapToGlobal(point), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        wheel.ignore();
        if (QApplication::sendEvent(at, &wheel) && wheel.isAccepted()) break;
    }
    QCoreApplication::processEvents();
}

// Every view at the window's foot, scrolled to its top, moves on a wheel turned
// anywhere from its last lines down through the margin below it to the
// window's last pixel: the margin is part of what it scrolls. Something else
// that scrolls there (a page's sideways bar) may take the wheel instead.
QStringList footsDeafToTheWheel(QWidget* window, QStringList& checked) {
    QStringList faults;
    for (QAbstractScrollArea* area : viewsAtTheWindowsFoot(window)) {
        QList<QScrollBar*> scrollers{area->verticalScrollBar(), area->horizontalScrollBar()};
        for (QWidget* at = area->parentWidget(); at; at = at->parentWidget())
            if (auto* outer = qobject_cast<QAbstractScrollArea*>(at))
                scrollers << outer->verticalScrollBar() << outer->horizontalScrollBar();
        const QRect seen = unclippedInWindow(area);
        for (int y = window->height() - 1; y > seen.bottom() - 10; y -= 3) {
            for (QScrollBar* bar : scrollers) bar->setValue(0);
            turnWheelAt(window, QPoint(seen.center().x(), y));
            if (std::all_of(scrollers.begin(), scrollers.end(), [](QScrollBar* bar) { return bar->value() == 0; }))
                faults << layoutWalkName(area) + QStringLiteral(" (ends %1 px above the window's foot) stays at its top for a "
                                                                "wheel %2 px above it")
                                                     .arg(window->height() - 1 - seen.bottom())
                                                     .arg(window->height() - 1 - y);
        }
        for (QScrollBar* bar : scrollers) bar->setValue(0);
        checked << layoutWalkName(area);
    }
    return faults;
}

// Where `bar`'s style lays out one of its parts, as it draws it and takes clicks there.
struct LayoutWalkBarPart : QScrollBar {
    static QRect of(const QScrollBar* bar, QStyle::SubControl part) {
        QStyleOptionSlider option;
        (bar->*(&LayoutWalkBarPart::initStyleOption))(&option);
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
    }
};

// Presses the thumb of `bar` and drags it by `dx` in small steps, as a hand does.
void dragThumb(QScrollBar* bar, int dx) {
    const QPoint from = LayoutWalkBarPart::of(bar, QStyle::SC_ScrollBarSlider).center();
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = from + QPoint(dx * step / 4, 0);
        QMouseEvent move(QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
    }
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, from + QPoint(dx, 0));
    QCoreApplication::processEvents();
}

// How far `color` lies from `ground` in lightness: how much it stands out there.
int standsOut(const QColor& color, const QColor& ground) { return std::abs(color.lightness() - ground.lightness()); }

// The scroll area that holds the shown section page.
QScrollArea* pageHolder(QWidget* window) {
    for (auto* area : window->findChildren<QScrollArea*>())
        if ((area->objectName() == QStringLiteral("pageSideways") || area->objectName() == QStringLiteral("pageScroll")) &&
            area->isVisible())
            return area;
    return nullptr;
}

// A strip made to scroll sideways: by the wheel alone, its bar hidden.
bool isSidewaysStrip(const QAbstractScrollArea* area) {
    return area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && area->horizontalScrollBar()->maximum() > 0;
}

// What a stranger's long words push out of `window`: a page wider than its
// holder's room, a view inside it that grew a sideways scroll bar, and shown
// controls reaching past the window's right edge outside the strips made to
// scroll sideways.
QStringList viewsWiderThanTheWindow(QWidget* window) {
    QStringList faults;
    QScrollArea* holder = pageHolder(window);
    if (holder && holder->horizontalScrollBar()->maximum() > 0)
        faults << QStringLiteral("the page is %1 px wider than its room").arg(holder->horizontalScrollBar()->maximum());
    for (auto* area : window->findChildren<QAbstractScrollArea*>())
        if (area != holder && area->isVisible() && area->horizontalScrollBar()->isVisible())
            faults << QStringLiteral("%1 scrolls %2 px sideways").arg(layoutWalkName(area)).arg(area->horizontalScrollBar()->maximum());
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisible() || isFloatingControl(widget) ||
            !(qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget)))
            continue;
        bool inAStrip = false;
        for (QWidget* at = widget->parentWidget(); at && at != window; at = at->parentWidget())
            if (auto* area = qobject_cast<QAbstractScrollArea*>(at); area && area != holder && isSidewaysStrip(area))
                inAStrip = true;
        const int right = widget->mapTo(window, QPoint(widget->width(), 0)).x();
        if (!inAStrip && right > window->width())
            faults << QStringLiteral("%1 ends at x %2").arg(layoutWalkName(widget).left(120)).arg(right);
    }
    return faults;
}

// True where `styleSheet` holds a declaration outside any rule: one that
// applies to every widget it reaches, a tool tip's label among them.
bool hasBareDeclarations(const QString& styleSheet) {
    int depth = 0;
    for (qsizetype at = 0; at < styleSheet.size(); ++at) {
        const QChar c = styleSheet.at(at);
        if (c == u'{') ++depth;
        else if (c == u'}') --depth;
        else if (depth == 0 && c == u':') {
            // "QToolButton:hover {" names a state of a selector; a bare declaration ends in ";" or the sheet's end.
            const qsizetype brace = styleSheet.indexOf(u'{', at);
            const qsizetype semicolon = styleSheet.indexOf(u';', at);
            if (brace < 0 || (semicolon >= 0 && semicolon < brace)) return true;
        }
    }
    return false;
}

// Shown widgets with a tool tip whose label would take a style sheet of
// theirs or of a parent's, rules without a selector reaching it too.
QStringList toolTipsTakingAStyle(QWidget* window) {
    QStringList faults;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->toolTip().isEmpty()) continue;
        for (const QWidget* at = widget; at; at = at->parentWidget())
            if (hasBareDeclarations(at->styleSheet())) {
                faults << QStringLiteral("%1 takes \"%2\" of %3").arg(layoutWalkName(widget).left(80), at->styleSheet().left(80),
                                                                      layoutWalkName(at).left(80));
                break;
            }
    }
    return faults;
}

class LayoutWalk : public ::testing::Test, protected test::TestApplication {
protected:
    void SetUp() override {
        signIn();
        view->resize(MainView::minimumWidth, MainView::minimumHeight);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get(), test::scaledMs(5000)));
    }
    void showSection(const QString& section) {
        app->navigation().setSection(section);
        QCoreApplication::processEvents();
        view->layout()->activate();
        QCoreApplication::processEvents();
    }
    // Shows the builder section on `builderApp` (its home, its collection
    // builder or an app's editor); an editor shows an output to preview.
    void showBuilderApp(const QString& builderApp) {
        showSection(QStringLiteral("My shortcuts"));
        if (builderApp != BuilderAppRegistry::home && builderApp != BuilderAppRegistry::collectionBuilder)
            BuilderAppRegistry(defaults).addUtilityApp(builderApp);
        builderSettings::hasSeenHome.write(defaults, true);   // a first visit would open the collection builder
        builderSettings::currentApp.write(defaults, builderApp);
        showSection(SidebarModel::appBuilderSection);
        QTest::qWait(20);
        showSection(SidebarModel::appBuilderSection);
        if (auto* editor = view->findChild<AIUtilityBuilderView*>())
            editor->state().edit([](BuilderEditorValues& v) { v.output = QStringLiteral("Bill for Ada: 450.00"); });
        QCoreApplication::processEvents();
    }
    // A profile of strangers' words: a million-character name and text, codes
    // of hundreds of characters, markup, "&" and a right-to-left override, in
    // names and in collections. Shown once My shortcuts lists it.
    void loadStrangersProfile() {
        const QString huge = QStringLiteral("data:text/plain,") + QString(1'000'000, u'A');
        const QString markup = QStringLiteral("<b>Bold</b> <img src=\"missing.png\"> R&D &amp; more");
        const QString turned = QStringLiteral("abc\u202Exyz ") + QString(200, u'w');
        const QString longCollection = QStringLiteral("Collection ") + QString(300, u'c');
        app->db().setCollections({longCollection, turned, markup});
        app->db().setClips({
            Clip{.key = QStringLiteral("/huge"), .name = huge, .text = huge, .group = longCollection},
            Clip{.key = QStringLiteral("/") + QString(300, u'k'), .name = QString(300, u'n'), .text = "text", .group = turned},
            Clip{.key = QStringLiteral("/r&d<b>"), .name = markup, .text = markup, .group = markup,
                 .groups = QStringList{markup, longCollection, turned}},
            Clip{.key = QStringLiteral("/abc\u202Exyz"), .name = turned, .text = turned, .group = turned},
        });
        view->resize(MainView::minimumWidth, MainView::minimumHeight);
        showSection(QStringLiteral("My shortcuts"));
        ASSERT_TRUE(test::waitFor([&] { return view->findChildren<ShortcutRow*>().size() == 4; })) << "the profile never showed";
    }
    // Runs `check` on every section page at each of `sizes`, and once more at
    // the smallest size with the browser panel open beside the page.
    void everyPage(const std::function<QStringList(QWidget*)>& check, QList<QSize> sizes) {
        for (const QSize& size : sizes) {
            view->resize(size);
            for (const QString& section : SidebarModel::sections()) {
                showSection(section);
                const QStringList faults = check(view.get());
                EXPECT_TRUE(faults.isEmpty()) << section.toStdString() << " at " << size.width() << "x" << size.height()
                                              << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
            }
        }
    }
};

}  // namespace

// The floating "+" and voice buttons take only their own clicks, and every
// page leaves room at its end to scroll its last controls clear of them.
TEST_F(LayoutWalk, EveryButtonOfEverySectionTakesItsOwnClick) {
    everyPage(buttonsMissingTheirClicks, {QSize(MainView::minimumWidth, MainView::minimumHeight)});
}

TEST_F(LayoutWalk, EveryButtonScrollsClearOfTheFloatingOnes) {
    // The start page's favourites as cards, more than a window holds.
    for (int i = 0; i < 24; ++i)
        app->browser().saveCurrent(QStringLiteral("Site %1").arg(i), QStringLiteral("https://site%1.example/").arg(i), {},
                                   QString(), QStringLiteral("Favorites"));
    const QList<QSize> sizes{QSize(MainView::minimumWidth, MainView::minimumHeight), QSize(1280, 810)};
    everyPage(buttonsLeftUnderTheFloatingOnes, sizes);
    // The builder section's home, its collection builder, and an app's editor
    // with an output to preview.
    for (const QSize& size : sizes) {
        view->resize(size);
        for (const QString& builderApp : {BuilderAppRegistry::home, BuilderAppRegistry::collectionBuilder, QStringLiteral("Bill")}) {
            showBuilderApp(builderApp);
            const QStringList faults = buttonsLeftUnderTheFloatingOnes(view.get());
            EXPECT_TRUE(faults.isEmpty()) << builderApp.toStdString() << " at " << size.width() << "x" << size.height()
                                          << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
        }
    }
}

// The wheel scrolls a page wherever the pointer is over it, in the margin
// between its view and the window's foot too: on every page, the builder's
// home, its collection builder and an app's editor included, with the browser
// panel closed and open.
TEST_F(LayoutWalk, TheWheelScrollsEveryPageDownToTheWindowsFoot) {
    for (int i = 0; i < 24; ++i)
        app->browser().saveCurrent(QStringLiteral("Site %1").arg(i), QStringLiteral("https://site%1.example/").arg(i), {},
                                   QString(), QStringLiteral("Favorites"));
    for (const bool panel : {false, true}) {
        app->navigation().setBrowserSidePanelVisible(panel);
        for (const QSize& size : {QSize(MainView::minimumWidth, MainView::minimumHeight), QSize(1280, 810), QSize(1400, 860)}) {
            view->resize(size);
            ASSERT_TRUE(test::waitFor([&] { return !test::animating(view.get()); })) << "the panel never ended its slide";
            const std::string at = std::to_string(size.width()) + "x" + std::to_string(size.height()) +
                                   (panel ? ", browser panel open" : "");
            SCOPED_TRACE(at);
            QStringList guide;
            everyPage(
                [&](QWidget* window) {
                    QStringList checked;
                    const QStringList faults = footsDeafToTheWheel(window, checked);
                    if (app->navigation().section() == QStringLiteral("User guide")) guide = checked;
                    return faults;
                },
                {size});
            // The walk is not blind where the pages end above the window's foot.
            EXPECT_FALSE(guide.isEmpty()) << "the User guide's cards were not walked";
            for (const QString& builderApp : {BuilderAppRegistry::home, BuilderAppRegistry::collectionBuilder, QStringLiteral("Bill")}) {
                showBuilderApp(builderApp);
                QStringList checked;
                const QStringList faults = footsDeafToTheWheel(view.get(), checked);
                EXPECT_TRUE(faults.isEmpty()) << builderApp.toStdString() << " at " << at << ":\n  "
                                              << faults.join(QStringLiteral("\n  ")).toStdString();
                // The editor's steps scroll at every size: the walk is not blind there.
                if (builderApp == QStringLiteral("Bill")) EXPECT_FALSE(checked.isEmpty()) << "the editor's steps were not walked";
            }
        }
    }
}

// Beside the browser panel in the smallest window a page scrolls sideways in
// its holder. It opens at its left edge and stays there while it builds its
// parts; the bar's thumb is the part that stands out, at the left end then;
// dragging it right and left moves the page the same way. The builder's
// landing, opened by the editor's back button after the window was made
// narrow, opens at its left edge too.
TEST_F(LayoutWalk, ThePagesSidewaysBarReadsAndMovesAsAnyOther) {
    app->navigation().setBrowserSidePanelVisible(true);
    view->resize(1400, 860);
    showBuilderApp(QStringLiteral("Bill"));
    ASSERT_TRUE(test::waitFor([&] { return !test::animating(view.get()); })) << "the panel never ended its slide";
    view->resize(MainView::minimumWidth, MainView::minimumHeight);
    QCoreApplication::processEvents();
    QPushButton* back = nullptr;
    for (auto* button : view->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("AppBuilder") && button->isVisible()) back = button;
    ASSERT_TRUE(back);
    QTest::mouseClick(back, Qt::LeftButton);

    const auto readsAndMoves = [&](const char* page) {
        SCOPED_TRACE(page);
        QScrollArea* holder = pageHolder(view.get());
        ASSERT_TRUE(holder && holder->widget());
        QScrollBar* bar = holder->horizontalScrollBar();
        // The page's width settles: its range stays the same for a while.
        int range = -1;
        int unchanged = 0;
        ASSERT_TRUE(test::waitFor([&] {
            unchanged = bar->maximum() == range ? unchanged + 1 : 0;
            range = bar->maximum();
            return bar->isVisible() && range > 0 && unchanged >= 10;
        })) << "the page fits its column, or its width never settles";
        EXPECT_EQ(bar->value(), 0);
        EXPECT_EQ(holder->widget()->x(), 0);

        // The thumb at the left end, standing out from the page more than its track does.
        const QRect thumb = LayoutWalkBarPart::of(bar, QStyle::SC_ScrollBarSlider);
        EXPECT_LT(thumb.center().x(), bar->width() / 2);
        // As the window shows it: the bar may draw its track over the page.
        const QImage drawn = view->grab(QRect(bar->mapTo(view.get(), QPoint()), bar->size())).toImage();
        const qreal ratio = drawn.devicePixelRatio();
        const auto colorAt = [&](QPoint at) { return drawn.pixelColor((QPointF(at) * ratio).toPoint()); };
        const QColor ground = Theme::of(holder).color(Theme::Role::WorkspaceBackground);
        const QPoint track = LayoutWalkBarPart::of(bar, QStyle::SC_ScrollBarAddPage).center();
        EXPECT_GT(standsOut(colorAt(thumb.center()), ground), standsOut(colorAt(track), ground) + 20)
            << "thumb " << colorAt(thumb.center()).name().toStdString() << ", track "
            << colorAt(track).name().toStdString() << ", page " << ground.name().toStdString();

        dragThumb(bar, bar->width());
        EXPECT_EQ(bar->value(), bar->maximum());
        EXPECT_EQ(holder->widget()->x(), -bar->maximum());
        EXPECT_GT(LayoutWalkBarPart::of(bar, QStyle::SC_ScrollBarSlider).center().x(), bar->width() / 2);
        dragThumb(bar, -bar->width());
        EXPECT_EQ(bar->value(), 0);
        EXPECT_EQ(holder->widget()->x(), 0);
    };
    readsAndMoves("builder landing after the back button");
    showSection(QStringLiteral("Desktop apps"));
    readsAndMoves("Desktop apps");
}

// The live preview's own scrolling ends where its card does, wherever the
// steps around it are scrolled, and its "Preview full output" comes wholly
// into sight clear of the floating buttons, beside the steps or under them.
TEST_F(LayoutWalk, TheLivePreviewScrollsToItsEndAndNoFurther) {
    for (const QSize& size : {QSize(MainView::minimumWidth, MainView::minimumHeight), QSize(1280, 810), QSize(1400, 860)}) {
        view->resize(size);
        showBuilderApp(QStringLiteral("Bill"));
        const std::string at = std::to_string(size.width()) + "x" + std::to_string(size.height());
        auto* panel = view->findChild<LivePreviewPanel*>();
        ASSERT_TRUE(panel) << at;
        QPushButton* preview = nullptr;
        for (auto* button : panel->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Preview full output")) preview = button;
        ASSERT_TRUE(preview && preview->isVisible()) << at;
        auto* scroll = view->findChild<QScrollArea*>(QStringLiteral("livePreviewScroll"));
        ASSERT_TRUE(scroll) << at;
        // The steps scrolled to the preview's top, then the preview to its button.
        scrollUpTo(scroll);
        QCoreApplication::processEvents();
        scroll->verticalScrollBar()->setValue(preview->mapTo(scroll->widget(), QPoint()).y());
        QCoreApplication::processEvents();
        EXPECT_EQ(unclippedInWindow(preview), QRect(preview->mapTo(view.get(), QPoint()), preview->size())) << at;
        EXPECT_FALSE(floatingButtons(view.get()).intersects(unclippedInWindow(preview))) << at;

        // Its own end: no more blank below the card than the band the
        // floating buttons keep.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        if (scroll->verticalScrollBar()->maximum() == 0) continue;
        const int seenEnd = unclippedInWindow(scroll->viewport()).bottom();
        const int cardEnd = panel->mapTo(view.get(), QPoint(0, panel->height())).y();
        EXPECT_LE(seenEnd - cardEnd, footRoom::floatingButtonsHeight) << at;
    }
}

// My shortcuts scrolls its rows under the floating buttons: their trash and
// the page's actions keep out of the buttons' column, so none is ever under
// them, in select mode too, where the selection bar's buttons wrap in the
// column and each row has its tick.
TEST_F(LayoutWalk, MyShortcutsKeepsItsControlsBesideTheFloatingButtons) {
    for (const bool selecting : {false, true}) {
        for (const QSize& size : {QSize(MainView::minimumWidth, MainView::minimumHeight), QSize(1400, 860)}) {
            view->resize(size);
            showSection(QStringLiteral("My shortcuts"));
            if (app->selection().selectingShortcuts() != selecting) app->selection().toggleMode();
            QCoreApplication::processEvents();
            view->layout()->activate();
            QCoreApplication::processEvents();
            auto* page = view->findChild<ShortcutsPage*>();
            ASSERT_TRUE(page);
            const std::string at = std::to_string(size.width()) + "x" + std::to_string(size.height()) + (selecting ? ", select mode" : "");
            const int column = floatingButtons(view.get()).boundingRect().left();
            int buttons = 0;
            for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
                if (!button->isVisible()) continue;
                ++buttons;
                EXPECT_LE(button->mapTo(view.get(), QPoint(button->width(), 0)).x(), column)
                    << layoutWalkName(button).toStdString() << " at " << at;
            }
            EXPECT_GT(buttons, 10) << at;
            // Nothing of the page lies beyond its column, to be scrolled to sideways.
            auto* scroll = view->findChild<QScrollArea*>(QStringLiteral("pageScroll"));
            ASSERT_TRUE(scroll) << at;
            EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << at;
        }
    }
}

TEST_F(LayoutWalk, NoPushButtonIsNarrowerThanItsText) {
    const QSize smallest(MainView::minimumWidth, MainView::minimumHeight);
    everyPage(buttonsCuttingTheirText, {smallest, WindowPlacement::comfortableSize});
    // The top bar's "Hide browser" beside an open browser panel.
    view->resize(smallest);
    app->navigation().setBrowserSidePanelVisible(true);
    showSection(QStringLiteral("My shortcuts"));
    const QStringList faults = buttonsCuttingTheirText(view.get());
    EXPECT_TRUE(faults.isEmpty()) << "with the browser panel:\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
}

TEST_F(LayoutWalk, EveryShownCharacterHasAGlyph) {
    everyPage(charactersWithoutGlyphs, {QSize(MainView::minimumWidth, MainView::minimumHeight)});
    // The sheets of the quick-add menu: a sheet may run its own event loop, so
    // it is walked and closed from a timer inside that loop.
    for (const QuickAddMenu::Action action : {QuickAddMenu::Action::NewShortcut, QuickAddMenu::Action::BulkMedia}) {
        QStringList faults;
        int walked = 0;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* sheet = qobject_cast<QDialog*>(window); sheet && sheet->isVisible()) {
                    ++walked;
                    faults << charactersWithoutGlyphs(sheet);
                    sheet->reject();
                }
        });
        poll.start();
        auto* quickAdd = view->findChild<QuickAddMenu*>();
        ASSERT_NE(quickAdd, nullptr);
        quickAdd->setQuickAddExpanded(true);
        quickAdd->entry(action)->click();
        EXPECT_TRUE(test::waitFor([&] { return walked > 0; }, 3000)) << int(action);
        EXPECT_TRUE(faults.isEmpty()) << int(action) << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
        app->editor().setEditor(false);
    }
}

// With a profile of strangers' words, every page at the smallest window stays
// within it, and so does the editor of a builder app a stranger named.
TEST_F(LayoutWalk, StrangersWordsLeaveEveryPageWithinTheWindow) {
    loadStrangersProfile();
    const QList<QSize> sizes{QSize(MainView::minimumWidth, MainView::minimumHeight), QSize(1280, 810), QSize(1400, 860)};
    everyPage(viewsWiderThanTheWindow, sizes);
    view->resize(MainView::minimumWidth, MainView::minimumHeight);
    showBuilderApp(QStringLiteral("R&D <b>Bold</b> abc\u202Exyz ") + QString(300, u'a'));
    const QStringList faults = viewsWiderThanTheWindow(view.get());
    EXPECT_TRUE(faults.isEmpty()) << "the builder's editor:\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
}

// A tool tip is often the only place a cut text can be read whole: on a
// desktop without a compositor it must look like a tool tip, so no style sheet
// it would take (its widget's or a parent's) has rules without a selector.
TEST_F(LayoutWalk, EveryToolTipKeepsItsOwnLook) {
    loadStrangersProfile();
    everyPage(toolTipsTakingAStyle, {QSize(MainView::minimumWidth, MainView::minimumHeight)});
}
