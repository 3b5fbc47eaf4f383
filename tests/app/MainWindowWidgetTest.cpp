#include "ai/APIConfigurationView.h"
#include "app/AppActions.h"
#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/AIUtilityBuilderView.h"
#include "core/BuilderSettings.h"
#include "builder/home/BuilderHomeLanding.h"
#include "app/RegularWorkspace.h"
#include "app/KeyboardAccess.h"
#include "app/KeyboardPermissionCard.h"
#include "app/KeyboardPermissionSetupView.h"
#include "app/NoticeCapsule.h"
#include "app/QuickAddMenu.h"
#include "app/RegularWorkspace.h"
#include "app/CropOverlay.h"
#include "app/ScreenCrop.h"
#include "picker/NuboPickerPanel.h"
#include "picker/PickerSearch.h"
#include "shortcuts/list/ShortcutListModel.h"
#include "studio/StudioWorkspace.h"
#include "studio/resizer/MediaResizerPage.h"
#include "support/ScrollVisibility.h"
#include "app/Sidebar.h"
#include "app/SidebarModel.h"
#include "app/WexaRegistrationView.h"
#include "app/WindowPlacement.h"
#include "app/sections/BrowserSection.h"
#include "browser/page/BrowserWorkspace.h"
#include "app/sections/SectionRegistry.h"
#include "collection_builder/AICollectionBuilderView.h"
#include "collections/CollectionDefinitionEditor.h"
#include "collections/CollectionLibraryPage.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "core/NotificationCenter.h"
#include "core/SessionWork.h"
#include "core/WexaAccountStore.h"
#include "core/WorkerPool.h"
#include "marketplace/MarketplacePage.h"
#include "shortcuts/dashboard/ShortcutsPage.h"
#include "shortcuts/editor/ShortcutEditorHost.h"
#include "shortcuts/list/ShortcutSelection.h"
#include "shortcuts/sheets/CollectionManagerSheet.h"
#include "shortcuts/sheets/ShortcutSheetsHost.h"
#include "speech/VoiceSearchAssistant.h"
#include "support/Animations.h"
#include "support/ApplicationLoop.h"
#include "support/ButtonFit.h"
#include "support/HeldPool.h"
#include "support/TestApplication.h"
#include "support/TestTime.h"
#include "platform/fake/FakeKeyTap.h"
#include "support/TestTime.h"
#include "transfer/BulkMediaSheet.h"
#include "trigger/PickerActions.h"
#include "trigger/TriggerContext.h"
#include "trigger/UsageMetrics.h"
#include "trigger/support/RecordingPicker.h"
#include "marketplace/ZindlePerformanceDashboard.h"
#include "ui/ElidedLabel.h"
#include "ui/FootRoom.h"
#include "ui/SectionPage.h"
#include "ui/WexaSectionHero.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QButtonGroup>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QEventLoop>
#include <QTimer>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QThreadPool>
#include <QPointer>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTextLayout>
#include <QToolButton>
#include <QWindow>

#include <functional>

using namespace nubo;

namespace {

// True when the notice's whole text fits in its capsule, wrapped at words and
// a word wider than the capsule where it must be.
bool showsWhole(const QLabel* notice) {
    QTextLayout layout(notice->text(), notice->font());
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrap);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(notice->contentsRect().width());
        height += line.height();
    }
    layout.endLayout();
    return height <= notice->contentsRect().height() + 1;
}

// The main window over the application context with fake desktop services.
class MainWindow : public ::testing::Test, protected test::TestApplication {
protected:
    explicit MainWindow(bool settingsOnDisk = false) : TestApplication(true, settingsOnDisk) {}
    Sidebar* sidebar() { return view->findChild<Sidebar*>(); }
    RegularWorkspace* regular() { return view->findChild<RegularWorkspace*>(); }
    QWidget* named(const char* name) { return view->findChild<QWidget*>(QString::fromLatin1(name)); }
    bool shown(QWidget* widget) { return widget && widget->isVisibleTo(view.get()); }
    // The floating "+" and voice buttons, in window coordinates.
    QRegion floatingButtons() {
        QRegion covered;
        for (QWidget* control : {static_cast<QWidget*>(view->findChild<QuickAddMenu*>()),
                                 static_cast<QWidget*>(view->findChild<VoiceSearchAssistant*>())})
            for (auto* button : control ? control->findChildren<QToolButton*>() : QList<QToolButton*>())
                if (button->isVisible()) covered += QRect(button->mapTo(view.get(), QPoint()), button->size());
        return covered;
    }
    // True when `status` shows whole in `area`, clear of the floating buttons and of the notice.
    bool clearOfTheFloatingControls(QWidget* status, QScrollArea* area) {
        const QRect placed(status->mapTo(view.get(), QPoint()), status->size());
        auto* notice = view->findChild<QLabel*>(QStringLiteral("notice"));
        return area->viewport()->rect().contains(QRect(status->mapTo(area->viewport(), QPoint()), status->size())) &&
               !floatingButtons().intersects(placed) && !(notice->isVisible() && notice->geometry().intersects(placed));
    }
    // The keyboard permission sheet a sign-in opens over the window (the fake
    // key tap is not trusted), put away as the user must before the sidebar is in reach.
    // QTest's click reaches a row even behind a sheet, which the pointer cannot.
    void click(const QString& section) {
        closeKeyboardSheet();
        QAbstractButton* row = sidebar()->rowButton(section);
        ASSERT_NE(row, nullptr) << section.toStdString();
        QTest::mouseClick(row, Qt::LeftButton);
    }
};

// The window over settings kept in a file, for what must outlast a restart.
class MainWindowSettingsOnDisk : public MainWindow {
protected:
    MainWindowSettingsOnDisk() : MainWindow(/*settingsOnDisk=*/true) {}
};

}  // namespace

TEST_F(MainWindow, SignedOutShowsOnlyTheSignInScreen) {
    auto* registration = view->findChild<WexaRegistrationView*>();
    EXPECT_TRUE(shown(registration));
    EXPECT_FALSE(shown(sidebar()));
    EXPECT_FALSE(shown(regular()));

    signIn();
    EXPECT_FALSE(shown(registration));
    EXPECT_TRUE(shown(sidebar()));
    EXPECT_TRUE(shown(regular()));

    app->account().signOut();
    EXPECT_TRUE(shown(registration));
    EXPECT_FALSE(shown(sidebar()));
}

TEST_F(MainWindow, SidebarRowsSwitchTheSectionAndThePage) {
    signIn();
    EXPECT_TRUE(page<ZindlePerformanceDashboard>());
    EXPECT_EQ(static_cast<QLabel*>(named("topBarSection"))->text(), QStringLiteral("Dashboard"));

    click(QStringLiteral("API configuration"));
    EXPECT_EQ(app->navigation().section(), QStringLiteral("API configuration"));
    EXPECT_TRUE(page<APIConfigurationView>());
    EXPECT_EQ(static_cast<QLabel*>(named("topBarSection"))->text(), QStringLiteral("API configuration"));

    click(QStringLiteral("My shortcuts"));
    EXPECT_TRUE(page<ShortcutsPage>());
    EXPECT_TRUE(regular()->pageScrolls());

    click(QStringLiteral("Marketplace"));
    EXPECT_TRUE(page<MarketplacePage>());

    click(QStringLiteral("AppBuilder"));
    EXPECT_TRUE(page<BuilderHomeLanding>()) << "the sidebar opens the builder's landing";
    EXPECT_FALSE(regular()->pageScrolls()) << "the builder fills the window without a scroll view";
    EXPECT_EQ(defaults.stringValue(QStringLiteral("wexaAIBuilderApp")), QStringLiteral("Home"));

    // "Browser" swaps the whole workspace; the sidebar stays.
    click(QStringLiteral("Browser"));
    EXPECT_FALSE(shown(regular()));
    EXPECT_TRUE(shown(named("browserLayout")));
    EXPECT_TRUE(shown(sidebar()));

    // Another part switching sections moves the sidebar's mark too.
    app->navigation().setSection(QStringLiteral("Collections"));
    EXPECT_TRUE(shown(regular()));
    EXPECT_TRUE(page<CollectionLibraryPage>());
    EXPECT_TRUE(app->navigation().isCurrent(QStringLiteral("Collections")));
}

// Behind a sheet the pointer and the keys cannot reach the sidebar, and a
// screen reader's press on a row must not change the page under the sheet
// either. A sheet over another window leaves the sidebar its presses.
TEST_F(MainWindow, ASheetOverTheWindowKeepsItsSidebarFromChangingThePage) {
    signIn();
    view->show();
    closeKeyboardSheet();
    const auto pressByScreenReader = [&](const QString& section) {
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(sidebar()->rowButton(section));
        ASSERT_TRUE(row && row->actionInterface()) << section.toStdString();
        row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    };
    QWidget elsewhere;
    elsewhere.show();
    const auto dialog = [](QWidget* over, Qt::WindowModality modality) {
        auto* shown = new QDialog(over);
        shown->setAttribute(Qt::WA_DeleteOnClose);
        shown->setWindowModality(modality);
        shown->show();
        return shown;
    };
    const struct {
        const char* sheet;
        std::function<QDialog*()> open;
        bool blocksTheWindow;
    } cases[] = {
        {"a shortcut sheet",
         [&]() -> QDialog* {
             app->sheets().openCollectionManager();
             return view->findChild<CollectionManagerSheet*>();
         },
         true},
        {"an application-modal dialog", [&] { return dialog(view.get(), Qt::ApplicationModal); }, true},
        {"a sheet over another window", [&] { return dialog(&elsewhere, Qt::WindowModal); }, false},
    };
    const QString away = QStringLiteral("Collections");
    for (const auto& c : cases) {
        app->navigation().setSection(SidebarModel::dashboardSection);
        QWidget* before = regular()->page();
        QPointer<QDialog> sheet = c.open();
        ASSERT_TRUE(sheet && sheet->isVisible()) << c.sheet;
        if (c.blocksTheWindow) {
            for (const QString& section : SidebarModel::sections()) pressByScreenReader(section);
            EXPECT_EQ(app->navigation().section(), SidebarModel::dashboardSection) << c.sheet;
            EXPECT_EQ(regular()->page(), before) << c.sheet;
            sheet->reject();
            ASSERT_TRUE(test::waitFor([&] { return !sheet; })) << c.sheet;
        }
        // Without a sheet over the window its press changes the page still.
        pressByScreenReader(away);
        EXPECT_EQ(app->navigation().section(), away) << c.sheet;
        EXPECT_TRUE(page<CollectionLibraryPage>()) << c.sheet;
        if (sheet) sheet->reject();
    }
}

