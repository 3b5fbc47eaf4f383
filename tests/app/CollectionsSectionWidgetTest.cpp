/*
 * Drives the Collections page's callbacks, and the builder's save that ends on that page, in an
 * application without a window. The tests call a callback or host function, then read the outcome
 * from the shared context: the editor's state, the current section, the notice line and the page's
 * selection. Because that context outlives a page, the last test can destroy and rebuild the page
 * to see which choices carry over.
 */
#include "app/AppActions.h"
#include "app/AppContext.h"
#include "app/SidebarModel.h"
#include "app/sections/AppBuilderSection.h"
#include "app/sections/CollectionsSection.h"
#include "collections/CollectionLibraryPage.h"
#include "collections/CollectionLibraryWorkspace.h"
#include "core/DB.h"
#include "shortcuts/editor/ShortcutEditorHost.h"
#include "shortcuts/list/ShortcutListModel.h"
#include "support/TestApplication.h"
#include "support/TestTime.h"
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
    // This clip is never stored; the callback works from the object it is given. Of its two
    // collections, the editor's default is the main one, "Work".
    const Clip clip{.key = "/hi", .name = "Hi", .group = "Work", .groups = QStringList{"Clients"}};
    callbacks.onEditShortcut(clip);
    ASSERT_TRUE(app->editor().chosen());
    EXPECT_EQ(app->editor().chosen()->id, clip.id);
    EXPECT_EQ(app->editor().editorDefaultGroup(), "Work");
    EXPECT_TRUE(app->editor().editor());

    app->editor().setEditor(false);
    // "clients" matches the stored "Clients" without regard to case and keeps the caller's
    // spelling. "Gone" matches no collection, so the default becomes empty.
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

    // Leaves the builder section first, or the check below would pass even if the editor's signal
    // did nothing. The spy keeps counting, hence 2.
    app->navigation().setSection("Collections");
    emit app->editor().openCollectionBuilderRequested();
    EXPECT_EQ(app->navigation().section(), SidebarModel::appBuilderSection);
    EXPECT_EQ(forward.count(), 2);
}

TEST_F(CollectionsSectionTest, SharingGoesToTheShortcutPackages) {
    const CollectionLibraryCallbacks callbacks = CollectionsSection::callbacks(*app);
    callbacks.onShareShortcuts({});
    EXPECT_EQ(app->state().notice(), "Select at least one shortcut to share.");
    // Both calls give the same text, so the line is cleared to keep the first notice from
    // satisfying the second check.
    app->state().setNotice(QString());
    callbacks.onShareCollection("Clients");   // a collection without shortcuts
    EXPECT_EQ(app->state().notice(), "Select at least one shortcut to share.");
}

TEST_F(CollectionsSectionTest, ABuilderResultSavedAsAShortcutOpensItsCollectionAndNamesItsCode) {
    app->db().setClips({Clip{.key = "/inv-42"}});
    // The page was shown before: the save turns it to the collection that got the shortcut.
    std::unique_ptr<QWidget> shown(CollectionsSection().createPage(*app, nullptr));
    const BuilderEditorHost host = AppBuilderSection::editorHost(*app, "Invoice");
    // "/inv-42" is already taken, so the save picks "/inv-42-2" and returns the code it really
    // used.
    const QString code = host.onSave(Clip{.key = "/inv-42", .name = "Invoice", .group = "Totals"}).code;
    EXPECT_EQ(code, "/inv-42-2");
    ASSERT_TRUE(test::waitFor([&] { return app->navigation().section() == "Collections"; }));
    // The editor's status line has left the screen: the notice line says it, once it is on disk.
    EXPECT_TRUE(test::waitFor([&] {
        return app->state().notice() == "Saved as /inv-42-2. Type it in another app to expand or attach the result.";
    })) << app->state().notice().toStdString();
    EXPECT_EQ(static_cast<CollectionLibraryPage*>(shown.get())->workspace().selected(), "Totals");
    shown.reset();

    // A page built after the save starts on it as well.
    std::unique_ptr<QWidget> page(CollectionsSection().createPage(*app, nullptr));
    CollectionLibraryWorkspace& workspace = static_cast<CollectionLibraryPage*>(page.get())->workspace();
    EXPECT_EQ(workspace.selected(), "Totals");
    // A choice made on the page is where its next showing starts.
    workspace.selectAllCollections();
    // The choice is kept in the shortcut list's filter, which survives the page destroyed next.
    EXPECT_EQ(app->shortcutList().collectionFilter(), ShortcutListModel::allCollections);
    // Destroyed separately because reset(createPage(...)) would build the new page while the old
    // one still existed.
    page.reset();
    page.reset(CollectionsSection().createPage(*app, nullptr));
    EXPECT_TRUE(static_cast<CollectionLibraryPage*>(page.get())->workspace().isAllCollections());
}

}  // namespace
}  // namespace nubo
