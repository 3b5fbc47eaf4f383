// Every control a user can press, pressed once in the real window: each
// section, the builder's editor of an app and its collection builder, each
// studio tool, Collections with its records and My shortcuts in select mode.
// Each button, toggle, segment, link, list's first row and painted row button
// is pressed where the presses before left the page (built afresh once it was
// left or the control went), and one level deeper each control of the sheet,
// dialog, menu or popup that press opened, its empty fields filled first; every
// editable many-line box met on the way is pasted into with nothing on the
// clipboard. The program must live through every press with the sanitizers
// silent, press every control the place shows, and press at least the floor
// listed with the place: a place that builds nothing, or half of what it
// showed, fails.
//
// Outside effects are fakes: the keyring lives in memory, every network
// request goes to a closed local port, a file dialog is cancelled, and the
// programs Nubo starts (browsers, mail, terminals, ffmpeg) are stubs on PATH.
//
// Each place walks in a child run of this program, so a crash fails its test
// and names the press it died on.
#include "app/AppContext.h"
#include "app/RegularWorkspace.h"
#include "app/SidebarModel.h"
#include "builder/home/BuilderAppRegistry.h"
#include "collections/CollectionLibraryPage.h"
#include "collections/CollectionLibraryWorkspace.h"
#include "collections/CollectionRowDelegate.h"
#include "core/BuilderSettings.h"
#include "core/CollectionRecord.h"
#include "core/DB.h"
#include "shortcuts/list/ShortcutSelection.h"
#include "studio/StudioWorkspace.h"
#include "support/Animations.h"
#include "support/ChildRun.h"
#include "support/TestApplication.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QNetworkProxy>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QWidgetAction>

#include <cctype>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