// A control deep inside a page may change the section: the page it runs in
// leaves the window at once and is destroyed only once its click returned.
// Here the collection form's builder button: the collection is made and
// chosen, the builder opens, then the form closes.
TEST_F(MainWindow, ASectionChangeFromInsideThePageLetsItsControlFinish) {
    signIn();
    view->show();
    app->navigation().setSection(QStringLiteral("Collections"));
    QPointer<CollectionLibraryPage> collections = page<CollectionLibraryPage>();
    ASSERT_TRUE(collections);
    for (auto* button : collections->findChildren<QToolButton*>())
        if (button->accessibleName() == QStringLiteral("Create a collection")) button->click();
    QPointer<CollectionDefinitionEditor> form = collections->findChild<CollectionDefinitionEditor*>();
    ASSERT_TRUE(form && form->isVisible());
    QTest::keyClicks(form->findChild<QLineEdit*>(), QStringLiteral("Suppliers"));
    QPushButton* build = nullptr;
    for (auto* button : form->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Build with Collection Builder")) build = button;
    ASSERT_TRUE(build && build->isEnabled());

    QTest::mouseClick(build, Qt::LeftButton);
    EXPECT_EQ(app->navigation().section(), SidebarModel::appBuilderSection);
    EXPECT_EQ(defaults.stringValue(QStringLiteral("wexaAIBuilderApp")), QStringLiteral("Collection Builder"));
    EXPECT_TRUE(app->db().collections().contains(QStringLiteral("Suppliers")));
    EXPECT_TRUE(!form || !form->isVisible());
    ASSERT_TRUE(collections) << "the page outlives the click that left it";
    EXPECT_FALSE(collections->isVisible());
    EXPECT_FALSE(view->isAncestorOf(collections));
    EXPECT_TRUE(test::waitFor([&] { return !collections; })) << "the page left behind is destroyed after the click";
    EXPECT_TRUE(page<AICollectionBuilderView>());
}

// The first page is built before the application's loop runs; left from an
// event of that loop, it goes once that event has returned, as any other page.
TEST_F(MainWindow, TheFirstPageGoesOnceLeftThoughBuiltBeforeTheLoopRan) {
    signIn();
    view->show();
    QPointer<QWidget> first = regular()->page();
    ASSERT_TRUE(first);
    EXPECT_TRUE(test::inApplicationLoop([&] { app->navigation().setSection(QStringLiteral("Collections")); },
                                  [&] { return !first; }))
        << "the page built before the loop is still alive while the loop runs";
    EXPECT_TRUE(page<CollectionLibraryPage>());
}

// A page left and not yet freed uses the stores the window is built over;
// it goes with the window, before they do.
TEST_F(MainWindow, APageLeftAndNotYetFreedGoesWithTheWindow) {
    signIn();
    view->show();
    QPointer<QWidget> left = regular()->page();
    app->navigation().setSection(QStringLiteral("Marketplace"));
    ASSERT_NE(regular()->page(), left.data());
    ASSERT_TRUE(left) << "freed once the event that left it returns";
    view.reset();
    EXPECT_FALSE(left) << "it outlived the window";
}

// A file dialog opened from a page runs an event loop of its own; a result
// arriving meanwhile (a built collection, an installed pack) may change the
// section. The page that opened the dialog leaves the window at once but
// outlives that loop and the event that opened it: its code after the dialog
// still runs on it.
TEST_F(MainWindow, APageOutlivesTheDialogItOpenedWhenTheSectionChangesMeanwhile) {
    signIn();
    view->show();
    QPointer<QWidget> studio;
    bool aliveInTheDialog = false;
    bool aliveAfterTheDialog = false;
    const bool freed = test::inApplicationLoop(
        [&] {
            app->navigation().setSection(QStringLiteral("Nubo Studio"));
            studio = regular()->page();
            QEventLoop dialog;
            QTimer::singleShot(0, &dialog, [&] {
                app->navigation().setSection(QStringLiteral("Collections"));
                QTimer::singleShot(0, &dialog, [&] {
                    aliveInTheDialog = studio && !view->isAncestorOf(studio);
                    dialog.quit();
                });
            });
            dialog.exec();
            aliveAfterTheDialog = !studio.isNull();
        },
        [&] { return aliveAfterTheDialog && !studio; });
    EXPECT_TRUE(aliveInTheDialog) << "destroyed inside the dialog's loop, beneath the code that opened it";
    EXPECT_TRUE(aliveAfterTheDialog) << "destroyed before the event that opened the dialog returned";
    EXPECT_TRUE(freed) << "the page left behind is destroyed once the dialog is over";
    EXPECT_TRUE(page<CollectionLibraryPage>());
}

// A page built while one dialog was open (the section changed under "Import
// CSV…") opens a dialog of its own later; a section change while that one is
// open lets the page go from inside its loop. The page outlives that loop too.
TEST_F(MainWindow, APageBuiltUnderADialogOutlivesItsOwnDialogWhenTheSectionChangesMeanwhile) {
    signIn();
    view->show();
    QPointer<QWidget> studio;
    bool aliveInItsDialog = false;
    bool aliveAfterItsDialog = false;
    const bool freed = test::inApplicationLoop(
        [&] {
            QEventLoop importDialog;
            QTimer::singleShot(0, &importDialog, [&] {
                app->navigation().setSection(QStringLiteral("Nubo Studio"));
                studio = regular()->page();
                importDialog.quit();
            });
            importDialog.exec();
            QEventLoop ownDialog;
            QTimer::singleShot(0, &ownDialog, [&] {
                app->navigation().setSection(QStringLiteral("Settings"));
                QTimer::singleShot(0, &ownDialog, [&] {
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    aliveInItsDialog = studio && !view->isAncestorOf(studio);
                    ownDialog.quit();
                });
            });
            ownDialog.exec();
            aliveAfterItsDialog = !studio.isNull();
        },
        [&] { return aliveAfterItsDialog && !studio; });
    EXPECT_TRUE(aliveInItsDialog) << "destroyed inside its own dialog's loop, beneath the code that opened it";
    EXPECT_TRUE(aliveAfterItsDialog) << "destroyed before the event that opened its dialog returned";
    EXPECT_TRUE(freed) << "the page left behind is destroyed once no dialog is open";
}

TEST_F(MainWindow, DashboardCardsFollowTheUsageCountersWithoutRebuilding) {
    signIn();
    auto* dashboard = page<ZindlePerformanceDashboard>();
    ASSERT_NE(dashboard, nullptr);
    const auto value = [dashboard](const QString& title) -> QLabel* {
        for (QWidget* card : dashboard->findChildren<QWidget*>(QStringLiteral("metricCard")))
            if (card->accessibleName() == title) return card->findChild<QLabel*>(QStringLiteral("metricValue"));
        return nullptr;
    };
    QLabel* used = value(QStringLiteral("Shortcuts used"));
    ASSERT_NE(used, nullptr);
    EXPECT_EQ(used->text(), QStringLiteral("0"));
    UsageMetrics metrics(app->state());
    metrics.recordMetric(UsageMetrics::shortcutsUsed, 1234);
    metrics.recordMetric(UsageMetrics::liveOutputs);
    EXPECT_EQ(value(QStringLiteral("Shortcuts used")), used) << "the same label, only its text changed";
    EXPECT_EQ(used->text(), QStringLiteral("1,234"));
    EXPECT_EQ(value(QStringLiteral("Live outputs generated"))->text(), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("Backslash popups"))->text(), QStringLiteral("0"));
    EXPECT_EQ(dashboard->inputs().revision, app->state().metricsRevision());
}

TEST_F(MainWindow, DashboardQuickActionsOpenTheirPlaces) {
    signIn();
    const auto action = [this](const QString& title) {
        for (auto* button : page<ZindlePerformanceDashboard>()->findChildren<QPushButton*>(QStringLiteral("quickAction")))
            if (button->accessibleName() == title) return button;
        return static_cast<QPushButton*>(nullptr);
    };
    action(QStringLiteral("Build a collection"))->click();
    QTRY_COMPARE(app->navigation().section(), QStringLiteral("AppBuilder"));
    EXPECT_EQ(defaults.stringValue(QStringLiteral("wexaAIBuilderApp")), QStringLiteral("Collection Builder"));
    EXPECT_EQ(defaults.boolValue(QStringLiteral("wexaAppBuilderHasSeenHome")), true);

    app->navigation().setSection(QStringLiteral("Dashboard"));
    action(QStringLiteral("Create an app"))->click();
    QTRY_COMPARE(app->navigation().section(), QStringLiteral("AppBuilder"));
    EXPECT_EQ(defaults.stringValue(QStringLiteral("wexaAIBuilderApp")), QStringLiteral("Home"));

    app->navigation().setSection(QStringLiteral("Dashboard"));
    action(QStringLiteral("Marketplace"))->click();
    QTRY_COMPARE(app->navigation().section(), QStringLiteral("Marketplace"));

    app->navigation().setSection(QStringLiteral("Dashboard"));
    action(QStringLiteral("New shortcut"))->click();
    EXPECT_TRUE(app->editor().editor());
}

TEST_F(MainWindow, BulkMediaOpensOneSheetFromThePageAndThePicker) {
    signIn();
    app->navigation().setSection(QStringLiteral("My shortcuts"));
    QCoreApplication::processEvents();
    QAbstractButton* bulkMedia = nullptr;
    for (QAbstractButton* button : regular()->page()->findChildren<QAbstractButton*>())
        if (button->text() == QStringLiteral("Bulk media…")) bulkMedia = button;
    ASSERT_NE(bulkMedia, nullptr);
    bulkMedia->click();
    const auto sheets = [&] { return view->findChildren<BulkMediaSheet*>(); };
    ASSERT_EQ(sheets().size(), 1);
    EXPECT_TRUE(sheets()[0]->isVisible());
    emit app->pickerActions().bulkMediaRequested();   // the picker's "media": the same sheet
    EXPECT_EQ(sheets().size(), 1);
    sheets()[0]->reject();
}

TEST_F(MainWindow, SidebarHidesAndComesBackInTheFormItHad) {
    signIn();
    auto* collapse = view->findChild<QToolButton*>(QStringLiteral("sidebarToggle"));
    auto* visibility = view->findChild<QToolButton*>(QStringLiteral("sidebarVisibilityToggle"));
    ASSERT_TRUE(collapse && visibility);

    QTest::mouseClick(collapse, Qt::LeftButton);
    EXPECT_EQ(sidebar()->width(), SidebarModel::collapsedWidth);
    EXPECT_TRUE(sidebar()->rowButton(QStringLiteral("Settings"))->text().isEmpty());
    EXPECT_EQ(collapse->toolTip(), QStringLiteral("Show menu labels"));

    QTest::mouseClick(visibility, Qt::LeftButton);
    EXPECT_TRUE(nubo::test::waitFor([&] { return !shown(sidebar()); }, 2000));
    EXPECT_EQ(visibility->toolTip(), QStringLiteral("Show left menu"));

    QTest::mouseClick(visibility, Qt::LeftButton);
    EXPECT_TRUE(shown(sidebar()));
    EXPECT_TRUE(nubo::test::waitFor([&] { return sidebar()->width() == SidebarModel::collapsedWidth; }, 2000));
    EXPECT_TRUE(app->navigation().sidebarCollapsed());
}

