// Every section reached from every other one in the real window, at the sizes
// a desktop gives it, with the browser panel closed and open: no road ends
// the program, each page settles in a few resizes, no control or painted row
// button lies under the floating buttons at any scroll position, and every
// control of the page column is whole in view or can be scrolled there, My
// shortcuts in select mode and Collections in its records too.
//
// Each size and panel state walks its roads in stretches, each stretch a case
// of its own in a child run of this program: a crash fails the case and names
// the road it was on instead of ending the suite, and no case takes long alone.
#include "app/AppContext.h"
#include "app/QuickAddMenu.h"
#include "app/RegularWorkspace.h"
#include "app/SidebarModel.h"
#include "browser/WexaBrowserTabs.h"
#include "collections/CollectionLibraryPage.h"
#include "collections/CollectionLibraryWorkspace.h"
#include "collections/CollectionRowDelegate.h"
#include "core/CollectionRecord.h"
#include "core/DB.h"
#include "shortcuts/list/ShortcutSelection.h"
#include "speech/VoiceSearchAssistant.h"
#include "support/Animations.h"
#include "support/ChildRun.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace nubo::sectionRoads {
namespace {

constexpr const char* childMarker = "NUBO_SECTION_ROADS_JOB";

// A page that takes more resizes than this to settle after a switch is
// chasing its own layout.
constexpr int settledResizes = 10;

// The stretches one size and panel state's walk is cut into. Most of a walk's
// time is the pages built at each road, so each stretch takes as many roads.
constexpr int stretches = 6;

// An order of sections that takes every road from one section to another
// exactly once: a closed walk through every edge of the complete directed
// graph, which exists since every section has as many roads in as out. From
// each section the walk takes the next road it has not taken in sidebar order
// counted from itself (one on, then two on, ...), so each section comes back
// all along the walk: no stretch of it gathers the slow pages.
std::vector<int> everyRoad(int sections) {
    std::vector<int> offset(size_t(sections), 1), stack{0}, walk;
    while (!stack.empty()) {
        const int at = stack.back();
        int& by = offset[size_t(at)];
        if (by < sections) {
            stack.push_back((at + by++) % sections);
        } else {
            walk.push_back(at);
            stack.pop_back();
        }
    }
    return {walk.rbegin(), walk.rend()};
}

// The steps of `walk` that stretch `k` goes through: from where it starts to
// where the next one starts, so the road between two stretches is the
// earlier one's and every road is taken once.
std::pair<size_t, size_t> stretchOf(const std::vector<int>& walk, int k) {
    const size_t roads = walk.size() - 1;
    return {roads * size_t(k) / stretches, roads * size_t(k + 1) / stretches};
}

bool isFloatingControl(const QWidget* widget) {
    for (const QWidget* at = widget; at; at = at->parentWidget())
        if (qobject_cast<const QuickAddMenu*>(at) || qobject_cast<const VoiceSearchAssistant*>(at)) return true;
    return false;
}

// The floating round buttons, in window coordinates.
QRegion floatingButtons(QWidget* window) {
    QRegion covered;
    for (auto* button : window->findChildren<QToolButton*>())
        if (button->isVisible() && isFloatingControl(button)) covered += QRect(button->mapTo(window, QPoint()), button->size());
    return covered;
}

// The part of `widget` that its parents do not clip away, in window coordinates.
QRect unclippedInWindow(const QWidget* widget, QRect area = {}) {
    const QWidget* window = widget->window();
    area = area.isNull() ? QRect(widget->mapTo(window, QPoint()), widget->size())
                         : area.translated(widget->mapTo(window, QPoint())) & QRect(widget->mapTo(window, QPoint()), widget->size());
    for (const QWidget* at = widget->parentWidget(); at && at != window; at = at->parentWidget())
        area &= QRect(at->mapTo(window, QPoint()), at->size());
    return area & window->rect();
}

QString nameOf(const QWidget* widget) {
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty()) name += u'#' + widget->objectName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        name += QStringLiteral(" \"") + (button->text().isEmpty() ? button->accessibleName() : button->text()) + u'"';
    return name;
}