namespace nubo::pressWalk {
namespace {

constexpr const char* childMarker = "NUBO_PRESS_WALK_JOB";

// Presses the walk never makes, by the name it gives them: each would end the
// program or the account that every later press needs.
const QStringList skippedByName{
    QStringLiteral("QPushButton \"Sign out\""),
};

// A place of the window the walk presses through, and how to show it afresh.
struct Place {
    const char* name;
    std::function<void(test::TestApplication&)> open;
    // The fewest presses (both levels) each part makes, a little below what
    // it makes now: controls that come and go with the data leave room, a
    // place built empty or by half does not. A place of many controls walks
    // in parts, side by side: part k of n presses every n-th control from the
    // k-th on.
    QList<int> floors;
    // How many of its controls a part may not find again: an earlier press
    // renamed them (a count in the name went up, a card's button changed
    // once its collection was added).
    int renamed = 0;
    int parts() const { return int(floors.size()); }
};

RegularWorkspace* workspaceOf(test::TestApplication& t) { return t.view->findChild<RegularWorkspace*>(); }

// Shows `section` with its page built anew. The browser's page lives on:
// controls a press hid show again.
void showSection(test::TestApplication& t, const QString& section) {
    if (t.app->navigation().section() == section && section != SidebarModel::browserSection) {
        workspaceOf(t)->rebuildPage();
    } else {
        t.app->navigation().setSection(section);
    }
    QCoreApplication::processEvents();
    if (auto* restore = t.view->findChild<QAbstractButton*>(QStringLiteral("browserRestoreButton"));
        restore && restore->isVisible())
        restore->click();
    QCoreApplication::processEvents();
}

Place sectionPlace(const char* section, QList<int> floors, int renamed = 0) {
    return {section, [section](test::TestApplication& t) { showSection(t, QString::fromLatin1(section)); },
            std::move(floors), renamed};
}

// The list is made before any other file's names exist: a place reads the
// application's names when it opens, not when it is made.
using Name = QString (*)();

Place builderPlace(const char* name, Name builderApp, QList<int> floors) {
    return {name, [builderApp](test::TestApplication& t) {
                builderSettings::hasSeenHome.write(t.defaults, true);
                builderSettings::currentApp.write(t.defaults, builderApp());
                showSection(t, SidebarModel::appBuilderSection);
            }, std::move(floors)};
}

Place studioPlace(const char* name, Name tool, QList<int> floors) {
    return {name, [tool](test::TestApplication& t) {
                showSection(t, QStringLiteral("Nubo Studio"));
                if (auto* studio = t.view->findChild<StudioWorkspace*>()) studio->select(tool());
                QCoreApplication::processEvents();
            }, std::move(floors)};
}

const QList<Place>& places() {
    static const QList<Place> list{
        sectionPlace("Dashboard", {16}),
        sectionPlace("My shortcuts", {74, 37, 42, 32}),
        {"My shortcuts in select mode",
         [](test::TestApplication& t) {
             showSection(t, QStringLiteral("My shortcuts"));
             if (!t.app->selection().selectingShortcuts()) t.app->selection().toggleMode();
             QCoreApplication::processEvents();
         },
         {38, 42, 68, 33, 32},
         1},
        sectionPlace("Collections", {43, 21}),
        {"Collections with records",
         [](test::TestApplication& t) {
             showSection(t, QStringLiteral("Collections"));
             if (auto* page = t.view->findChild<CollectionLibraryPage*>()) {
                 page->workspace().selectCollection(QStringLiteral("Customers"));
                 page->workspace().setMode(CollectionLibraryWorkspace::recordsMode);
             }
             QCoreApplication::processEvents();
         },
         {20, 12}},
        sectionPlace("Marketplace", {1}, 1),
        builderPlace("AppBuilder", [] { return BuilderAppRegistry::home; }, {8}),
        builderPlace("AppBuilder editor", [] { return QStringLiteral("Bill"); }, {16, 12}),
        builderPlace("Collection Builder", [] { return BuilderAppRegistry::collectionBuilder; }, {14, 11}),
        sectionPlace("API configuration", {9, 7}),
        sectionPlace("Live & dynamic", {18}),
        sectionPlace("Sound & media", {32}),
        sectionPlace("Shortcut ideas", {6}),
        sectionPlace("Apps & links", {10}),
        sectionPlace("Desktop apps", {1}),
        sectionPlace("User guide", {15}),
        sectionPlace("Browser", {30}, 3),
        studioPlace("Nubo Studio", [] { return studio_tools::imageStudio; }, {13}),
        studioPlace("Image Edit", [] { return studio_tools::imageEdit; }, {13}),
        studioPlace("Media Resizer", [] { return studio_tools::resizer; }, {22}),
        studioPlace("Video Cutter", [] { return studio_tools::cutter; }, {15}),
        studioPlace("File Renamer", [] { return studio_tools::renamer; }, {9}),
        sectionPlace("Settings", {10}),
        // The sidebar, the header over the page, the floating buttons and the
        // browser panel beside a page.
        {"Window frame",
         [](test::TestApplication& t) {
             t.app->navigation().setBrowserSidePanelVisible(true);
             showSection(t, QStringLiteral("Dashboard"));
         },
         {44},
         3},
    };
    return list;
}

// One child run: a place, or one part of it.
struct Walk {
    int place;
    int part;
};

const QList<Walk>& walks() {
    static const QList<Walk> list = [] {
        QList<Walk> all;
        for (int place = 0; place < places().size(); ++place)
            for (int part = 0; part < places().at(place).parts(); ++part) all << Walk{place, part};
        return all;
    }();
    return list;
}

// One thing the user can press, and the name the walk knows it by.
struct Target {
    enum class Kind { Button, Link, RowButton, FirstRow, MenuEntry };
    Kind kind = Kind::Button;
    QPointer<QWidget> widget;   // the button, label, view's viewport or menu
    QString href;               // a link
    QPoint at;                  // where a row button, row or menu entry takes the click
    QString name;
};

QString textOf(const QAbstractButton* button) {
    QString text = button->text().isEmpty() ? button->accessibleName() : button->text();
    if (text.isEmpty()) text = button->toolTip();
    return text.remove(u'&').simplified();
}

QString nameOf(const QWidget* widget) {
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty()) name += u'#' + widget->objectName();
    return name;
}

QStringList linksOf(const QLabel* label) {
    QStringList links;
    static const QRegularExpression href(QStringLiteral("href\\s*=\\s*[\"']([^\"']*)[\"']"));
    for (const QRegularExpressionMatch& match : href.globalMatch(label->text())) links << match.captured(1);
    return links;
}

// Everything pressable that shows in `root`, in a stable order; names repeat
// with a count, so the same control is found again on a page built anew.
QList<Target> targetsIn(QWidget* root, const std::function<bool(const QWidget*)>& leaveOut = {}) {
    QList<Target> targets;
    QHash<QString, int> seen;
    const auto add = [&](Target target) {
        if (const int before = seen[target.name]++) target.name += QStringLiteral(" [%1]").arg(before + 1);
        targets << target;
    };
    if (auto* menu = qobject_cast<QMenu*>(root)) {
        for (QAction* action : menu->actions())
            if (action->isVisible() && action->isEnabled() && !action->isSeparator() && !action->menu() &&
                !qobject_cast<QWidgetAction*>(action))
                add({Target::Kind::MenuEntry, menu, {}, menu->actionGeometry(action).center(),
                     QStringLiteral("menu entry \"%1\"").arg(action->text().remove(u'&'))});
    }
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisible() || !widget->isEnabled() || (leaveOut && leaveOut(widget))) continue;
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            add({Target::Kind::Button, button, {}, {}, nameOf(button) + QStringLiteral(" \"") + textOf(button) + u'"'});
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            for (const QString& link : linksOf(label))
                add({Target::Kind::Link, label, link, {}, QStringLiteral("link \"%1\"").arg(link)});
        } else if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->model() && view->model()->rowCount(view->rootIndex()) > 0) {
            const QModelIndex first = view->model()->index(0, 0, view->rootIndex());
            const QRect row = view->visualRect(first);
            if (row.isEmpty()) continue;
            add({Target::Kind::FirstRow, view->viewport(), {}, row.center(), nameOf(view) + QStringLiteral(" first row")});
            if (qobject_cast<CollectionRowDelegate*>(view->itemDelegate()))
                for (const CollectionRowDelegate::Part part : CollectionRowDelegate::parts(first))
                    add({Target::Kind::RowButton, view->viewport(), {},
                         CollectionRowDelegate::partRect(part, row.adjusted(1, 1, -1, -1), first).center(),
                         nameOf(view) + QStringLiteral(" first row \"%1\"").arg(CollectionRowDelegate::partName(part))});
        }
    }
    return targets;
}