TEST_F(MainWindow, BrowserPanelStaysOutOfTheBrowserLayout) {
    signIn();
    auto* button = qobject_cast<QAbstractButton*>(named("browserPanelButton"));
    ASSERT_NE(button, nullptr);
    // Its words may give way to its symbol in a narrow bar; its name does not.
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Browser panel"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Hide browser"));
    EXPECT_TRUE(shown(named("browserSidePanel")));

    click(QStringLiteral("Browser"));
    EXPECT_FALSE(shown(named("browserSidePanel")));
    click(QStringLiteral("Dashboard"));
    EXPECT_TRUE(shown(named("browserSidePanel")));

    // Closed from elsewhere: the button's title follows.
    app->navigation().setBrowserSidePanelVisible(false);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Browser panel"));
    EXPECT_TRUE(nubo::test::waitFor([&] { return !shown(named("browserSidePanel")); }, 2000));
}

TEST_F(MainWindow, TheBrowserIsBuiltTheFirstTimeItIsShownAndOnlyOnce) {
    signIn();
    const auto browsers = [&] { return view->findChildren<BrowserWorkspace*>().size(); };
    EXPECT_EQ(browsers(), 0) << "a start that never opens the browser builds none of it";

    click(QStringLiteral("Browser"));
    EXPECT_TRUE(shown(named("browserLayout")));
    EXPECT_EQ(browsers(), 1);
    click(QStringLiteral("Dashboard"));
    app->navigation().setBrowserSidePanelVisible(true);
    EXPECT_TRUE(shown(named("browserSidePanel")));
    EXPECT_EQ(browsers(), 2);

    // Coming back finds the same pages, with what they held.
    app->navigation().setBrowserSidePanelVisible(false);
    click(QStringLiteral("Browser"));
    click(QStringLiteral("Dashboard"));
    app->navigation().setBrowserSidePanelVisible(true);
    EXPECT_TRUE(shown(named("browserSidePanel")));
    EXPECT_EQ(browsers(), 2);
}

TEST_F(MainWindow, TheBrowserPanelStaysWholeInTheSmallestWindow) {
    view->resize(MainView::minimumWidth, MainView::minimumHeight);
    view->show();
    signIn();
    app->navigation().setBrowserSidePanelVisible(true);
    auto* panel = named("browserSidePanel");
    ASSERT_TRUE(panel);
    ASSERT_TRUE(nubo::test::waitFor([&] { return panel->width() == BrowserSection::panelWidth; }, 3000));
    // Laid out on the next turn; the page gives way, the panel ends inside the window.
    EXPECT_TRUE(nubo::test::waitFor([&] { return panel->mapTo(view.get(), QPoint(panel->width(), 0)).x() <= view->width(); }, 2000))
        << panel->mapTo(view.get(), QPoint(panel->width(), 0)).x();
}

// Beside the browser panel a small window folds the sidebar to its symbols so
// the page keeps a readable width; the user's own choice is left as it was.
TEST_F(MainWindow, TheBrowserPanelLeavesThePageReadableInTheSmallestWindow) {
    view->resize(MainView::minimumWidth, MainView::minimumHeight);
    view->show();
    signIn();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get(), nubo::test::scaledMs(5000)));
    app->navigation().setBrowserSidePanelVisible(true);
    auto* panel = named("browserSidePanel");
    ASSERT_TRUE(panel);
    EXPECT_TRUE(nubo::test::waitFor([&] {
        view->layout()->activate();
        return panel->width() == BrowserSection::panelWidth && regular()->width() >= 400;
    }, 3000)) << regular()->width();
    EXPECT_EQ(sidebar()->width(), SidebarModel::collapsedWidth);
    EXPECT_FALSE(app->navigation().sidebarCollapsed());

    view->resize(1600, 1000);
    EXPECT_TRUE(nubo::test::waitFor([&] { return sidebar()->width() == SidebarModel::expandedWidth; }, 3000));
    view->resize(MainView::minimumWidth, MainView::minimumHeight);
    app->navigation().setBrowserSidePanelVisible(false);
    EXPECT_TRUE(nubo::test::waitFor([&] { return sidebar()->width() == SidebarModel::expandedWidth; }, 3000));
}

// The sidebar stands still under the pointer: its width and every row's place
// follow the window and the panel setting, never the section shown (the
// browser layout has no panel beside it, yet the setting still folds the sidebar).
TEST_F(MainWindow, TheSidebarRowsKeepTheirPlaceInEverySection) {
    view->show();
    signIn();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get(), nubo::test::scaledMs(5000)));
    const auto places = [&] {
        QStringList rows{QStringLiteral("sidebar %1").arg(sidebar()->width())};
        for (const QString& section : SidebarModel::sections()) {
            QAbstractButton* row = sidebar()->rowButton(section);
            const QRect at(row->mapTo(view.get(), QPoint()), row->size());
            rows << QStringLiteral("%1 %2,%3 %4x%5").arg(section).arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height());
        }
        return rows;
    };
    for (const QSize size : {QSize(MainView::minimumWidth, MainView::minimumHeight), QSize(1280, 810), QSize(1400, 860)}) {
        view->resize(size);
        for (const bool panel : {false, true}) {
            app->navigation().setBrowserSidePanelVisible(panel);
            QStringList first;
            for (const QString& section : SidebarModel::sections()) {
                app->navigation().setSection(section);
                // The sidebar and the panel slide to their widths first.
                ASSERT_TRUE(nubo::test::waitFor([&] {
                    view->layout()->activate();
                    const int side = sidebar()->shownCollapsed() ? SidebarModel::collapsedWidth : SidebarModel::expandedWidth;
                    QWidget* sidePanel = named("browserSidePanel");
                    return sidebar()->width() == side && (!app->navigation().showsBrowserSidePanel() ||
                                                          (sidePanel && sidePanel->width() == BrowserSection::panelWidth));
                }, 3000));
                QCoreApplication::processEvents();
                const QStringList now = places();
                if (first.isEmpty()) first = now;
                EXPECT_EQ(now, first) << section.toStdString() << " at " << size.width() << "x" << size.height()
                                      << (panel ? " with the panel" : "") << ":\n  " << now.join(QStringLiteral("\n  ")).toStdString()
                                      << "\nwhere " << SidebarModel::sections().first().toStdString() << " has\n  "
                                      << first.join(QStringLiteral("\n  ")).toStdString();
            }
        }
    }
}

namespace {

// The lowest point of what `page` shows, in `content`'s coordinates: views
// scrolled inside the page count by their own frame only.
int lowestShownIn(QWidget* page, QWidget* content) {
    int lowest = 0;
    for (QWidget* widget : page->findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->isWindow()) continue;
        bool nested = false;
        for (QWidget* at = widget->parentWidget(); at && at != page && !nested; at = at->parentWidget())
            nested = qobject_cast<QAbstractScrollArea*>(at) != nullptr;
        if (!nested) lowest = std::max(lowest, widget->mapTo(content, QPoint(0, widget->height())).y());
    }
    return lowest;
}

}  // namespace

// A scrolling page ends where what it shows ends (and its padding and the room
// under the floating buttons): no page scrolls on into an empty stretch, at
// any window size.
TEST_F(MainWindow, ScrollingPagesEndWhereTheirContentEnds) {
    view->show();
    signIn();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get(), nubo::test::scaledMs(5000)));
    const auto check = [&](const QString& section, QSize size) {
        view->resize(size);
        app->navigation().setSection(section);
        QCoreApplication::processEvents();
        auto* scroll = view->findChild<QScrollArea*>(QStringLiteral("pageScroll"));
        if (!scroll || !scroll->isVisible()) return;
        view->layout()->activate();
        QCoreApplication::processEvents();
        QWidget* content = scroll->widget();
        // A page's own margin under its last part is part of what it shows.
        QWidget* page = regular()->page();
        const int margin = page->layout() ? page->layout()->contentsMargins().bottom() : 0;
        const int end = lowestShownIn(page, content) + margin + RegularWorkspace::pagePadding +
                        content->contentsMargins().bottom();
        EXPECT_EQ(content->height(), std::max(end, scroll->viewport()->height()))
            << section.toStdString() << " at " << size.width() << "x" << size.height();
    };
    for (const QSize size : {QSize(1400, 860), QSize(MainView::minimumWidth, MainView::minimumHeight)})
        check(QStringLiteral("Dashboard"), size);
    for (const QString& section : SidebarModel::sections()) check(section, QSize(1400, 860));
}

// The top bar's lines are whole or not shown, at every width of every
// section, beside the browser panel or not: never cut, never elided. The hint
// shows only beside both of them.
TEST_F(MainWindow, TheTopBarShowsItsTitleAndSloganWholeOrNotAtAll) {
    view->resize(MainView::minimumWidth, MainView::minimumHeight);
    view->show();
    signIn();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get(), nubo::test::scaledMs(5000)));
    auto* title = view->findChild<QLabel*>(QStringLiteral("topBarTitle"));
    auto* slogan = view->findChild<QLabel*>(QStringLiteral("topBarSlogan"));
    QWidget* hint = named("topBarHint");
    ASSERT_TRUE(title && slogan && hint);
    const QString titleText = title->text(), sloganText = slogan->text();
    // Whole: all of its words, in the room the layout gave it.
    const auto whole = [](QLabel* label, const QString& text) {
        return label->text() == text && label->fontMetrics().horizontalAdvance(text) <= label->contentsRect().width();
    };
    QList<int> widths{MainView::minimumWidth + 1, 1599};
    for (int width = MainView::minimumWidth; width <= 1600; width += 20) widths << width;
    int withSlogan = 0, withoutSlogan = 0;
    for (const bool panel : {false, true}) {
        app->navigation().setBrowserSidePanelVisible(panel);
        for (const QString& section : SidebarModel::sections()) {
            // The browser has a bar of its own, without the brand.
            if (section == SidebarModel::browserSection) continue;
            app->navigation().setSection(section);
            for (const int width : widths) {
                view->resize(width, MainView::minimumHeight);
                // The sidebar and the panel slide to their widths first.
                ASSERT_TRUE(nubo::test::waitFor([&] {
                    view->layout()->activate();
                    const int side = sidebar()->shownCollapsed() ? SidebarModel::collapsedWidth : SidebarModel::expandedWidth;
                    QWidget* sidePanel = named("browserSidePanel");
                    return sidebar()->width() == side &&
                           (!panel || (sidePanel && sidePanel->width() == BrowserSection::panelWidth));
                }, 3000));
                // Then the bar's own layout places what its fit chose to show.
                nubo::test::waitFor([&] {
                    return (title->isHidden() || whole(title, titleText)) && (slogan->isHidden() || whole(slogan, sloganText));
                }, 1000);
                const std::string at = section.toStdString() + " at " + std::to_string(width) +
                                       (panel ? " beside the panel" : "");
                // Beside the panel the title too may have to go, whole.
                if (!panel) EXPECT_TRUE(title->isVisible()) << at;
                if (title->isVisible()) EXPECT_TRUE(whole(title, titleText)) << at;
                if (slogan->isVisible()) EXPECT_TRUE(whole(slogan, sloganText)) << at;
                if (hint->isVisible()) EXPECT_TRUE(slogan->isVisible()) << at;
                ++(slogan->isVisible() ? withSlogan : withoutSlogan);
            }
        }
    }
    EXPECT_GT(withSlogan, 0);
    EXPECT_GT(withoutSlogan, 0);
}

