#include "app/AppActions.h"
#include "app/AppContext.h"
#include "app/SidebarModel.h"
#include "app/sections/CollectionsSection.h"
#include "core/DB.h"
#include "shortcuts/editor/ShortcutEditorHost.h"
#include "support/TestApplication.h"
#include "trigger/TriggerContext.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace nubo {
namespace {

// The Collections page's six callbacks as the application wires them.
struct CollectionsSectionTest : ::testing::Test, test::TestApplication {
    CollectionsSectionTest() : TestApplication(/*withWindow=*/false) {
        waitUntilLoaded();
        app->db().setCollections({"Work", "Clients"});
    }
};

TEST_F(CollectionsSectionTest, EditAndNewShortcutOpenTheEditorWithTheRightCollection) {
    const CollectionLibraryCallbacks callbacks = CollectionsSection::callbacks(*app);
    const Clip clip{.key = "/hi", .name = "Hi", .group = "Work", .groups = QStringList{"Clients"}};
    callbacks.onEditShortcut(clip);
    ASSERT_TRUE(app->editor().chosen());
    EXPECT_EQ(app->editor().chosen()->id, clip.id);
    EXPECT_EQ(app->editor().editorDefaultGroup(), "Work");
    EXPECT_TRUE(app->editor().editor());

    app->editor().setEditor(false);
    callbacks.onNewShortcut("clients");
    EXPECT_FALSE(app->editor().chosen());
    EXPECT_EQ(app->editor().editorDefaultGroup(), "clients");
    app->editor().setEditor(false);
    callbacks.onNewShortcut("Gone");
    EXPECT_EQ(app->editor().editorDefaultGroup(), "");
}

TEST_F(CollectionsSectionTest, BuilderOpensOnItsCollectionTabFromThePageAndTheEditor) {
    QSignalSpy forward(&app->actions(), &AppActions::windowRequested);
    CollectionsSection::callbacks(*app).onOpenCollectionBuilder();
    EXPECT_EQ(defaults.stringValue("wexaAIBuilderApp"), "Collection Builder");
    EXPECT_EQ(app->navigation().section(), SidebarModel::appBuilderSection);
    EXPECT_EQ(forward.count(), 1);

    app->navigation().setSection("Collections");
    emit app->editor().openCollectionBuilderRequested();
    EXPECT_EQ(app->navigation().section(), SidebarModel::appBuilderSection);
    EXPECT_EQ(forward.count(), 2);
}

TEST_F(CollectionsSectionTest, SharingGoesToTheShortcutPackages) {
    const CollectionLibraryCallbacks callbacks = CollectionsSection::callbacks(*app);
    callbacks.onShareShortcuts({});
    EXPECT_EQ(app->state().notice(), "Select at least one shortcut to share.");
    app->state().setNotice(QString());
    callbacks.onShareCollection("Clients");   // a collection without shortcuts
    EXPECT_EQ(app->state().notice(), "Select at least one shortcut to share.");
}

}  // namespace
}  // namespace nubo