// What a click acts on as a whole: buttons, one-line fields, sliders. A
// scroll bar and a many-line text box stay usable beside a covered corner
// (wheel, keys, the rest of the box), so they are not judged here.
bool isControl(const QWidget* widget) {
    if (qobject_cast<const QScrollBar*>(widget)) return false;
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QAbstractSlider*>(widget);
}

// Every shown, enabled control and every painted row button that the floating
// buttons cover where the window now stands.
QStringList controlsUnderTheFloatingButtons(QWidget* window) {
    QStringList faults;
    const QRegion covered = floatingButtons(window);
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisible() || !widget->isEnabled() || isFloatingControl(widget)) continue;
        // An item view's rows are where it takes clicks: its viewport, and painted buttons in it.
        if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
            if (covered.intersects(unclippedInWindow(view->viewport())) && !view->itemDelegate())
                faults << nameOf(view) + QStringLiteral(" rows");
            if (auto* rows = qobject_cast<CollectionRowDelegate*>(view->itemDelegate()); rows && view->model()) {
                for (int row = 0; row < view->model()->rowCount(); ++row) {
                    const QModelIndex index = view->model()->index(row, 0);
                    const QRect item = view->visualRect(index).adjusted(1, 1, -1, -1);
                    for (const CollectionRowDelegate::Part part : CollectionRowDelegate::parts(index)) {
                        const QRect button = unclippedInWindow(view->viewport(), CollectionRowDelegate::partRect(part, item, index));
                        if (!button.isEmpty() && covered.intersects(button))
                            faults << nameOf(view) + QStringLiteral(" row %1 \"%2\"").arg(row).arg(CollectionRowDelegate::partName(part));
                    }
                }
            }
            continue;
        }
        if (!isControl(widget)) continue;
        if (covered.intersects(unclippedInWindow(widget))) faults << nameOf(widget);
    }
    return faults;
}

// Moves `span` (one axis of a control, in a viewport's coordinates) into
// `seen` (the viewport's) as far as `bar` can scroll the content that way;
// what the bar cannot bring in stays out. A control longer than the viewport
// counts as in when the bar brings each of its ends in.
std::pair<int, int> scrolledIn(std::pair<int, int> span, std::pair<int, int> seen, const QScrollBar* bar, bool pixels) {
    const auto [from, to] = span;
    // In a scroll area the bar counts pixels: the content moves no further than its range.
    const auto movable = [&](int by) {
        return pixels ? std::clamp(by, bar->value() - bar->maximum(), bar->value() - bar->minimum()) : by;
    };
    if (to - from > seen.second - seen.first) {
        const bool starts = from + movable(std::max(0, seen.first - from)) >= seen.first;
        const bool ends = to + movable(std::min(0, seen.second - to)) <= seen.second;
        return starts && ends ? seen : span;
    }
    const int by = movable(from < seen.first ? seen.first - from : to > seen.second ? seen.second - to : 0);
    return {from + by, to + by};
}