// The smallest window with the browser panel open: the top bar shows the
// section's name and its button whole, and the Dashboard's cards fit the
// narrower page instead of running under the panel.
TEST_F(MainWindow, TheSmallestWindowBesideTheBrowserPanelCutsNothing) {
    view->resize(MainView::minimumWidth, MainView::minimumHeight);
    view->show();
    signIn();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get(), nubo::test::scaledMs(5000)));
    app->navigation().setBrowserSidePanelVisible(true);
    auto* panel = named("browserSidePanel");
    ASSERT_TRUE(panel);
    ASSERT_TRUE(nubo::test::waitFor([&] {
        view->layout()->activate();
        return panel->width() == BrowserSection::panelWidth;
    }, 3000));
    // The sidebar folds beside the panel in a slide of its own: the page is measured once it ends.
    ASSERT_TRUE(nubo::test::waitFor([&] { return !test::animating(view.get()); })) << "a slide never ended";
    QCoreApplication::processEvents();

    QWidget* bar = named("workspaceTopBar");
    auto* section = static_cast<QLabel*>(named("topBarSection"));
    auto* button = static_cast<QPushButton*>(named("browserPanelButton"));
    ASSERT_TRUE(bar && section && button);
    EXPECT_EQ(section->text(), QStringLiteral("Dashboard"));
    // The bar fits its parts once the panel's last step has been laid out.
    EXPECT_TRUE(nubo::test::waitFor([&] {
        view->layout()->activate();
        return section->width() >= section->sizeHint().width();
    }, 3000)) << section->width() << " < " << section->sizeHint().width();
    EXPECT_FALSE(test::cutsItsText(button)) << button->width() << " < " << test::widthForText(button);
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Hide browser"));
    if (button->text().isEmpty()) EXPECT_EQ(button->toolTip(), QStringLiteral("Hide browser"));
    else EXPECT_EQ(button->text(), QStringLiteral("Hide browser"));
    QList<QRect> parts;
    for (QWidget* part : bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!part->isVisible()) continue;
        EXPECT_TRUE(bar->rect().contains(part->geometry())) << part->objectName().toStdString();
        for (const QRect& other : parts) EXPECT_FALSE(other.intersects(part->geometry())) << part->objectName().toStdString();
        parts << part->geometry();
    }

    auto* scroll = view->findChild<QScrollArea*>(QStringLiteral("pageScroll"));
    ASSERT_TRUE(scroll);
    const int seenRight = scroll->viewport()->mapTo(view.get(), QPoint(scroll->viewport()->width(), 0)).x();
    // The room beside the floating buttons is placed at the turn after a resize: once it has been.
    EXPECT_TRUE(nubo::test::waitFor([&] {
        view->layout()->activate();
        return scroll->widget()->width() <= scroll->viewport()->width();
    }, 3000)) << scroll->widget()->width() << " > " << scroll->viewport()->width();
    auto* dashboard = page<ZindlePerformanceDashboard>();
    ASSERT_TRUE(dashboard);
    for (QWidget* card : dashboard->findChildren<QWidget*>()) {
        if (!card->isVisible() || (card->objectName() != u"metricCard" && card->objectName() != u"quickAction")) continue;
        EXPECT_LE(card->mapTo(view.get(), QPoint(card->width(), 0)).x(), seenRight) << card->accessibleName().toStdString();
    }
}

// The notice floats over the page: showing it moves nothing, it sits 18 points
// above the window's foot centred over the content, and the page beside it
// still takes clicks.
TEST_F(MainWindow, NoticeFloatsOverThePageAndLeavesItsClicksAlone) {
    view->resize(MainView::minimumWidth, MainView::minimumHeight);
    view->show();
    signIn();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get(), nubo::test::scaledMs(5000)));
    auto* notice = view->findChild<QLabel*>(QStringLiteral("notice"));
    QWidget* content = named("workspaceLayouts");
    ASSERT_TRUE(notice && content);
    EXPECT_FALSE(shown(notice));
    const auto geometries = [&] {
        view->layout()->activate();
        QList<QRect> all;
        for (QWidget* widget : view->findChildren<QWidget*>())
            if (widget != notice && widget->isVisible()) all << QRect(widget->mapTo(view.get(), QPoint()), widget->size());
        return all;
    };
    const QList<QRect> before = geometries();
    const QRect area(content->mapTo(view.get(), QPoint()), content->size());

    const QString sentence = QStringLiteral("Imported 12 shortcuts; 3 rows without a code were skipped.");
    app->state().setNotice(sentence);
    ASSERT_TRUE(shown(notice));
    EXPECT_EQ(geometries(), before) << "the notice takes no room from the layout";
    EXPECT_EQ(notice->geometry().bottom() + 1, view->height() - 18);
    EXPECT_NEAR(notice->geometry().center().x(), area.center().x(), 1);
    const int line = notice->fontMetrics().lineSpacing();
    EXPECT_LT(notice->contentsRect().height(), 2 * line) << "a sentence that fits stays on one line";
    EXPECT_GE(notice->contentsRect().width(), notice->fontMetrics().horizontalAdvance(sentence));
    EXPECT_TRUE(notice->toolTip().isEmpty());

    // A long report wraps to as many lines as it takes within the content: it is read whole.
    const QString report = QStringLiteral("a long report ").repeated(40).trimmed();
    app->state().setNotice(report);
    EXPECT_EQ(geometries(), before);
    EXPECT_TRUE(area.contains(notice->geometry())) << notice->geometry().x() << " " << notice->width();
    EXPECT_TRUE(showsWhole(notice));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(notice)->text(QAccessible::Name), report);
    EXPECT_EQ(notice->geometry().bottom() + 1, view->height() - 18);

    app->state().setNotice(sentence);
    {
        // A button of the page right beside the capsule, at its height.
        QPushButton beside(QStringLiteral("Resize & replace source"), regular()->page());
        beside.adjustSize();
        const QPoint at(notice->geometry().left() - beside.width() - 4, notice->geometry().center().y() - beside.height() / 2);
        beside.move(regular()->page()->mapFrom(view.get(), at));
        beside.show();
        QSignalSpy clicked(&beside, &QPushButton::clicked);
        const QPoint target = beside.mapTo(view.get(), beside.rect().center());
        ASSERT_FALSE(notice->geometry().contains(target));
        // The click goes where the window's own hit test sends it.
        QWidget* hit = view->childAt(target);
        ASSERT_TRUE(hit);
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(view.get(), target));
        EXPECT_EQ(clicked.count(), 1) << "a click beside the capsule reaches the page, not "
                                      << hit->metaObject()->className();
        EXPECT_EQ(view->childAt(notice->geometry().center()), notice);
    }

    app->state().setNotice(QString());
    EXPECT_FALSE(shown(notice));
    EXPECT_EQ(geometries(), before);
}

// Beside the browser panel in the smallest window the page's column is
// narrow: a notice widens to it and wraps, read whole, within the column and
// the band at the window's foot that a status brought into view keeps clear of.
TEST_F(MainWindow, ANoticeIsReadWholeInTheNarrowestColumn) {
    view->resize(MainView::minimumWidth, MainView::minimumHeight);
    view->show();
    signIn();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get(), nubo::test::scaledMs(5000)));
    app->navigation().setBrowserSidePanelVisible(true);
    ASSERT_TRUE(nubo::test::waitFor([&] { return !test::animating(view.get()); }));
    auto* notice = view->findChild<QLabel*>(QStringLiteral("notice"));
    QWidget* content = named("workspaceLayouts");
    ASSERT_TRUE(notice && content);
    const QRect area(content->mapTo(view.get(), QPoint()), content->size());
    for (const QString& text :
         {QStringLiteral("Could not import shortcut package: This file is not a valid Nubo shortcut package."),
          QStringLiteral("Saved to /home/alice/Desktop/resized-portraits-of-the-whole-team-2024-05-01-final.png")}) {
        app->state().setNotice(text);
        ASSERT_TRUE(shown(notice));
        EXPECT_TRUE(showsWhole(notice)) << notice->width() << " px wide in a column of " << area.width() << ": "
                                        << text.toStdString();
        EXPECT_TRUE(area.contains(notice->geometry())) << text.toStdString();
        EXPECT_NEAR(notice->geometry().center().x(), area.center().x(), 1);
        EXPECT_GE(notice->geometry().top(), view->height() - footRoom::floatingButtonsHeight) << text.toStdString();
    }
}

// The notice is a notification to assistive technology, which speaks it when
// it shows, and reads by what it says rather than by a fixed word.
TEST_F(MainWindow, NoticeIsANotificationReadByItsText) {
    signIn();
    auto* notice = view->findChild<QLabel*>(QStringLiteral("notice"));
    ASSERT_NE(notice, nullptr);
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(notice);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->role(), QAccessible::Notification);
    for (const QString& text : {QStringLiteral("Saved 3 shortcuts"), QStringLiteral("Copied")}) {
        app->state().setNotice(text);
        EXPECT_EQ(read->text(QAccessible::Name), text);
    }
}

// A notice reports what the user just did and goes once they move to another
// page or change the selection; one set together with the move stays.
TEST_F(MainWindow, NoticeGoesWhenThePageOrTheSelectionChanges) {
    signIn();
    TriggerContext& state = app->state();
    const auto nextTurn = [] { QCoreApplication::processEvents(); };

    state.setNotice(QStringLiteral("Saved"));
    nextTurn();
    app->navigation().setSection(QStringLiteral("Settings"));
    EXPECT_EQ(state.notice(), QString());

    // An action that reports first and switches after (or the other way round).
    state.setNotice(QStringLiteral("Opened Docs in Nubo Browser"));
    app->navigation().setSection(SidebarModel::browserSection);
    EXPECT_EQ(state.notice(), QStringLiteral("Opened Docs in Nubo Browser"));
    nextTurn();
    app->navigation().setSection(QStringLiteral("My shortcuts"));
    EXPECT_EQ(state.notice(), QString());

    state.setNotice(QStringLiteral("Copied"));
    nextTurn();
    app->selection().toggleMode();
    EXPECT_EQ(state.notice(), QString());

    // A studio tool is a page of its own: what one said goes with it.
    app->navigation().setSection(QStringLiteral("Nubo Studio"));
    QCoreApplication::processEvents();
    auto* studio = view->findChild<StudioWorkspace*>();
    ASSERT_NE(studio, nullptr);
    state.setNotice(QStringLiteral("Updated \\pic with resized media."));
    nextTurn();
    for (QAbstractButton* tool : studio->toolButtons()->buttons())
        if (tool->text() == studio_tools::cutter) tool->click();
    EXPECT_EQ(studio->selected(), studio_tools::cutter);
    EXPECT_EQ(state.notice(), QString());

    // A state that lasts is not a report: it stays until replaced.
    state.setNotice(AppContext::loadingNotice);
    nextTurn();
    app->navigation().setSection(QStringLiteral("Dashboard"));
    EXPECT_EQ(state.notice(), AppContext::loadingNotice);
}

