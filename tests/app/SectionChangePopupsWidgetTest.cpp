// A page's popup menus go with the page: a section change that comes while one
// is open (a screen reader can change it past the menu) closes the menu,
// rather than leave it over the new page acting for the one that went.
#include "app/AppActions.h"
#include "app/Sidebar.h"
#include "app/SidebarModel.h"
#include "core/BuilderSettings.h"
#include "core/DB.h"
#include "support/TestApplication.h"
#include "support/TestTime.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace nubo;

namespace {

class SectionChangePopups : public ::testing::Test, protected test::TestApplication {
protected:
    void SetUp() override {
        signIn();
        view->resize(1280, 810);
        view->show();
        closeKeyboardSheet();
    }

    // The shown button of the current page named `name`, once the page shows it.
    QAbstractButton* shownButton(const QString& name) const {
        QAbstractButton* found = nullptr;
        test::waitFor([&] {
            for (QAbstractButton* button : view->findChild<QWidget*>(QStringLiteral("workspaceLayouts"))->findChildren<QAbstractButton*>())
                if ((button->text() == name || button->accessibleName() == name) && button->isVisible()) found = button;
            return found != nullptr;
        }, 10'000);
        return found;
    }

    // As a screen reader does: the sidebar row's press action, whatever has the pointer and keys.
    void changeSectionByScreenReader(const QString& section) {
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(view->findChild<Sidebar*>()->rowButton(section));
        ASSERT_TRUE(row && row->actionInterface());
        row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
};

TEST_F(SectionChangePopups, APagesMenuClosesWhenTheSectionChangesUnderIt) {
    const QString png = data.filePath(QStringLiteral("logo.png"));
    {
        QFile file(png);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\x89PNG\r\n\x1a\n");
    }
    app->db().setClips({Clip{.key = "/logo", .name = "logo", .text = "", .files = {png}}});
    const struct {
        const char* menu;
        std::function<void()> open;   // shows the page
        const char* opener;
    } roads[] = {
        {"a row's share menu", [this] { app->navigation().setSection(QStringLiteral("My shortcuts")); },
         "Share shortcut and its media logo"},
        {"the collection's share menu", [this] { app->navigation().setSection(QStringLiteral("Collections")); },
         "Share collection"},
        // A menu of its own button: it runs its own loop while it is open.
        {"the builder's cover menu",
         [this] {
             app->actions().openCollectionBuilder();
             builderSettings::currentApp.write(defaults, QStringLiteral("Rewrite"));
         },
         "Cover media"},
    };
    for (const auto& road : roads) {
        road.open();
        QAbstractButton* opener = shownButton(QString::fromLatin1(road.opener));
        ASSERT_TRUE(opener) << road.menu;
        // The change comes from within whatever loop the menu runs.
        QPointer<QWidget> menu;
        bool staysOpen = false;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!QApplication::activePopupWidget()) return;
            watch.stop();
            menu = QApplication::activePopupWidget();
            changeSectionByScreenReader(SidebarModel::dashboardSection);
            staysOpen = !test::waitFor([&] { return !menu || !menu->isVisible(); }, 1000);
            // Closed here, a menu left open would hold the test in its loop.
            if (staysOpen) menu->close();
        });
        watch.start();
        opener->click();
        ASSERT_TRUE(test::waitFor([&] { return !watch.isActive(); }, 10'000)) << road.menu << ": no menu opened";
        EXPECT_EQ(app->navigation().section(), SidebarModel::dashboardSection) << road.menu;
        EXPECT_FALSE(staysOpen) << road.menu << " stays open over the new page";
    }
}

}  // namespace