// Whether an ordinary mouse wheel turned over `area` moves `bar`; both bars
// are put back.
bool wheelMoves(QAbstractScrollArea* area, QScrollBar* bar) {
    QScrollBar* across = area->horizontalScrollBar();
    QScrollBar* down = area->verticalScrollBar();
    const int acrossWas = across->value(), downWas = down->value(), was = bar->value();
    const QPoint at = area->viewport()->rect().center();
    QWheelEvent turn(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, was < bar->maximum() ? -120 : 120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(area->viewport(), &turn);
    const bool moved = bar->value() != was;
    across->setValue(acrossWas);
    down->setValue(downWas);
    return moved;
}

// Whether the user can scroll `area` along `bar`: the bar has a range, and
// shows or the wheel moves it.
bool scrollsAlong(QAbstractScrollArea* area, QScrollBar* bar, Qt::ScrollBarPolicy policy) {
    return bar->maximum() > bar->minimum() && (policy != Qt::ScrollBarAlwaysOff || wheelMoves(area, bar));
}

// Whether all of `widget` lies in the part of the window that shows, or every
// view around it that the user can scroll brings it there; nothing else may
// clip any of it.
bool withinReach(QWidget* widget) {
    const QWidget* window = widget->window();
    QRect rect(QPoint(), widget->size());
    for (QWidget* at = widget; at != window; at = at->parentWidget()) {
        QWidget* parent = at->parentWidget();
        if (!parent) return false;
        rect.translate(at->pos());
        const QRect seen = parent->rect();
        if (auto* area = qobject_cast<QAbstractScrollArea*>(parent->parentWidget()); area && area->viewport() == parent) {
            const bool pixels = qobject_cast<const QScrollArea*>(area) != nullptr;
            QScrollBar* across = area->horizontalScrollBar();
            if (scrollsAlong(area, across, area->horizontalScrollBarPolicy())) {
                const auto [left, right] = scrolledIn({rect.left(), rect.right()}, {seen.left(), seen.right()}, across, pixels);
                rect.setLeft(left);
                rect.setRight(right);
            }
            QScrollBar* down = area->verticalScrollBar();
            if (scrollsAlong(area, down, area->verticalScrollBarPolicy())) {
                const auto [top, bottom] = scrolledIn({rect.top(), rect.bottom()}, {seen.top(), seen.bottom()}, down, pixels);
                rect.setTop(top);
                rect.setBottom(bottom);
            }
        }
        if (!seen.contains(rect)) return false;
    }
    return true;
}

// Every shown, enabled control of the window's page column (the top bar over
// the page, the page) that is cut where it stands and cannot be scrolled whole
// into view.
QStringList controlsOutOfReach(QWidget* window) {
    QStringList faults;
    auto* column = window->findChild<QWidget*>(QStringLiteral("workspaceLayouts"));
    if (!column) return {QStringLiteral("no page column")};
    for (QWidget* widget : column->findChildren<QWidget*>())
        if (widget->isVisible() && widget->isEnabled() && isControl(widget) && !isFloatingControl(widget) && !withinReach(widget))
            faults << nameOf(widget);
    return faults;
}

// Each scroller of the window at its top, middle and end, checked at each:
// against the floating buttons, and that every control can be reached.
QStringList sweep(QWidget* window) {
    QStringList faults;
    const auto check = [&](const QString& where) {
        QCoreApplication::processEvents();
        for (const QString& fault : controlsUnderTheFloatingButtons(window))
            faults << fault + QStringLiteral(" under the floating buttons (") + where + u')';
        for (const QString& fault : controlsOutOfReach(window))
            faults << fault + QStringLiteral(" cut and out of reach (") + where + u')';
    };
    check(QStringLiteral("as it opens"));
    QList<QPointer<QAbstractScrollArea>> areas;
    for (QAbstractScrollArea* area : window->findChildren<QAbstractScrollArea*>())
        if (area->isVisible() && !isFloatingControl(area) && area->verticalScrollBar()->maximum() > 0) areas << area;
    for (const QPointer<QAbstractScrollArea>& area : areas) {
        if (!area) continue;
        QScrollBar* bar = area->verticalScrollBar();
        const QString name = nameOf(area);
        for (const auto& [at, value] : {std::pair{"top", 0}, std::pair{"middle", bar->maximum() / 2}, std::pair{"end", bar->maximum()}}) {
            if (!area) break;
            bar->setValue(value);
            check(name + u' ' + QString::fromLatin1(at));
        }
        if (area) bar->setValue(0);
    }
    faults.removeDuplicates();
    return faults;
}

// Counts the resizes of the widget it watches that its layout makes, not an
// animation's steps.
class ResizeCounter : public QObject {
public:
    void watch(QWidget* widget) {
        if (m_watched) m_watched->removeEventFilter(this);
        m_watched = widget;
        m_count = 0;
        if (widget) widget->installEventFilter(this);
    }
    int count() const { return m_count; }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize && !test::animating(m_watched->window())) ++m_count;
        return false;
    }

