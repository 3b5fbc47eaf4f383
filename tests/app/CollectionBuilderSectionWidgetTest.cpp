#include "ai/AIModelProfileStore.h"
#include "builder/editor/AIUtilityBuilderView.h"
#include "collection_builder/AICollectionBuilderView.h"
#include "core/BuilderSettings.h"
#include "collection_builder/CollectionBuilderModel.h"
#include "app/AppActions.h"
#include "app/SidebarModel.h"
#include "support/TestTime.h"
#include "trigger/TriggerContext.h"
#include "support/TestApplication.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::test;

// The builder's results leave through the window: adding switches to the
// collection, which removes the builder page whose button asked for it.
TEST(CollectionBuilderSection, AddingDraftsShowsTheCollectionAndLeavesNothingDangling) {
    TestApplication t;
    t.signIn();
    t.view->show();
    t.app->actions().openCollectionBuilder();
    QTest::qWait(20);
    auto* builder = t.page<AICollectionBuilderView>();
    ASSERT_TRUE(builder);

    builder->model().setTitle("Tax Terms");
    builder->model().setDrafts({{QUuid::createUuid(), "itc", "Input tax credit", "Credit for tax paid.", {}},
                                {QUuid::createUuid(), "rcm", "Reverse charge", "The buyer pays.", {}}});
    QPushButton* add = nullptr;
    for (QPushButton* b : builder->findChildren<QPushButton*>())
        if (b->text() == "Add to My Shortcuts") add = b;
    ASSERT_TRUE(add && add->isEnabled());
    add->click();
    ASSERT_TRUE(nubo::test::waitFor([&] { return t.app->navigation().section() == "Collections"; }, 2000));
    QTest::qWait(20);

    QStringList codes;
    for (const Clip& clip : t.app->db().clips())
        if (clip.group == "Tax Terms") codes << clip.key;
    EXPECT_EQ(codes, QStringList({"/itc", "/rcm"}));
    EXPECT_EQ(t.app->state().notice(), "Added 2 shortcuts to Tax Terms.");
}

// Starting the application reads the rewrite key ahead but leaves the stored
// model list alone: the builder shows only the profiles the user has.
TEST(CollectionBuilderSection, StartingLeavesTheStoredModelListAlone) {
    TestApplication t;
    t.signIn();
    KeyStore::waitForBackground();
    EXPECT_FALSE(t.defaults.contains(AIModelProfileStore::key));
    EXPECT_GT(t.keyring.reads, 0) << "the rewrite key is read ahead";
    t.view->show();
    t.app->actions().openCollectionBuilder();
    AICollectionBuilderView* builder = nullptr;
    ASSERT_TRUE(nubo::test::waitFor([&] { return (builder = t.page<AICollectionBuilderView>()) != nullptr; }, 2000));
    ASSERT_TRUE(nubo::test::waitFor([&] { return !builder->model().profiles().isEmpty(); }, 2000));
    EXPECT_EQ(builder->model().profiles().size(), 1);
}

// Any other app of the builder home opens in its editor.
TEST(CollectionBuilderSection, AnAppOfTheHomeOpensInItsEditor) {
    TestApplication t;
    t.signIn();
    t.view->show();
    t.app->actions().openCollectionBuilder();
    QTest::qWait(20);
    builderSettings::currentApp.write(t.defaults, QStringLiteral("Rewrite"));
    ASSERT_TRUE(nubo::test::waitFor([&] { return t.page<AIUtilityBuilderView>() != nullptr; }, 2000));
    EXPECT_FALSE(t.page<AICollectionBuilderView>());
}