TEST_F(MainWindow, CropRequestsHideThePickerAndStartOneCaptureWhileSignedIn) {
    RecordingPicker picker;
    app->state().floatingPanel = &picker;
    ScreenCrop& crop = app->actions().screenCrop();
    QPixmap screen(40, 30);
    screen.fill(Qt::darkCyan);
    crop.setGrabber([&] { return ScreenCrop::Shot{screen, QRect(0, 0, 40, 30)}; });
    QSignalSpy overlays(&crop, &ScreenCrop::overlayShown);

    NotificationCenter::shared().post(notifications::wexaCaptureRequested);
    QCoreApplication::processEvents();
    EXPECT_FALSE(crop.captureInProgress()) << "no workspace is on screen while signed out";

    signIn();
    NotificationCenter::shared().post(notifications::wexaCaptureRequested);
    EXPECT_TRUE(nubo::test::waitFor([&] { return crop.captureInProgress(); }, 2000));
    EXPECT_TRUE(picker.calls.contains(QStringLiteral("hide")));
    EXPECT_TRUE(nubo::test::waitFor([&] { return overlays.count() == 1; }, 5000));
    NotificationCenter::shared().post(notifications::wexaCaptureRequested);
    QTest::qWait(ScreenCrop::grabDelayMs * 2);
    EXPECT_EQ(overlays.count(), 1) << "one crop at a time";
    delete crop.overlay();   // closed while the user selects: another crop may start
    EXPECT_FALSE(crop.captureInProgress());
    app->state().floatingPanel = nullptr;
}

TEST_F(MainWindow, ThemeFollowsTheStoredSetting) {
    defaults.setString(QStringLiteral("nuboTheme"), QStringLiteral("Dark"));
    // Windows of their own (sheets, the picker) take the theme too.
    EXPECT_TRUE(Theme::current().isDark());
    EXPECT_TRUE(nubo::test::waitFor([&] { return view->palette().color(QPalette::Window).lightness() < 128; }, 2000));
    defaults.setString(QStringLiteral("nuboTheme"), QStringLiteral("Light"));
    EXPECT_FALSE(Theme::current().isDark());
    EXPECT_TRUE(nubo::test::waitFor([&] { return view->palette().color(QPalette::Window).lightness() > 128; }, 2000));

    const std::pair<const char*, Appearance> cases[] = {
        {"Light", Appearance::Light}, {"Dark", Appearance::Dark}, {"System", Appearance::System},
        {"dark", Appearance::System}, {"", Appearance::System},
    };
    for (const auto& [theme, appearance] : cases)
        EXPECT_EQ(appearanceForTheme(QString::fromUtf8(theme)), appearance) << theme;
}

TEST(SidebarSymbols, EverySectionAndToggleDrawsAGlyph) {
    QStringList names = SidebarModel::sections();
    for (QString& name : names) name = SidebarModel::icon(name);
    names << QStringLiteral("lock.shield") << QStringLiteral("sidebar.left") << QStringLiteral("sidebar.leading")
          << QStringLiteral("sidebar.right");
    for (const QString& name : names) EXPECT_FALSE(symbolGlyph(name).isEmpty()) << name.toStdString();
}

TEST(SectionHeroes, TheSharedHeadersReadAsWritten) {
    const std::pair<const char*, const char*> subtitles[] = {
        {"My shortcuts", "Type a shortcut or search your saved phrases."},
        {"Shortcut ideas", "Ready-to-use starting points you can personalize."},
        {"Settings", "Personalize your private shortcut workspace."},
        {"Nubo Studio", "Create and refine images, video, and files."},
    };
    for (const auto& [name, subtitle] : subtitles) {
        const Section* section = SectionRegistry::shared().find(QString::fromUtf8(name));
        ASSERT_NE(section, nullptr) << name;
        ASSERT_TRUE(section->info().hero) << name;
        EXPECT_EQ(section->info().hero->subtitle, QString::fromUtf8(subtitle)) << name;
    }
}

TEST_F(MainWindow, EverySectionOfTheRegistryShowsItsPageUnderItsHero) {
    signIn();
    for (const auto& section : SectionRegistry::shared().sections()) {
        const SectionInfo info = section->info();
        const std::string name = info.name.toStdString();
        click(info.name);
        if (info.name == SidebarModel::browserSection) {
            EXPECT_TRUE(shown(named("browserLayout")));
            continue;
        }
        QWidget* shownPage = regular()->page();
        ASSERT_NE(shownPage, nullptr) << name;
        EXPECT_EQ(regular()->pageScrolls(), info.scrolls) << name;
        // A page that may open with the keyboard permission card holds it above its own.
        if (SectionRegistry::permissionCardSections().contains(info.name)) {
            ASSERT_EQ(shownPage->objectName(), "permissionCardColumn") << name;
            shownPage = shownPage->layout()->itemAt(1)->widget();
        }
        auto* withHero = qobject_cast<SectionPage*>(shownPage);
        ASSERT_EQ(withHero != nullptr, info.hero.has_value()) << name;
        if (withHero) {
            EXPECT_EQ(withHero->findChild<ElidedLabel*>(QStringLiteral("heroTitle"))->fullText(), info.hero->title)
                << name;
            EXPECT_NE(withHero->body(), nullptr) << name;
        }
    }
}

TEST_F(MainWindow, PermissionCardLeadsTheShortcutPagesWhileKeyboardAccessIsMissing) {
    signIn();
    const auto card = [this] { return view->findChild<KeyboardPermissionCard*>(); };
    click(QStringLiteral("My shortcuts"));
    ASSERT_NE(card(), nullptr);
    EXPECT_TRUE(shown(card()));
    EXPECT_EQ(regular()->page()->layout()->itemAt(0)->widget(), card()) << "the card is the first block";
    QStringList texts;
    for (QLabel* label : card()->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(KeyboardPermissionCard::title));
    EXPECT_TRUE(texts.contains(KeyboardPermissionCard::explanation));

    auto* button = card()->findChild<QPushButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Set up permissions");
    for (QDialog* dialog : view->findChildren<KeyboardPermissionSetupView*>()) delete dialog;
    button->click();
    EXPECT_NE(view->findChild<KeyboardPermissionSetupView*>(), nullptr) << "the button opens the permission sheet";

    // Access arrives: the card goes at the next check, and comes back when it is lost.
    auto& tap = static_cast<FakeKeyTap&>(*platform.keyTap);
    tap.ready = KeyboardReadiness{true, true, true};
    tap.install();
    app->keyboardAccess().refreshAccess();
    EXPECT_FALSE(shown(card()));
    tap.ready = KeyboardReadiness{};
    EXPECT_TRUE(nubo::test::waitFor([&] { return shown(card()); }, 3 * KeyboardAccess::refreshIntervalMs));

    click(QStringLiteral("Dashboard"));
    EXPECT_EQ(card(), nullptr) << "the Dashboard has no card";
}

TEST_F(MainWindow, SignOutForgetsTheAccountAndTheNextOneSeesNothingOfIt) {
    auto* registration = view->findChild<WexaRegistrationView*>();
    const QList<QLineEdit*> fields = registration->findChildren<QLineEdit*>();
    ASSERT_FALSE(fields.isEmpty());
    for (QLineEdit* field : fields) field->setText(QStringLiteral("typed by alice"));
    signIn();

    Clip secret;
    secret.key = QStringLiteral("/alicesecret");
    secret.text = QStringLiteral("only for alice");
    app->db().setClips(app->db().clips() + QList<Clip>{secret});
    ASSERT_EQ(app->db().clips().last().key, secret.key);
    const QString aliceFolder = app->db().dir();
    app->editor().editShortcut(secret);
    ASSERT_TRUE(app->editor().editor());
    app->state().setNotice(QStringLiteral("Shortcut saved"));

    app->account().signOut();
    for (QLineEdit* field : fields) EXPECT_TRUE(field->text().isEmpty()) << field->accessibleName().toStdString();
    EXPECT_FALSE(app->editor().editor());
    EXPECT_FALSE(app->editor().chosen().has_value());
    EXPECT_TRUE(nubo::test::waitFor([&] {
        for (QDialog* dialog : view->findChildren<QDialog*>())
            if (dialog->isVisible()) return false;
        return true;
    }, 2000));
    EXPECT_TRUE(app->state().notice().isEmpty());
    EXPECT_TRUE(app->db().clips().isEmpty());

    // A change while nobody is signed in writes nowhere.
    app->db().setClips({secret});
    signIn("bob");
    app->db().flush();
    EXPECT_NE(app->db().dir(), aliceFolder);
    for (const Clip& clip : app->db().clips()) EXPECT_NE(clip.key, secret.key);
    QFile bobsFile(QDir(app->db().dir()).filePath(DB::clipsFile));
    ASSERT_TRUE(bobsFile.open(QIODevice::ReadOnly));
    EXPECT_FALSE(bobsFile.readAll().contains("alicesecret"));
}

// Pasted files still being copied when the account signs out are stopped and
// named on the sign-in screen after "Signed out."; no sheet opens on them.
TEST_F(MainWindow, ASignOutNamesThePastedFilesItStoppedCopying) {
    signIn();
    QTemporaryDir source;
    QFile movie(source.filePath("clip.mov"));
    ASSERT_TRUE(movie.open(QIODevice::WriteOnly) && movie.write("movie") == 5);
    movie.close();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(movie.fileName())});
    {
        const nubo::test::HeldPool held;   // the copy waits, as a large one takes a while
        ASSERT_TRUE(app->editor().addClipboardShortcut(data));
        app->account().signOut();
    }
    auto* message = view->findChild<WexaRegistrationView*>()->findChild<QLabel*>(QStringLiteral("messageLabel"));
    EXPECT_EQ(message->text().toStdString(),
              ("Signed out. " + ShortcutEditorHost::clipboardCopySignedOutNotice).toStdString());
    EXPECT_FALSE(app->editor().copyingClipboardFiles());
    workerPool()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(app->editor().editor());
}