// A press and a release at `at`, as a pointer makes them: the release goes
// nowhere when what the press started (a menu, a dialog, a page built anew)
// destroyed the widget meanwhile.
void click(const QPointer<QWidget>& widget, QPoint at) {
    if (widget) QTest::mousePress(widget, Qt::LeftButton, {}, at);
    if (widget) QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

void press(const Target& target) {
    if (!target.widget) return;
    switch (target.kind) {
    case Target::Kind::Button:
        click(target.widget, target.widget->rect().center());
        break;
    case Target::Kind::Link:
        emit static_cast<QLabel*>(target.widget.data())->linkActivated(target.href);
        break;
    case Target::Kind::RowButton:
    case Target::Kind::FirstRow:
    case Target::Kind::MenuEntry:
        click(target.widget, target.at);
        break;
    }
}

// The windows that show now, the main window and tool tips aside.
QList<QWidget*> shownWindows(const QWidget* main) {
    QList<QWidget*> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != main && window->isVisible() && window->windowType() != Qt::ToolTip) windows << window;
    return windows;
}

void closeWindow(QWidget* window) {
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->reject();
    } else {
        window->close();
    }
}

// A user fills a form before pressing its buttons: every empty one-line
// field of `window` gets a few typed words.
void fillEmptyFields(QWidget* window) {
    for (auto* field : window->findChildren<QLineEdit*>())
        if (field->isVisible() && field->isEnabled() && !field->isReadOnly() && field->text().isEmpty())
            QTest::keyClicks(field, QStringLiteral("Walk 1"));
}

