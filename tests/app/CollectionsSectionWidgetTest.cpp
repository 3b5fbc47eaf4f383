#include "app/AppActions.h"
#include "app/AppContext.h"
#include "app/SidebarModel.h"
#include "app/sections/CollectionsSection.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "core/MemorySecretStore.h"
#include "platform/PlatformServices.h"
#include "platform/fake/FakeKeyTap.h"
#include "platform/fake/FakePlatform.h"
#include "shortcuts/editor/ShortcutEditorHost.h"
#include "trigger/TriggerContext.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QTest>

namespace nubo {
namespace {

// The Collections page's six callbacks as the application wires them.
struct CollectionsSectionTest : ::testing::Test {
    CollectionsSectionTest() {
        qputenv("NUBO_DATA_DIR", data.path().toUtf8());
        Defaults::setShared(&defaults);
        KeyStore::setBackend(&keyring);
        platform.keyTap = std::make_unique<FakeKeyTap>();
        platform.keySender = std::make_unique<RecordingKeySender>();
        platform.workspace = std::make_unique<FakeWorkspace>();
        platform.pasteboard = std::make_unique<MemoryPasteboard>();
        app = std::make_unique<AppContext>(platform, defaults);
        // The store reads its folder behind the window first.
        EXPECT_TRUE(QTest::qWaitFor([this] { return app->db().isLoaded(); }, 5000));
        app->db().setCollections({"Work", "Clients"});
    }
    ~CollectionsSectionTest() override {
        app.reset();
        KeyStore::setBackend(nullptr);
        Defaults::setShared(nullptr);
    }

    QTemporaryDir data;
    Defaults defaults;
    MemorySecretStore keyring;
    PlatformServices platform;
    std::unique_ptr<AppContext> app;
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

TEST_F(CollectionsSectionTest, SharingSaysItIsNotAvailableYet) {
    const CollectionLibraryCallbacks callbacks = CollectionsSection::callbacks(*app);
    callbacks.onShareShortcuts({});
    EXPECT_EQ(app->state().notice(), "Sharing is not available yet.");
    app->state().setNotice(QString());
    callbacks.onShareCollection("Work");
    EXPECT_EQ(app->state().notice(), "Sharing is not available yet.");
}

}  // namespace
}  // namespace nubo