// A crop belongs to the account that made it. The next account's studio
// opens without it; a crop still selecting at the sign-out is cancelled, and
// one still saving lands in its own profile and opens nothing.
TEST_F(MainWindow, ACropIsNotHandedToTheNextAccount) {
    ScreenCrop& crop = app->actions().screenCrop();
    QPixmap screen(40, 30);
    screen.fill(Qt::darkCyan);
    crop.setGrabber([&] { return ScreenCrop::Shot{screen, QRect(0, 0, 40, 30)}; });
    const auto startCrop = [&]() -> CropOverlay* {
        app->actions().captureScreen();
        return nubo::test::waitFor([&] { return crop.overlay() != nullptr; }) ? crop.overlay() : nullptr;
    };
    const auto drag = [](CropOverlay* overlay) {
        QTest::mousePress(overlay, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(overlay, Qt::LeftButton, {}, QPoint(30, 20));
    };
    const auto crops = [](const QString& folder) {
        return QDir(folder).entryList({QStringLiteral("Nubo-crop-*.png")}, QDir::Files);
    };
    // Signing out is done from Settings.
    const auto signOut = [this] {
        app->navigation().setSection(QStringLiteral("Settings"));
        app->account().signOut();
    };

    signIn();
    QSignalSpy finished(&crop, &ScreenCrop::captureFinished);
    CropOverlay* overlay = startCrop();
    ASSERT_TRUE(overlay);
    drag(overlay);
    ASSERT_TRUE(finished.wait(nubo::test::scaledMs(5000)));
    ASSERT_EQ(app->navigation().section(), ScreenCrop::studioSection);
    ASSERT_EQ(crops(app->state().attachmentFolder()).size(), 1);

    signOut();
    signIn("bob");
    EXPECT_TRUE(crop.studioCapturePath().isEmpty()) << crop.studioCapturePath().toStdString();
    app->navigation().setSection(ScreenCrop::studioSection);
    QCoreApplication::processEvents();
    auto* studio = page<StudioWorkspace>();
    ASSERT_TRUE(studio);
    EXPECT_EQ(studio->selected().toStdString(), studio_tools::imageStudio.toStdString());
    studio->select(studio_tools::resizer);
    auto* resizer = studio->findChild<MediaResizerPage*>();
    ASSERT_TRUE(resizer);
    QCoreApplication::processEvents();
    EXPECT_TRUE(resizer->model().loadedClips().isEmpty());
    EXPECT_EQ(resizer->model().message(), QString());

    // Selecting at the sign-out.
    QPointer<CropOverlay> selecting = startCrop();
    ASSERT_TRUE(selecting);
    signOut();
    EXPECT_FALSE(selecting) << "the overlay stayed over the sign-in screen";
    EXPECT_FALSE(crop.captureInProgress());

    // Saving at the sign-out: the picture is written off the window's thread.
    signIn("carol");
    const QString carolsFolder = app->state().attachmentFolder();
    overlay = startCrop();
    ASSERT_TRUE(overlay);
    drag(overlay);
    signOut();
    ASSERT_TRUE(nubo::test::waitFor([&] { return crops(carolsFolder).size() == 1; }));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 1) << "the save of an account that left was answered";
    EXPECT_TRUE(crop.studioCapturePath().isEmpty()) << crop.studioCapturePath().toStdString();
    EXPECT_EQ(app->navigation().section(), QStringLiteral("Settings"));
}

// What one account filtered its lists on is not what the next one's pages start with.
TEST_F(MainWindow, TheNextAccountStartsWithNoneOfTheFiltersOfTheLast) {
    NuboPickerPanel picker(defaults, app->session());
    app->setPicker(&picker);
    ShortcutListModel& list = app->shortcutList();
    PickerSearch& search = picker.search();
    struct Case {
        const char* what;
        std::function<void()> choose;
        std::function<bool()> forgotten;
    };
    const QString team = QStringLiteral("Team notes");
    const Case cases[] = {
        {"the collections page's collection", [&] { list.setCollectionFilter(team); },
         [&] { return list.collectionFilter() == ShortcutListModel::allCollections; }},
        // The category first: choosing one drops a collection outside it.
        {"My shortcuts' category", [&] { list.chooseCategory(QStringLiteral("Work")); },
         [&] { return list.shortcutsCategoryFilter() == ShortcutListModel::allCategories; }},
        {"My shortcuts' collection", [&] { list.chooseCollection(team); },
         [&] { return list.shortcutCollectionFilter() == ShortcutListModel::allCollections; }},
        {"My shortcuts' hidden collections shown", [&] { list.setShowHiddenInShortcuts(true); },
         [&] { return !list.showHiddenInShortcuts(); }},
        {"the picker's category", [&] { search.setCategory(QStringLiteral("Work")); },
         [&] { return search.category() == PickerSearch::allCategories; }},
        {"the picker's hidden collections only", [&] { search.setShowHiddenOnly(true); },
         [&] { return !search.showHiddenOnly(); }},
    };
    signIn();
    app->db().setCollections(app->db().collections() + QStringList{team});
    for (const Case& c : cases) c.choose();
    for (const Case& c : cases) ASSERT_FALSE(c.forgotten()) << c.what;
    app->account().signOut();
    signIn("bob");
    // Bob has a collection of the same name: a name is no reason to keep alice's choice.
    app->db().setCollections(app->db().collections() + QStringList{team});
    for (const Case& c : cases) EXPECT_TRUE(c.forgotten()) << c.what;
    app->setPicker(nullptr);
}

// Every sign-out shows the sign-in screen as new: creating an account, every
// field empty, whatever mode the last sign-in used; the store's message shows.
TEST_F(MainWindow, EverySignOutShowsTheSignInScreenAfresh) {
    signIn();
    auto* registration = view->findChild<WexaRegistrationView*>();
    const auto part = [&](const char* name) { return registration->findChild<QWidget*>(QString::fromLatin1(name)); };
    for (int round = 1; round <= 3; ++round) {
        app->account().signOut();
        ASSERT_TRUE(registration->isVisibleTo(view.get())) << round;
        EXPECT_EQ(static_cast<QLabel*>(part("titleLabel"))->text().toStdString(), "Create your account") << round;
        EXPECT_TRUE(part("confirmPasswordField")->isVisibleTo(view.get())) << round;
        EXPECT_TRUE(static_cast<QAbstractButton*>(part("createModeButton"))->isChecked()) << round;
        for (QLineEdit* field : registration->findChildren<QLineEdit*>())
            EXPECT_TRUE(field->text().isEmpty()) << round << " " << field->accessibleName().toStdString();
        EXPECT_EQ(static_cast<QLabel*>(part("messageLabel"))->text().toStdString(), "Signed out.") << round;

        // Signs in again in the other mode, leaving it chosen and the fields filled.
        QTest::mouseClick(static_cast<QAbstractButton*>(part("signInModeButton")), Qt::LeftButton);
        static_cast<QLineEdit*>(part("usernameField"))->setText(QStringLiteral("alice"));
        static_cast<QLineEdit*>(part("passwordField"))->setText(QStringLiteral("password1"));
        static_cast<QLineEdit*>(part("confirmPasswordField"))->setText(QStringLiteral("left over"));
        QTest::mouseClick(static_cast<QAbstractButton*>(part("primaryButton")), Qt::LeftButton);
        ASSERT_TRUE(nubo::test::waitFor([this] { return app->account().isAuthenticated(); })) << round;
        waitUntilLoaded();
    }
}

// A sign-out during a resize batch stops it and names it on the sign-in
// screen, after "Signed out."; the batch ends once its worker has.
TEST_F(MainWindow, ASignOutNamesTheResizeBatchItStopped) {
    signIn();
    QTemporaryDir dir;
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(dir.filePath("shot.png")));
    app->navigation().setSection(QStringLiteral("Nubo Studio"));
    QCoreApplication::processEvents();
    auto* studio = view->findChild<StudioWorkspace*>();
    ASSERT_TRUE(studio);
    studio->select(studio_tools::resizer);
    auto* page = view->findChild<MediaResizerPage*>();
    ASSERT_TRUE(page);
    page->model().loadLocalCapture(dir.filePath("shot.png"));
    ASSERT_EQ(page->model().allPaths().size(), 1);
    {
        const nubo::test::HeldPool held;   // the batch waits for a thread
        page->model().resizeSelected();
        ASSERT_TRUE(page->model().busy());
        app->account().signOut();
    }
    auto* registration = view->findChild<WexaRegistrationView*>();
    auto* message = registration->findChild<QLabel*>(QStringLiteral("messageLabel"));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text(), QStringLiteral("Signed out. The Media Resizer's batch of 1 image was not saved."));
    EXPECT_TRUE(nubo::test::waitFor([&] { return app->work().children().isEmpty(); }));
}

// At the window's minimum size every page fits its width: no control lies past
// the workspace's right edge, the search keeps a usable width, and the
// sidebar's brand block and footer keep their full height.
TEST_F(MainWindow, EveryPageFitsTheMinimumWindow) {
    signIn();
    view->resize(MainView::minimumWidth, MainView::minimumHeight);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get(), nubo::test::scaledMs(5000)));
    for (const QString& section : SidebarModel::sections()) {
        if (section == SidebarModel::browserSection) continue;
        app->navigation().setSection(section);
        // A page may build its parts at the next turns (the AppBuilder its app's tabs).
        for (int turn = 0; turn < 4; ++turn) QCoreApplication::processEvents();
        view->layout()->activate();
        QWidget* workspace = regular();
        const int right = workspace->mapTo(view.get(), QPoint(workspace->width(), 0)).x();
        QWidget* page = regular()->page();
        for (QWidget* control : page->findChildren<QWidget*>()) {
            if (!control->isVisibleTo(view.get())) continue;
            if (!qobject_cast<QAbstractButton*>(control) && !qobject_cast<QLineEdit*>(control)) continue;
            // What shows of it: a strip of the page that scrolls sideways (the app tabs) hides the rest.
            QRect shown(control->mapTo(page, QPoint()), control->size());
            for (QWidget* at = control->parentWidget(); at && at != page; at = at->parentWidget())
                if (auto* strip = qobject_cast<QAbstractScrollArea*>(at))
                    shown &= QRect(strip->viewport()->mapTo(page, QPoint()), strip->viewport()->size());
            if (shown.isEmpty()) continue;
            const int controlRight = page->mapTo(view.get(), shown.topRight()).x() + 1;
            EXPECT_LE(controlRight, right) << section.toStdString() << ": "
                                           << control->accessibleName().toStdString();
        }
    }
    app->navigation().setSection(QStringLiteral("My shortcuts"));
    QCoreApplication::processEvents();
    auto* search = view->findChild<QLineEdit*>();
    for (QLineEdit* field : view->findChildren<QLineEdit*>())
        if (field->accessibleName() == QStringLiteral("Search your shortcuts")) search = field;
    EXPECT_GE(search->width(), 200);
    for (QLabel* label : sidebar()->findChildren<QLabel*>())
        if (label->isVisibleTo(view.get()))
            EXPECT_GE(label->height(), label->minimumSizeHint().height()) << label->text().toStdString();
}