// A user pastes into a form's boxes too, also while nothing is on the
// clipboard (every new login until something is copied): each editable
// many-line box of `root` gets the paste keys and a middle click then.
void pasteNothing(QWidget* root) {
    if (!root) return;
    QGuiApplication::clipboard()->setMimeData(new QMimeData);
    if (QGuiApplication::clipboard()->supportsSelection())
        QGuiApplication::clipboard()->setMimeData(new QMimeData, QClipboard::Selection);
    for (auto* box : root->findChildren<QAbstractScrollArea*>()) {
        const auto* plain = qobject_cast<QPlainTextEdit*>(box);
        const auto* rich = qobject_cast<QTextEdit*>(box);
        if (!(plain && !plain->isReadOnly()) && !(rich && !rich->isReadOnly())) continue;
        if (!box->isVisible() || !box->isEnabled()) continue;
        const QPointer<QAbstractScrollArea> alive = box;
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        if (alive) QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
        if (alive) QTest::mouseClick(box->viewport(), Qt::MiddleButton);
    }
}

// What a press opened: a file dialog is a fake's cancel, anything else offers
// its own controls one level down.
bool offersControls(const QWidget* window) { return !qobject_cast<const QFileDialog*>(window); }

// Watches, from inside any event loop a press starts (a menu's or a dialog's
// own), for the first window the press opens, hands it to `opened` once the
// watch's own turn is over, and closes every window after it.
class OpenWatch : public QObject {
public:
    OpenWatch(const QWidget* main, std::function<void(QWidget*)> opened) : m_main(main), m_opened(std::move(opened)) {
        for (QWidget* window : shownWindows(main)) m_known << window;
        connect(&m_timer, &QTimer::timeout, this, &OpenWatch::look);
        m_timer.start(2);
    }
    bool sawOne() const { return m_first != nullptr || m_handed; }

    // Looks at once, besides on the timer: a window a press showed is seen
    // even when the settling after the press ends before the timer's turn.
    void look() {
        for (QWidget* window : shownWindows(m_main)) {
            if (m_known.contains(window)) continue;
            m_known << window;
            if (!m_handed) {
                m_handed = true;
                m_first = window;
                QTimer::singleShot(0, this, [this] {
                    if (m_first && m_first->isVisible()) m_opened(m_first);
                });
            } else if (window != m_first) {
                QTimer::singleShot(0, window, [window] { closeWindow(window); });
            }
        }
    }

private:
    const QWidget* m_main;
    std::function<void(QWidget*)> m_opened;
    QList<QPointer<QWidget>> m_known;
    QPointer<QWidget> m_first;
    bool m_handed = false;
    QTimer m_timer;
};

// Lets what a press started run its course: queued calls, animations' first
// steps, deferred deletions.
void settle() {
    for (int turn = 0; turn < 4; ++turn) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QTest::qWait(10);
}

