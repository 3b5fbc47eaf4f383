#include "studio/StudioShortcuts.h"
#include "studio/StudioWorkspace.h"

#include "app/SidebarModel.h"
#include "support/TestApplication.h"
#include "support/TestTime.h"
#include "trigger/TriggerContext.h"

#include <gtest/gtest.h>

namespace nubo {
namespace {

using test::TestApplication;

Clip shortcut(const QString& key, const QString& group = QStringLiteral("Personal")) {
    return Clip{.key = key, .name = key, .group = group};
}

TEST(StudioShortcuts, SaveRefusesTakenCodesAndReplaceKeepsTheShortcut) {
    TestApplication t;
    t.signIn();
    DB& db = t.app->db();
    db.setCollections(db.collections() + QStringList{"Secret"});
    db.setHiddenCollections({"Secret"});
    const Clip hidden = shortcut("/Fox", "Secret");
    db.setClips(db.clips() + QList<Clip>{hidden});
    StudioShortcuts studio(db, t.app->state());

    for (const QString& taken : {"/fox", "/FOX ", "/fox"}) {
        const StudioSaveOutcome outcome = studio.saveClip(shortcut(taken));
        EXPECT_EQ(outcome.kind, StudioSaveOutcome::Kind::Duplicate) << taken.toStdString();
        EXPECT_EQ(t.app->state().notice(), StudioShortcuts::duplicateNotice);
    }
    const qsizetype before = db.clips().size();
    const StudioSaveOutcome outcome = studio.saveClip(shortcut("/owl"));
    EXPECT_TRUE(outcome.saved());
    EXPECT_EQ(outcome.message, "Saved as \\owl");
    EXPECT_EQ(t.app->state().notice(), "Saved as \\owl");
    ASSERT_EQ(db.clips().size(), before + 1);
    EXPECT_EQ(db.clips().last().key, "/owl");

    studio.replaceMedia(hidden, {"/tmp/resized.png"});
    EXPECT_EQ(t.app->state().notice(), "Updated \\Fox with resized media.");
    const auto stored = std::find_if(db.clips().begin(), db.clips().end(), [&](const Clip& c) { return c.id == hidden.id; });
    ASSERT_NE(stored, db.clips().end());
    EXPECT_EQ(stored->files, QStringList{"/tmp/resized.png"});
    studio.replaceMedia(shortcut("/gone"), {"/tmp/x.png"});   // no such shortcut: nothing
    EXPECT_EQ(db.clips().size(), before + 1);
}

TEST(StudioShortcuts, TheSectionShowsTheStudio) {
    TestApplication t;
    t.signIn();
    t.app->navigation().setSection("Nubo Studio");
    ASSERT_TRUE(nubo::test::waitFor([&] { return t.page<StudioWorkspace>() != nullptr; }, 3000));
    EXPECT_EQ(t.page<StudioWorkspace>()->selected(), "Image Studio");
}

}  // namespace
}  // namespace nubo