namespace {

// Counts the events of one type that reach `watched` while it lives.
class EventCounter : public QObject {
public:
    EventCounter(QObject* watched, QEvent::Type type, int& count) : m_type(type), m_count(count) {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == m_type) ++m_count;
        return false;
    }

private:
    QEvent::Type m_type;
    int& m_count;
};

}  // namespace

// In the smallest window a collection's last row scrolls clear of the floating
// "+" and voice buttons in the window's lower trailing corner, whether the rows
// overflow the list or only reach down behind the buttons, and the list then
// settles (its scroll bar does not come and go).
TEST_F(MainWindow, TheLastCollectionRowScrollsAboveTheFloatingButtons) {
    signIn();
    view->resize(MainView::minimumWidth, MainView::minimumHeight);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get(), nubo::test::scaledMs(5000)));
    app->navigation().setSection(QStringLiteral("Collections"));
    QCoreApplication::processEvents();
    auto* page = view->findChild<CollectionLibraryPage*>();
    ASSERT_TRUE(page);
    auto* rows = view->findChild<QListView*>(QStringLiteral("collectionRows"));
    ASSERT_TRUE(rows);
    app->db().setCollections(app->db().collections() + QStringList{QStringLiteral("Team notes")});
    const QList<Clip> starters = app->db().clips();

    struct Case { QSize size; int count; };
    // A few rows, as many as fill the list, and many more, in the smallest and a larger window.
    for (const auto [size, count] : {Case{QSize(MainView::minimumWidth, MainView::minimumHeight), 3},
                                     Case{QSize(MainView::minimumWidth, MainView::minimumHeight), 30},
                                     Case{QSize(1280, 810), 8}, Case{QSize(1280, 810), 12}, Case{QSize(1280, 810), 30}}) {
        view->resize(size);
        QList<Clip> clips = starters;
        for (int i = 0; i < count; ++i)
            clips << Clip{.key = QStringLiteral("/note%1").arg(i), .name = QStringLiteral("Note %1").arg(i),
                          .text = QStringLiteral("Text"), .group = QStringLiteral("Team notes")};
        app->db().setClips(clips);
        page->workspace().selectCollection(QStringLiteral("Team notes"));
        ASSERT_TRUE(nubo::test::waitFor([&] { return rows->model()->rowCount() == count && rows->isVisible(); }));
        view->layout()->activate();
        QCoreApplication::processEvents();

        int resized = 0;
        EventCounter counter(rows->viewport(), QEvent::Resize, resized);
        QTest::qWait(nubo::test::scaledMs(100));
        EXPECT_EQ(resized, 0) << count << " rows";

        rows->verticalScrollBar()->setValue(rows->verticalScrollBar()->maximum());
        const QRect last = rows->visualRect(rows->model()->index(count - 1, 0));
        const int lastBottom = rows->viewport()->mapTo(view.get(), last.bottomLeft()).y();
        EXPECT_LE(lastBottom, view->height() - RegularWorkspace::floatingButtonsRoom) << count << " rows";
    }
}

// A status the resizer brings into view ends clear of the floating buttons and
// of an older notice still on show, and the same failure again is brought into
// view again.
TEST_F(MainWindow, AResizerStatusLandsClearOfTheFloatingButtonsAndTheNotice) {
    signIn();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get(), nubo::test::scaledMs(5000)));
    QTemporaryDir dir;
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(dir.filePath("shot.png")));
    auto* notice = view->findChild<QLabel*>(QStringLiteral("notice"));
    ASSERT_TRUE(notice);

    for (const QSize size : {QSize(MainView::minimumWidth, MainView::minimumHeight), QSize(1280, 810)}) {
        view->resize(size);
        app->navigation().setSection(QStringLiteral("Nubo Studio"));
        QCoreApplication::processEvents();
        auto* studio = view->findChild<StudioWorkspace*>();
        ASSERT_TRUE(studio);
        studio->setCapture(dir.filePath("shot.png"), ScreenCrop::resizerTool);
        auto* page = view->findChild<MediaResizerPage*>();
        ASSERT_TRUE(page);
        // Opened on a capture, the page takes the keyboard at the next turn, before the user acts.
        ASSERT_TRUE(nubo::test::waitFor([&] { return page->isAncestorOf(view->focusWidget()); }));
        QCoreApplication::processEvents();
        ASSERT_FALSE(floatingButtons().isEmpty());
        // An earlier report long enough to take two lines.
        app->state().setNotice(QStringLiteral("Updated \\pic with resized media. Its earlier images stay in the "
                                              "attachments folder until the shortcut is saved again."));
        QLineEdit* width = nullptr;
        for (auto* field : page->findChildren<QLineEdit*>())
            if (field->accessibleName() == QStringLiteral("Width")) width = field;
        QPushButton* resize = nullptr;
        for (auto* button : page->findChildren<QPushButton*>())
            if (button->text().startsWith(QStringLiteral("Resize"))) resize = button;
        QLabel* status = nullptr;
        for (auto* label : page->findChildren<QLabel*>())
            if (label->accessibleName() == QStringLiteral("Status")) status = label;
        ASSERT_TRUE(width && resize && status);
        width->selectAll();
        QTest::keyClicks(width, QStringLiteral("100000"));
        auto* scroll = qobject_cast<QScrollArea*>(named("pageScroll"));
        ASSERT_TRUE(scroll);

        for (int attempt = 0; attempt < 2; ++attempt) {
            scroll->verticalScrollBar()->setValue(0);
            ASSERT_TRUE(resize->isEnabled());
            resize->click();
            ASSERT_EQ(status->text(), QStringLiteral("The output can be at most 16384 pixels a side and 100 megapixels."));
            EXPECT_TRUE(nubo::test::waitFor([&] { return clearOfTheFloatingControls(status, scroll); }, 2000))
                << size.width() << "x" << size.height() << " attempt " << attempt << ": status from "
                << status->mapTo(view.get(), QPoint()).y() << ", notice from " << notice->geometry().y();
        }
    }
}

// The builder's steps reach the window's foot beside its preview: their status
// line, at their end, is brought into view clear of the floating buttons, and
// again when the same status comes again.
TEST_F(MainWindow, ABuilderStatusLandsClearOfTheFloatingButtons) {
    signIn();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get(), nubo::test::scaledMs(5000)));
    for (const QSize size : {QSize(MainView::minimumWidth, MainView::minimumHeight), QSize(1280, 810)}) {
        view->resize(size);
        app->navigation().setSection(SidebarModel::appBuilderSection);
        QCoreApplication::processEvents();
        builderSettings::currentApp.write(defaults, QStringLiteral("Bill"));
        AIUtilityBuilderView* editor = nullptr;
        ASSERT_TRUE(nubo::test::waitFor([&] { return (editor = view->findChild<AIUtilityBuilderView*>()) != nullptr; }));
        view->layout()->activate();
        QCoreApplication::processEvents();
        QLabel* status = nullptr;
        for (auto* label : editor->findChildren<QLabel*>())
            if (label->accessibleDescription() == QStringLiteral("Status")) status = label;
        ASSERT_TRUE(status);
        QScrollArea* steps = nullptr;
        for (QWidget* around = status->parentWidget(); around && !steps; around = around->parentWidget())
            steps = qobject_cast<QScrollArea*>(around);
        ASSERT_TRUE(steps);
        for (int attempt = 0; attempt < 2; ++attempt) {
            steps->verticalScrollBar()->setValue(0);
            editor->state().setStatus(QStringLiteral("Shortcut copied."));
            EXPECT_TRUE(nubo::test::waitFor([&] { return clearOfTheFloatingControls(status, steps); }, 2000))
                << size.width() << "x" << size.height() << " attempt " << attempt << ": status at "
                << status->mapTo(view.get(), QPoint()).y() << "-" << status->mapTo(view.get(), QPoint(0, status->height())).y();
        }
    }
}

// In the smallest window every section row shows without scrolling and the
// footer stays below the last one; a notice may make the rows scroll, never
// makes the footer cover them.
TEST_F(MainWindow, TheSidebarShowsEverySectionInTheSmallestWindow) {
    view->resize(MainView::minimumWidth, MainView::minimumHeight);
    view->show();
    signIn();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get(), nubo::test::scaledMs(5000)));
    auto* rows = sidebar()->findChild<QScrollArea*>(QStringLiteral("sidebarRows"));
    ASSERT_TRUE(rows);
    QLabel* footer = nullptr;
    for (QLabel* label : sidebar()->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("Private by default")) footer = label;
    ASSERT_TRUE(footer);
    const auto rowsEnd = [&] { return rows->mapTo(sidebar(), QPoint(0, rows->height())).y(); };

    view->layout()->activate();
    EXPECT_EQ(rows->verticalScrollBar()->maximum(), 0);
    for (const QString& section : SidebarModel::sections()) {
        QAbstractButton* row = sidebar()->rowButton(section);
        const int bottom = row->mapTo(rows->viewport(), QPoint(0, row->height())).y();
        EXPECT_LE(bottom, rows->viewport()->height()) << section.toStdString();
    }
    EXPECT_GE(footer->mapTo(sidebar(), QPoint()).y(), rowsEnd());

    app->state().setNotice(QStringLiteral("Imported 12 shortcuts; 3 rows without a code were skipped."));
    view->layout()->activate();
    EXPECT_GE(footer->mapTo(sidebar(), QPoint()).y(), rowsEnd());
}

// A first window opens at a comfortable size the screen has room for; after
// that it opens at the size the user left it at, never below the minimum.
TEST(MainWindowSize, OpensComfortablyThenAtTheUsersSize) {
    const QSize minimum(MainView::minimumWidth, MainView::minimumHeight);
    struct Case {
        std::optional<QSize> stored;
        QSize available;
        QSize expected;
    } const cases[] = {
        {std::nullopt, {1600, 1000}, WindowPlacement::comfortableSize},
        {std::nullopt, {1280, 800}, {1152, 720}},
        {std::nullopt, {800, 600}, minimum},
        {std::nullopt, {}, WindowPlacement::comfortableSize},
        {QSize(1000, 700), {1600, 1000}, {1000, 700}},
        {QSize(2400, 1400), {1600, 1000}, {1600, 1000}},
        {QSize(300, 200), {1600, 1000}, minimum},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowPlacement::openingSize(c.stored, c.available, minimum), c.expected)
            << (c.stored ? c.stored->width() : -1) << " in " << c.available.width() << "x" << c.available.height();
}

