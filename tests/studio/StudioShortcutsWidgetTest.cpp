/*
 * Checks how shortcuts made in the studio reach the store and what the notice line says about
 * them. The first two tests sign a test application in, put clips straight into its DB and build a
 * StudioShortcuts over that DB and the application's trigger state. A save answers at once with an
 * outcome, while the notice follows later, so the tests wait for the text instead of reading it
 * straight after the call. The last test goes through the navigation instead and finds the studio
 * page open on its first tool.
 */
#include "studio/StudioShortcuts.h"
#include "studio/StudioWorkspace.h"

#include "app/SidebarModel.h"
#include "core/support/FileSizeLimit.h"
#include "support/TestApplication.h"
#include "support/TestTime.h"
#include "trigger/TriggerContext.h"

#include <QSignalSpy>

#include <cerrno>

#include <gtest/gtest.h>

namespace nubo {
namespace {

using test::TestApplication;

// The key doubles as the name. The id is left to Clip, and the tests find a stored shortcut again
// by it.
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

    // The stored key is "/Fox" in a hidden collection, so the check has to ignore case and the
    // trailing space and also look where the user sees nothing.
    for (const QString& taken : {"/fox", "/FOX ", "/fox"}) {
        const StudioSaveOutcome outcome = studio.saveClip(shortcut(taken));
        EXPECT_EQ(outcome.kind, StudioSaveOutcome::Kind::Duplicate) << taken.toStdString();
        EXPECT_EQ(t.app->state().notice(), StudioShortcuts::duplicateNotice);
    }
    // Counted after the refusals: the one good save makes it before + 1, and neither replaceMedia
    // call below may add another clip.
    const qsizetype before = db.clips().size();
    const StudioSaveOutcome outcome = studio.saveClip(shortcut("/owl"));
    EXPECT_TRUE(outcome.saved());
    EXPECT_EQ(outcome.message, "Saved as \\owl");
    EXPECT_TRUE(test::waitFor([&] { return t.app->state().notice() == "Saved as \\owl"; }));
    ASSERT_EQ(db.clips().size(), before + 1);
    EXPECT_EQ(db.clips().last().key, "/owl");

    studio.replaceMedia(hidden, {"/tmp/resized.png"});
    EXPECT_TRUE(test::waitFor([&] { return t.app->state().notice() == "Updated \\Fox with resized media."; }));
    const auto stored = std::find_if(db.clips().begin(), db.clips().end(), [&](const Clip& c) { return c.id == hidden.id; });
    ASSERT_NE(stored, db.clips().end());
    EXPECT_EQ(stored->files, QStringList{"/tmp/resized.png"});
    studio.replaceMedia(shortcut("/gone"), {"/tmp/x.png"});   // no such shortcut: nothing
    EXPECT_EQ(db.clips().size(), before + 1);
}

// The notice said "Saved as" while the write was still on its way, and took it
// back when the write failed.
TEST(StudioShortcuts, SavedAndUpdatedWaitForTheWrite) {
    TestApplication t;
    t.signIn();
    DB& db = t.app->db();
    const Clip stored = shortcut("/fox");
    db.setClips(db.clips() + QList<Clip>{stored});
    db.flush();
    StudioShortcuts studio(db, t.app->state());
    // Records each notice from here on, so one that is replaced a moment later still counts.
    QSignalSpy notices(&t.app->state(), &TriggerContext::noticeChanged);
    // Every file the disk refused, named, as the store's own line names them.
    const auto notSaved = [] { return DB::saveFailedMessage(qt_error_string(EFBIG)); };
    {
        test::FileSizeLimit full(0);
        // The outcome says saved even though the write is about to fail; only the notice tells how
        // the write ended.
        EXPECT_TRUE(studio.saveClip(shortcut("/owl")).saved());
        ASSERT_TRUE(test::waitFor([&] { return t.app->state().notice() == notSaved(); }));
        // Cleared, or the next wait would end at once on the first failure's text.
        t.app->state().setNotice(QString());
        studio.replaceMedia(stored, {"/tmp/resized.png"});
        ASSERT_TRUE(test::waitFor([&] { return t.app->state().notice() == notSaved(); }));
    }
    for (const QList<QVariant>& said : notices) {
        EXPECT_NE(said[0].toString(), "Saved as \\owl");
        EXPECT_NE(said[0].toString(), "Updated \\fox with resized media.");
    }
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