private:
    QPointer<QWidget> m_watched;
    int m_count = 0;
};

// The child's walk: the job names the window size, the panel, the file that
// takes each road before it is taken and each fault found, and the stretch.
void walkEveryRoad(const QStringList& job) {
    const QSize size(job.value(0).toInt(), job.value(1).toInt());
    const bool panel = job.value(2) == QLatin1String("panel");
    const int stretch = job.value(4).toInt();
    QFile out(job.value(3));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered));
    const auto note = [&](const QString& line) { out.write((line + u'\n').toUtf8()); };

    test::TestApplication t;
    t.signIn();
    // Enough shortcuts, records and favourites that the pages scroll.
    DB& db = t.app->db();
    db.setCollections(db.collections() + QStringList{QStringLiteral("Team notes"), QStringLiteral("Customers")});
    QList<Clip> clips = db.clips();
    for (int i = 0; i < 60; ++i)
        clips << Clip{.key = QStringLiteral("/note%1").arg(i), .name = QStringLiteral("Note %1").arg(i),
                      .text = QStringLiteral("A reusable phrase for the team, number %1.").arg(i),
                      .group = QStringLiteral("Team notes")};
    db.setClips(clips);
    QList<CollectionRecord> records;
    for (int i = 0; i < 40; ++i)
        records << CollectionRecord{.collection = QStringLiteral("Customers"), .name = QStringLiteral("Customer %1").arg(i),
                                    .alias = QStringLiteral("c%1").arg(i), .values = {{"City", "Oslo"}}};
    db.setCollectionRecords(records);
    for (int i = 0; i < 24; ++i)
        t.app->browser().saveCurrent(QStringLiteral("Site %1").arg(i), QStringLiteral("https://site%1.example/").arg(i), {},
                                     QString(), QStringLiteral("Favorites"));

    t.view->resize(size);
    t.view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(t.view.get(), test::scaledMs(5000)));
    t.app->navigation().setBrowserSidePanelVisible(panel);
    ASSERT_TRUE(test::waitFor([&] { return !test::animating(t.view.get()); })) << "the panel never ended its slide";

    const QStringList& sections = SidebarModel::sections();
    ResizeCounter resizes;
    const std::vector<int> walk = everyRoad(int(sections.size()));
    const auto [first, last] = stretchOf(walk, stretch);
    for (size_t step = first; step <= last; ++step) {
        const QString& to = sections.at(walk[step]);
        // The stretch's first page is where it starts, not a road.
        const bool road = step > first;
        if (road) note(QStringLiteral("road %1 -> %2").arg(sections.at(walk[step - 1]), to));
        t.app->navigation().setSection(to);
        auto* workspace = t.view->findChild<RegularWorkspace*>();
        const bool regular = to != SidebarModel::browserSection && workspace;
        resizes.watch(regular ? workspace->page() : nullptr);
        // A fixed number of turns, not a time: a page that is still resizing
        // after them is chasing its own layout. A slide's steps come with the
        // clock: the turns start again once it has ended.
        const auto settle = [] {
            for (int turn = 0; turn < 3 * settledResizes; ++turn) QCoreApplication::processEvents();
        };
        settle();
        if (test::animating(t.view.get())) {
            if (!test::waitFor([&] { return !test::animating(t.view.get()); }))
                note(QStringLiteral("fault %1: a slide never ended").arg(to));
            settle();
        }
        if (road && resizes.count() > settledResizes)
            note(QStringLiteral("fault %1 -> %2: the page resized %3 times")
                     .arg(sections.at(walk[step - 1]), to)
                     .arg(resizes.count()));
        resizes.watch(nullptr);

        // Each page once in each size and panel state, where the whole walk
        // first reaches it; the next stretch sweeps at the step it starts on.
        if (step == last && stretch + 1 < stretches) continue;
        if (size_t(std::find(walk.begin(), walk.end(), walk[step]) - walk.begin()) != step) continue;
        const auto report = [&](const QString& where, const QStringList& faults) {
            for (const QString& fault : faults) note(QStringLiteral("fault %1: %2").arg(where, fault));
        };
        report(to, sweep(t.view.get()));
        if (to == QLatin1String("My shortcuts")) {
            // Select mode brings the selection bar's buttons and a tick on each row.
            t.app->selection().toggleMode();
            QCoreApplication::processEvents();
            report(QStringLiteral("My shortcuts (select mode)"), sweep(t.view.get()));
            t.app->selection().toggleMode();
            QCoreApplication::processEvents();
        }
        if (to == QLatin1String("Collections")) {
            auto* page = t.view->findChild<CollectionLibraryPage*>();
            ASSERT_TRUE(page);
            page->workspace().selectCollection(QStringLiteral("Team notes"));
            test::waitFor([&] { return !page->workspace().collectionShortcuts().isEmpty(); });
            report(QStringLiteral("Collections (shortcuts)"), sweep(t.view.get()));
            page->workspace().selectCollection(QStringLiteral("Customers"));
            page->workspace().setMode(CollectionLibraryWorkspace::recordsMode);
            QCoreApplication::processEvents();
            report(QStringLiteral("Collections (records)"), sweep(t.view.get()));
        }
    }
    note(QStringLiteral("done"));
}

}  // namespace
}  // namespace nubo::sectionRoads