// Closes every window but the main one, which shows again if a press hid it.
void closeLeftovers(QWidget* main) {
    for (int round = 0; round < 5; ++round) {
        const QList<QWidget*> windows = shownWindows(main);
        if (windows.isEmpty()) break;
        for (QWidget* window : windows) closeWindow(window);
        settle();
    }
    if (!main->isVisible()) main->show();
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

// The walk of one place, run as a child: every press is written to the log
// before it is made.
void walkPlace(const QStringList& job) {
    const Walk walk = walks().value(job.value(0).toInt(), Walk{-1, 0});
    ASSERT_GE(walk.place, 0) << job.value(0).toStdString();
    const Place* place = &places().at(walk.place);
    QFile out(job.value(1));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered));
    QElapsedTimer clock;
    clock.start();
    const auto note = [&](const QString& line) {
        out.write((line + u'\n').toUtf8());
        if (qEnvironmentVariableIsSet("NUBO_PRESS_WALK_TRACE")) qInfo("%lld ms: %s", clock.elapsed(), qPrintable(line));
    };

    // No request leaves this machine: a closed local port refuses at once.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 9));

    test::TestApplication t;
    t.signIn();
    DB& db = t.app->db();
    // A few of everything a page lists: shortcuts of each kind, collections
    // with records, media and a builder app.
    QFile picture(t.data.filePath(QStringLiteral("sunset.png")));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly) && picture.write(test::pngOf({64, 48})) > 0);
    picture.close();
    db.setCollections(db.collections() + QStringList{QStringLiteral("Team notes"), QStringLiteral("Customers")});
    QList<Clip> clips = db.clips();
    clips << Clip{.key = QStringLiteral("/standup"), .name = QStringLiteral("Stand-up"),
                  .text = QStringLiteral("Yesterday I {{cursor}}"), .group = QStringLiteral("Team notes")}
          << Clip{.key = QStringLiteral("/docs"), .name = QStringLiteral("Docs"), .text = QStringLiteral("https://docs.example/"),
                  .group = QStringLiteral("Team notes"), .webURL = QStringLiteral("https://docs.example/")}
          << Clip{.key = QStringLiteral("/sunset"), .name = QStringLiteral("Sunset"), .group = QStringLiteral("Team notes"),
                  .files = {picture.fileName()}};
    db.setClips(clips);
    QList<CollectionRecord> records;
    for (int i = 0; i < 3; ++i)
        records << CollectionRecord{.collection = QStringLiteral("Customers"), .name = QStringLiteral("Customer %1").arg(i),
                                    .alias = QStringLiteral("c%1").arg(i), .values = {{"City", "Oslo"}}};
    db.setCollectionRecords(records);
    BuilderAppRegistry(t.defaults).addUtilityApp(QStringLiteral("Bill"));
    t.app->browser().saveCurrent(QStringLiteral("Docs"), QStringLiteral("https://docs.example/"), {}, QString(),
                                 QStringLiteral("Favorites"));

    t.view->resize(1280, 810);
    t.view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(t.view.get(), test::scaledMs(5000)));
    QWidget* main = t.view.get();

    // The controls of the place: the current page of the page column, or for
    // the window's frame everything around it (the sidebar, the header over
    // the page, the floating buttons, the browser panel).
    const auto pageRoot = [&]() -> QWidget* {
        auto* column = main->findChild<QStackedWidget*>(QStringLiteral("workspaceLayouts"));
        QWidget* current = column ? column->currentWidget() : nullptr;
        auto* workspace = qobject_cast<RegularWorkspace*>(current);
        if (!workspace) return current;
        QWidget* at = workspace->page();
        while (at && at->parentWidget() != workspace) at = at->parentWidget();
        return at;
    };
    const bool frame = QString::fromLatin1(place->name) == QLatin1String("Window frame");
    const auto controls = [&]() -> QList<Target> {
        QWidget* page = pageRoot();
        if (!page) return {};
        if (!frame) return targetsIn(page);
        return targetsIn(main, [page](const QWidget* widget) { return page->isAncestorOf(widget); });
    };
    QPointer<QWidget> opened;
    const auto openPlace = [&] {
        closeLeftovers(main);
        place->open(t);
        settle();
        test::waitFor([&] { return !test::animating(main); });
        opened = pageRoot();
        pasteNothing(opened);
    };
    const auto find = [](const QList<Target>& targets, const QString& name) -> std::optional<Target> {
        for (const Target& target : targets)
            if (target.name == name) return target;
        return std::nullopt;
    };
    // The control on the place as the presses before left it, as a user goes
    // on from there; on the place shown afresh when the page was left or the
    // control went.
    const auto locate = [&](const QString& name) {
        closeLeftovers(main);
        if (frame || (opened && pageRoot() == opened))
            if (std::optional<Target> target = find(controls(), name)) return target;
        openPlace();
        // What the place reads in the background (a collection's records)
        // shows a little after it opens, later still on a loaded machine.
        std::optional<Target> target;
        test::waitFor([&] { return (target = find(controls(), name)).has_value(); }, 2000);
        return target;
    };

    clock.restart();
    int pressed = 0;   // both levels
    int shown = 0;     // the place's own controls of this part, skipped ones aside
    int pressedShown = 0;
    openPlace();
    QStringList names;
    const QList<Target> all = controls();
    for (qsizetype at = walk.part; at < all.size(); at += place->parts()) names << all.at(at).name;
    QSet<QString> walked;
    for (const QString& name : names) {
        if (skippedByName.contains(name)) {
            note(QStringLiteral("skip ") + name);
            continue;
        }
        ++shown;
        std::optional<Target> target = locate(name);
        if (!target) {
            note(QStringLiteral("gone ") + name);
            continue;
        }
        // The press itself; what it opened lists its own controls, then goes.
        note(QStringLiteral("press ") + name);
        QStringList inside;
        QString openedName;
        {
            OpenWatch watch(main, [&](QWidget* window) {
                openedName = nameOf(window) + QStringLiteral(" \"") + window->windowTitle() + u'"';
                if (offersControls(window)) {
                    fillEmptyFields(window);
                    pasteNothing(window);
                    for (const Target& control : targetsIn(window)) inside << control.name;
                }
                closeWindow(window);
            });
            press(*target);
            ++pressed;
            ++pressedShown;
            settle();
            watch.look();
            settle();
        }
        closeLeftovers(main);
        if (openedName.isEmpty()) continue;
        note(QStringLiteral("opened ") + openedName + QStringLiteral(" with %1 controls").arg(inside.size()));
        // The same sheet or menu opened by another control was walked already.
        const QString contents = openedName + u'\n' + inside.join(u'\n');
        if (walked.contains(contents)) continue;
        walked << contents;
        // One level down: each control of what the press opened, in the
        // window opened afresh.
        for (const QString& deeper : inside) {
            const QString road = name + QStringLiteral(" > ") + deeper;
            if (skippedByName.contains(deeper)) {
                note(QStringLiteral("skip ") + road);
                continue;
            }
            target = locate(name);
            if (!target) {
                note(QStringLiteral("gone ") + road);
                continue;
            }
            note(QStringLiteral("press ") + road);
            bool found = false;
            {
                OpenWatch watch(main, [&](QWidget* opened) {
                    // The press may close the window and destroy it (a menu
                    // deleted on close) before it returns.
                    const QPointer<QWidget> window = opened;
                    fillEmptyFields(window);
                    pasteNothing(window);
                    if (const std::optional<Target> control = find(targetsIn(window), deeper)) {
                        found = true;
                        press(*control);
                        ++pressed;
                    }
                    // A press that leaves its window open (a toggle, a field's
                    // button) is followed by closing it, as a user would.
                    if (window && window->isVisible()) closeWindow(window);
                });
                press(*target);
                settle();
                watch.look();
                settle();
                test::waitFor([&] { return found || !watch.sawOne(); }, 500);
                settle();
            }
            if (!found) note(QStringLiteral("gone ") + road);
            closeLeftovers(main);
        }
    }
    closeLeftovers(main);
    note(QStringLiteral("pressed %1 (%2 of the %3 shown) in %4 s")
             .arg(pressed)
             .arg(pressedShown)
             .arg(shown)
             .arg(clock.elapsed() / 1000.0, 0, 'f', 1));
    note(QStringLiteral("at closing the window"));
}

}  // namespace
}  // namespace nubo::pressWalk