// A window opens where the user left it while it shows whole there, title
// bar included; else it is moved the least that shows it whole, on the screen
// that holds most of it. A screen unplugged since leaves it to the usual
// placement. Places are the window's own area, inside the frame.
TEST(MainWindowPosition, OpensWholeAndWhereTheUserLeftItWhenItIsWholeThere) {
    const QList<QRect> one{QRect(0, 0, 1600, 1000)};
    const QList<QRect> two{QRect(0, 0, 1600, 1000), QRect(1600, 0, 1920, 1080)};
    const QList<QRect> panelled{QRect(0, 32, 1440, 868)};   // a panel along the top
    const QMargins titleBar(0, 28, 0, 0);
    const QMargins framed(4, 24, 4, 4);
    struct Case {
        const char* what;
        std::optional<QPoint> stored;
        QSize size;
        QMargins frame;
        QList<QRect> screens;
        std::optional<QPoint> expected;
    } const cases[] = {
        {"whole", QPoint(100, 80), {1000, 700}, titleBar, one, QPoint(100, 80)},
        {"whole, frame touching every edge", QPoint(4, 24), {1592, 972}, framed, one, QPoint(4, 24)},
        {"whole on the second screen", QPoint(2000, 80), {1000, 700}, titleBar, two, QPoint(2000, 80)},
        {"nothing stored", std::nullopt, {1000, 700}, titleBar, one, std::nullopt},
        {"no screen", QPoint(100, 80), {1000, 700}, titleBar, {}, std::nullopt},
        {"on a screen unplugged since", QPoint(2000, 80), {1000, 700}, titleBar, one, std::nullopt},
        {"only a corner on screen", QPoint(1300, 820), {1152, 720}, titleBar, {QRect(0, 0, 1440, 900)},
         QPoint(288, 180)},
        {"title bar's buttons past the right", QPoint(500, 230), {1000, 600}, titleBar, {QRect(0, 0, 1280, 800)},
         QPoint(280, 200)},
        {"title bar above the screen", QPoint(100, 0), {1000, 700}, titleBar, one, QPoint(100, 28)},
        {"title bar under a panel", QPoint(100, 40), {1000, 700}, framed, panelled, QPoint(100, 56)},
        {"frame's left past the left", QPoint(-40, 80), {1000, 700}, framed, one, QPoint(4, 80)},
        {"mostly on the second screen", QPoint(1400, 100), {1000, 700}, titleBar, two, QPoint(1600, 100)},
        {"mostly on the first screen", QPoint(1000, 100), {1000, 700}, titleBar, two, QPoint(600, 100)},
        {"larger than the screen", QPoint(300, 300), {1800, 1100}, framed, one, QPoint(4, 24)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowPlacement::openingPosition(c.stored, c.size, c.frame, c.screens), c.expected) << c.what;
}

TEST_F(MainWindow, TheSizeAndPlaceTheUserChoseAreTheNextWindows) {
    const QSize screen(1600, 1000);
    const QList<QRect> screens{QRect(QPoint(), screen)};
    view->placement().restore(screen, screens);
    EXPECT_EQ(view->size(), WindowPlacement::comfortableSize);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get(), nubo::test::scaledMs(5000)));
    view->setGeometry(310, 140, 1010, 720);   // the window's own area, inside its frame
    EXPECT_TRUE(nubo::test::waitFor([&] {
        return defaults.intValue(WindowPlacement::widthKey) == 1010 && defaults.intValue(WindowPlacement::heightKey) == 720 &&
               defaults.intValue(WindowPlacement::xKey) == 310 && defaults.intValue(WindowPlacement::yKey) == 140;
    }, 3000));

    view.reset();
    view = std::make_unique<MainView>(*app);
    view->placement().restore(screen, screens);
    EXPECT_EQ(view->geometry(), QRect(310, 140, 1010, 720));

    // The screen it stood on is gone.
    view.reset();
    view = std::make_unique<MainView>(*app);
    const QPoint before = view->pos();
    view->placement().restore(screen, {QRect(0, 0, 300, 100)});
    EXPECT_EQ(view->pos(), before);
}

// Before the window manager frames the window, the frame it drew last time
// says whether a stored place shows whole; a title bar's estimate only where
// none is known, or what is stored is no frame.
TEST_F(MainWindow, TheFrameDrawnLastTimeKeepsAPlaceThatShowsWhole) {
    const QSize screen(1600, 1000);
    const QVariantMap thin{{"left", 1}, {"top", 10}, {"right", 1}, {"bottom", 1}};
    const struct {
        const char* what;
        std::optional<QVariantMap> frame;
        int openedY;
    } cases[] = {
        {"a thin frame drawn last time", thin, 12},
        {"no frame known", std::nullopt, WindowPlacement::estimatedFrame.top()},
        {"a frame no window manager draws", QVariantMap{{"left", 1}, {"top", -5}, {"right", 1}, {"bottom", 1}},
         WindowPlacement::estimatedFrame.top()},
        {"no frame in what is stored", QVariantMap{{"top", "ten"}}, WindowPlacement::estimatedFrame.top()},
    };
    for (const auto& c : cases) {
        defaults.setInt(WindowPlacement::widthKey, 1000);
        defaults.setInt(WindowPlacement::heightKey, 700);
        defaults.setInt(WindowPlacement::xKey, 100);
        defaults.setInt(WindowPlacement::yKey, 12);
        if (c.frame) defaults.setDictionary(WindowPlacement::frameKey, *c.frame);
        else defaults.remove(WindowPlacement::frameKey);
        view = std::make_unique<MainView>(*app);
        view->placement().restore(screen, {QRect(QPoint(), screen)});
        EXPECT_EQ(view->geometry(), QRect(100, c.openedY, 1000, 700)) << c.what;
    }
}

// The frame was stored as four ints, which the file kept as nothing: every
// start took the title bar's estimate, taller than the frame, and opened a
// window whose title bar touched the screen's top a few pixels lower.
TEST_F(MainWindowSettingsOnDisk, AWindowAtTheScreensTopOpensThereAgainAfterARestart) {
    const QSize screen(1600, 1000);
    const QList<QRect> screens{QRect(QPoint(), screen)};
    view->placement().restore(screen, screens);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get(), nubo::test::scaledMs(5000)));
    const QMargins frame = view->windowHandle()->frameMargins();
    ASSERT_FALSE(frame.isNull());
    ASSERT_LT(frame.top(), WindowPlacement::estimatedFrame.top());
    const QRect atTheTop(QPoint(200, frame.top()), QSize(1000, 700));
    view->setGeometry(atTheTop);
    ASSERT_TRUE(nubo::test::waitFor([&] {
        return defaults.intValue(WindowPlacement::yKey) == frame.top() && defaults.dictionary(WindowPlacement::frameKey);
    }, 3000));

    ASSERT_TRUE(defaults.flush());
    defaults.reload();   // what the next start reads
    const QVariantMap kept{{"left", qint64(frame.left())},
                           {"top", qint64(frame.top())},
                           {"right", qint64(frame.right())},
                           {"bottom", qint64(frame.bottom())}};
    EXPECT_EQ(defaults.dictionary(WindowPlacement::frameKey), kept);
    view = std::make_unique<MainView>(*app);
    view->placement().restore(screen, screens);
    EXPECT_EQ(view->geometry(), atTheTop);
}

TEST_F(MainWindow, ControlQQuitsWhereNoTrayOffersAWayOut) {
    QAction* quit = nullptr;
    for (QAction* action : view->actions())
        if (action->text() == MainView::quitText) quit = action;
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->shortcut(), QKeySequence(QKeySequence::Quit));
    QEventLoop loop;
    QTimer::singleShot(0, quit, &QAction::trigger);
    QTimer::singleShot(test::scaledMs(5000), &loop, [&loop] { loop.exit(1); });
    EXPECT_EQ(loop.exec(), 0);
}

// A Load at the resizer's top says what it loaded on the status line below the
// preview. The status comes as near as it can while the row that asked for it
// (the page's title, its shortcut field and "Load") stays in view, however
// Load was pressed: it once scrolled that row under the window's header.
TEST_F(MainWindow, AResizerLoadKeepsThePagesTopInView) {
    signIn();
    QTemporaryDir dir;
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(dir.filePath("photo.png")));
    app->db().setClips({Clip{.key = QStringLiteral("/photo"), .name = QStringLiteral("Photo"), .files = {dir.filePath("photo.png")}}});
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get(), nubo::test::scaledMs(5000)));
    const struct {
        const char* how;
        std::function<void(QLineEdit* field, QPushButton* load)> press;
    } roads[] = {
        {"a click on Load", [](QLineEdit*, QPushButton* load) { QTest::mouseClick(load, Qt::LeftButton); }},
        {"Return in the shortcut field", [](QLineEdit* field, QPushButton*) { QTest::keyClick(field, Qt::Key_Return); }},
    };
    for (const QSize size : {QSize(920, 660), QSize(1280, 810), QSize(1400, 860)})
        for (const auto& road : roads) {
            view->resize(size);
            SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
            app->navigation().setSection(QStringLiteral("Dashboard"));
            app->navigation().setSection(QStringLiteral("Nubo Studio"));
            auto* studio = view->findChild<StudioWorkspace*>();
            ASSERT_TRUE(studio);
            studio->select(ScreenCrop::resizerTool);
            MediaResizerPage* page = nullptr;
            ASSERT_TRUE(nubo::test::waitFor([&] { return (page = view->findChild<MediaResizerPage*>()) && page->isVisible(); }));
            QLabel* title = nullptr;
            QLabel* status = nullptr;
            for (auto* label : page->findChildren<QLabel*>()) {
                if (label->text() == QStringLiteral("Crop Image")) title = label;
                if (label->accessibleName() == QStringLiteral("Status")) status = label;
            }
            QLineEdit* field = nullptr;
            for (auto* edit : page->findChildren<QLineEdit*>())
                if (edit->accessibleName() == QStringLiteral("Shortcut")) field = edit;
            QPushButton* load = nullptr;
            for (auto* button : page->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("Load")) load = button;
            ASSERT_TRUE(title && status && field && load) << road.how;
            QTest::mouseClick(field, Qt::LeftButton);
            QTest::keyClicks(field, QStringLiteral("/photo"));
            ASSERT_TRUE(load->isEnabled()) << road.how;
            ASSERT_TRUE(nubo::test::shownWhole(load)) << road.how;

            road.press(field, load);
            ASSERT_EQ(status->text(), QStringLiteral("Loaded 1 image from 1 shortcut.")) << road.how;
            // The status is brought into view at a later turn.
            for (int turn = 0; turn < 4; ++turn) QCoreApplication::processEvents();
            for (QWidget* top : {static_cast<QWidget*>(title), static_cast<QWidget*>(field), static_cast<QWidget*>(load)})
                EXPECT_TRUE(nubo::test::shownWhole(top)) << road.how << ": " << top->metaObject()->className() << " out of view";
        }
}