using namespace nubo;
using namespace nubo::sectionRoads;

// One case a size, panel state and stretch of the walk, so CTest runs them side by side.
struct RoadsCase {
    QSize size;
    bool panel;
    int stretch;
};

void PrintTo(const RoadsCase& c, std::ostream* out) {
    *out << c.size.width() << 'x' << c.size.height() << (c.panel ? " panel open" : " panel closed") << ", stretch "
         << c.stretch + 1 << " of " << stretches;
}

std::vector<RoadsCase> everyStretch() {
    std::vector<RoadsCase> cases;
    for (const QSize size : {QSize(920, 660), QSize(1280, 810), QSize(1400, 860)})
        for (const bool panel : {false, true})
            for (int stretch = 0; stretch < stretches; ++stretch) cases.push_back({size, panel, stretch});
    return cases;
}

class SectionRoads : public ::testing::TestWithParam<RoadsCase> {};

TEST_P(SectionRoads, EverySectionReachesEveryOtherSettledAndClearOfTheFloatingButtons) {
    if (const auto job = test::childJob(childMarker)) return walkEveryRoad(*job);

    const RoadsCase& c = GetParam();
    const std::string at = std::to_string(c.size.width()) + "x" + std::to_string(c.size.height()) +
                           (c.panel ? " with the browser panel" : "") + ", stretch " + std::to_string(c.stretch + 1);
    QTemporaryDir logs;
    const QString file = logs.filePath(QStringLiteral("walk"));
    QProcess child;
    test::startChild(child, childMarker,
                     {QString::number(c.size.width()), QString::number(c.size.height()),
                      c.panel ? QStringLiteral("panel") : QStringLiteral("closed"), file, QString::number(c.stretch)});
    ASSERT_TRUE(child.waitForFinished(test::scaledMs(300'000))) << at;
    const QStringList lines = test::childLog(file);
    QString lastRoad = QStringLiteral("the start");
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("road "))) lastRoad = line.mid(5);
        if (line.startsWith(QLatin1String("fault "))) ADD_FAILURE() << at << ": " << line.mid(6).toStdString();
    }
    EXPECT_TRUE(test::childFinished(child, lines))
        << at << ": the program ended on the road " << lastRoad.toStdString()
        << (child.exitStatus() == QProcess::CrashExit ? " (crashed)" : "");
}

INSTANTIATE_TEST_SUITE_P(SizesAndPanel, SectionRoads, ::testing::ValuesIn(everyStretch()),
                         [](const ::testing::TestParamInfo<RoadsCase>& info) {
                             return std::to_string(info.param.size.width()) + "x" +
                                    std::to_string(info.param.size.height()) +
                                    (info.param.panel ? "PanelOpen" : "PanelClosed") + "Stretch" +
                                    std::to_string(info.param.stretch + 1);
                         });