using namespace nubo;
using namespace nubo::pressWalk;

class PressWalk : public ::testing::TestWithParam<int> {};

// "My shortcuts in select mode", part 2 of 3 -> "MyShortcutsInSelectMode2of3"
std::string testNameOf(const Walk& walk) {
    const Place& place = places().at(walk.place);
    std::string name;
    bool wordStarts = true;
    for (const char* at = place.name; *at; ++at) {
        if (!std::isalnum(static_cast<unsigned char>(*at))) {
            wordStarts = true;
        } else {
            name += wordStarts ? char(std::toupper(static_cast<unsigned char>(*at))) : *at;
            wordStarts = false;
        }
    }
    if (place.parts() > 1) name += std::to_string(walk.part + 1) + "of" + std::to_string(place.parts());
    return name;
}

TEST_P(PressWalk, EveryControlIsPressedAndTheProgramLives) {
    const Walk& walk = walks().at(GetParam());
    const std::string name = testNameOf(walk);
    if (const auto job = test::childJob(childMarker)) {
        walkPlace(*job);
        // The window and the application context are gone too.
        QFile log(job->value(1));
        if (log.open(QIODevice::Append)) log.write("done\n");
        return;
    }

    QTemporaryDir scratch;
    // Programs Nubo would start are stubs that do nothing.
    const QString stubs = scratch.filePath(QStringLiteral("bin"));
    QDir().mkpath(stubs);
    for (const char* program : {"xdg-open", "xdg-email", "gio", "x-terminal-emulator", "gnome-terminal", "xterm",
                                "konsole", "ffmpeg", "ffprobe", "antiword", "nautilus"}) {
        QFile stub(stubs + u'/' + QString::fromLatin1(program));
        ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
        stub.write("#!/bin/sh\nexit 0\n");
        stub.close();
        stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), stubs + u':' + env.value(QStringLiteral("PATH")));

    const QString log = scratch.filePath(QStringLiteral("walk"));
    QProcess child;
    // The web engine's sandbox refuses to run as root.
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    test::startChild(child, childMarker, {QString::number(GetParam()), log}, env);
    ASSERT_TRUE(child.waitForFinished(test::scaledMs(600'000))) << name;
    const QStringList lines = test::childLog(log);
    QString last = QStringLiteral("at the start");
    // What the child counted: all its presses, those of the place's own
    // controls, and how many of those it showed.
    static const QRegularExpression counted(QStringLiteral("^pressed (\\d+) \\((\\d+) of the (\\d+) shown\\)"));
    std::optional<QRegularExpressionMatch> count;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("press "))) last = QStringLiteral("while pressing ") + line.mid(6);
        if (line.startsWith(QLatin1String("at "))) last = line;
        if (line.startsWith(QLatin1String("skip ")) || line.startsWith(QLatin1String("pressed ")) ||
            (line.startsWith(QLatin1String("gone ")) && !line.contains(QLatin1String(" > "))))
            std::cout << name << ": " << line.toStdString() << '\n';
        if (const QRegularExpressionMatch match = counted.match(line); match.hasMatch()) count = match;
    }
    EXPECT_TRUE(test::childFinished(child, lines))
        << name << ": the program ended " << last.toStdString()
        << (child.exitStatus() == QProcess::CrashExit ? " (crashed)" : "") << " (exit code " << child.exitCode() << ')';
    ASSERT_TRUE(count) << name << ": the walk reported no count of its presses";
    const int pressed = count->captured(1).toInt();
    const int pressedShown = count->captured(2).toInt();
    const int shown = count->captured(3).toInt();
    const int floor = places().at(walk.place).floors.at(walk.part);
    // A place whose controls went between its opening and their presses, or
    // that built nothing or half of what it used to, pressed too little.
    const int renamed = places().at(walk.place).renamed;
    EXPECT_GE(pressedShown + renamed, shown) << name << ": pressed " << pressedShown << " of the " << shown
                                             << " controls the place shows (" << renamed << " may be renamed)";
    EXPECT_GE(pressed, floor) << name << ": pressed " << pressed << ", below the place's floor of " << floor;
}

// Every section has its place in the walk.
TEST(PressWalkPlaces, CoverEverySection) {
    QStringList named;
    for (const Place& place : places()) named << QString::fromLatin1(place.name);
    for (const QString& section : SidebarModel::sections()) EXPECT_TRUE(named.contains(section)) << section.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Places, PressWalk, ::testing::Range(0, int(walks().size())),
                         [](const ::testing::TestParamInfo<int>& info) { return testNameOf(walks().at(info.param)); });
