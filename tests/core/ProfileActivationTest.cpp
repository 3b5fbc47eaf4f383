/*
 * Checks how a DB moves from a common data folder to one folder per account, and what becomes of
 * the shortcuts, media and settings that were there before. A case prepares files and defaults
 * where it needs them, builds a DB on the temporary folder and calls activateProfile. Older
 * shortcuts found for a new account raise an offer; acceptTakeOver then brings them in and starts
 * the media copy, whose end is reported through the event loop. The files and the in-memory
 * defaults are the shared state, so they must be in place before the activation that is to see
 * them.
 */
#include "core/DB.h"
#include "core/Defaults.h"
#include "core/ProfileActivation.h"
#include "core/support/ClipLists.h"
#include "core/support/FileBytes.h"
#include "support/TestTime.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using namespace nubo;
using nubo::test::clipsJson;
using nubo::test::keysOf;

namespace {

using nubo::test::readBytes;
using nubo::test::writeBytes;

// Returns at once when no copy is running, because the signal would then never come and the wait
// would time out. A failed wait ends only this helper: ASSERT returns from the function it stands
// in, and the calling test goes on.
void waitForMediaCopy(DB& db) {
    if (!db.isCopyingMedia()) return;
    QSignalSpy done(&db, &DB::mediaCopyFinished);
    ASSERT_TRUE(done.wait(nubo::test::scaledMs(10000)));
}

TEST(ProfileSlug, IsUrlSafeBase64OfTheTrimmedLowerCaseIdentity) {
    struct Case { const char* identity; const char* slug; };
    const Case cases[] = {
        {"Alice", "YWxpY2U"},
        {" alice \n", "YWxpY2U"},
        {"a@b.c", "YUBiLmM"},   // "=" padding removed
        {"?\?>", "Pz8-"},        // "+" becomes "-"
        {"?\?\?", "Pz8_"},        // "/" becomes "_"
    };
    for (const Case& c : cases) EXPECT_EQ(wexaProfileSlug(c.identity), c.slug) << c.identity;
}

// GoogleTest builds a new fixture for each test, so the folders and defaults start empty and no
// claim flag carries over.
class ProfileActivationTest : public ::testing::Test {
protected:
    QString root() const { return QDir::cleanPath(folder.path()); }
    QString profile(const QString& identity) const { return root() + "/Profiles/" + wexaProfileSlug(identity); }

    QTemporaryDir folder;
    // Holds a file outside the data folder, whose path a take-over must leave alone.
    QTemporaryDir elsewhere;
    Defaults defaults;   // in memory
};

TEST_F(ProfileActivationTest, FirstAccountTakesOverTheDataFolderOnceWithItsMedia) {
    const QString media = root() + "/Attachments";
    writeBytes(media + "/photo.png", "source photo");
    writeBytes(media + "/.hidden", "hidden");
    writeBytes(media + "/clip folder/inner.txt", "inner");
    // The same name exists on both sides with different contents, so reading it afterwards shows
    // which one survived.
    writeBytes(media + "/taken.png", "source version");
    writeBytes(profile("alice") + "/Attachments/taken.png", "profile version");
    const QString outside = elsewhere.path() + "/outside.pdf";
    writeBytes(outside, "outside");

    const Clip withMedia{.key = "/pic", .name = "Pic", .text = "", .group = "Media files",
                         .files = {media + "/photo.png", media + "/taken.png", outside}};
    writeBytes(root() + "/clips.json", clipsJson({withMedia}));
    // Keys without a suffix belong to the data folder; a profile's own keys end in a dot and its
    // slug.
    defaults.setStringList("wexaShortcutCollections", {"Old", "Work"});
    defaults.setStringList("wexaHiddenCollections", {"Work"});

    DB db(defaults, root());
    // Read after the DB is built but before any activation, so the later comparison covers just
    // the activation and the take-over.
    const QByteArray rootClips = readBytes(root() + "/clips.json");
    // Someone else's shortcuts are offered, never handed over unasked.
    QSignalSpy offered(&db, &DB::takeOverOffered);
    db.activateProfile("Alice");
    EXPECT_EQ(offered.count(), 1);
    ASSERT_TRUE(db.hasTakeOverOffer());
    EXPECT_TRUE(db.takeOverQuestion().startsWith("1 shortcut from"));
    // Until the offer is answered, nothing is loaded, copied or marked as claimed.
    EXPECT_TRUE(db.clips().isEmpty());
    EXPECT_FALSE(db.isCopyingMedia());
    EXPECT_FALSE(defaults.contains("wexaLegacyDataClaimed"));
    db.acceptTakeOver();
    EXPECT_FALSE(db.hasTakeOverOffer());
    waitForMediaCopy(db);

    const QString target = profile("alice") + "/Attachments";
    EXPECT_EQ(db.dir(), profile("alice"));
    ASSERT_EQ(db.clips().size(), 1);
    // Paths below the data folder's Attachments now point below the profile's, even for taken.png,
    // which was already there and not copied. The outside path stays as it was.
    EXPECT_EQ(db.clips()[0].files, (QStringList{target + "/photo.png", target + "/taken.png", outside}));
    EXPECT_EQ(readBytes(target + "/photo.png"), "source photo");
    EXPECT_EQ(readBytes(target + "/.hidden"), "hidden");
    EXPECT_EQ(readBytes(target + "/clip folder/inner.txt"), "inner");
    EXPECT_EQ(readBytes(target + "/taken.png"), "profile version");   // never copied over

    // The profile's file holds the rewritten paths; the data folder is left as it was.
    const QJsonArray stored = QJsonDocument::fromJson(readBytes(profile("alice") + "/clips.json")).array();
    EXPECT_EQ(stored[0].toObject()["files"].toArray()[0].toString(), target + "/photo.png");
    EXPECT_EQ(readBytes(root() + "/clips.json"), rootClips);
    EXPECT_EQ(readBytes(media + "/photo.png"), "source photo");

    // The collection list comes along, with the built-ins the store added at start;
    // hidden collections and the library do not.
    EXPECT_EQ(db.collections().mid(0, 3), (QStringList{"Old", "Work", "Applications"}));
    EXPECT_EQ(defaults.stringList("wexaShortcutCollections." + wexaProfileSlug("alice")), db.collections());
    EXPECT_TRUE(db.hiddenCollections().isEmpty());
    EXPECT_EQ(db.collectionDefinitions().size(), db.collections().size());
    EXPECT_EQ(defaults.boolValue("wexaLegacyDataClaimed"), true);

    // Changes now go to the profile and its keys.
    db.setHiddenCollections({"Old"});
    EXPECT_EQ(defaults.stringList("wexaHiddenCollections." + wexaProfileSlug("alice")), QStringList{"Old"});
    EXPECT_EQ(defaults.stringList("wexaHiddenCollections"), QStringList{"Work"});

    // A second new account claims nothing.
    db.activateProfile("bob");
    // The claim flag is set by now, so bob gets neither an offer's contents nor the default
    // shortcuts, just the 16 built-in collections and a stored empty list.
    EXPECT_FALSE(db.isCopyingMedia());
    EXPECT_TRUE(db.clips().isEmpty());
    EXPECT_EQ(db.collections().size(), 16);
    EXPECT_EQ(db.collectionDefinitions().size(), 16);
    EXPECT_TRUE(db.collectionRecords().isEmpty());
    EXPECT_EQ(readBytes(profile("bob") + "/clips.json"), "[]");
}

// Declining must not set the claim flag, or the rightful account could no longer be offered the
// data.
TEST_F(ProfileActivationTest, ADeclinedTakeOverLeavesTheOlderDataUnclaimedForLater) {
    writeBytes(root() + "/clips.json", clipsJson({Clip{.key = "/owner", .name = "o", .text = "private"}}));
    DB db(defaults, root());
    db.activateProfile("guest");
    ASSERT_TRUE(db.hasTakeOverOffer());
    db.declineTakeOver();
    EXPECT_FALSE(db.hasTakeOverOffer());
    EXPECT_TRUE(db.clips().isEmpty());
    EXPECT_FALSE(readBytes(profile("guest") + "/clips.json").contains("private"));
    EXPECT_FALSE(defaults.contains("wexaLegacyDataClaimed"));

    // An answer that comes after another account took the store is ignored.
    db.activateProfile("owner");
    ASSERT_TRUE(db.hasTakeOverOffer());
    // Switching to guest drops the offer made to owner. Were it still open, the acceptance below
    // would put owner's private shortcut into guest's store.
    db.activateProfile("guest");
    db.acceptTakeOver();
    EXPECT_TRUE(db.clips().isEmpty());

    // The unanswered offer was not used up: activating owner again renews it, and this time it is
    // accepted.
    db.activateProfile("owner");
    db.acceptTakeOver();
    EXPECT_EQ(keysOf(db.clips()), QStringList{"/owner"});
    EXPECT_EQ(defaults.boolValue("wexaLegacyDataClaimed"), true);
}

// With no clips.json in the data folder beforehand, the defaults arrive without an offer or an
// acceptTakeOver call.
TEST_F(ProfileActivationTest, FreshInstallationHandsTheDefaultShortcutsToTheFirstAccount) {
    DB db(defaults, root());
    db.activateProfile("alice");
    waitForMediaCopy(db);
    EXPECT_EQ(keysOf(db.clips()), (QStringList{"/ty", "/date", "/time", "/intro"}));
    EXPECT_EQ(db.collections().size(), 16);
}

TEST_F(ProfileActivationTest, AnExistingProfileIsLoadedUnchangedWhateverTheFlagsSay) {
    writeBytes(root() + "/clips.json", clipsJson({Clip{.key = "/root", .name = "r", .text = "r"}}));
    // An empty list still counts as an existing profile. Taking it for a new one would bring back
    // shortcuts its user had deleted.
    writeBytes(profile("alice") + "/clips.json", "[]");
    writeBytes(profile("old@mail.com") + "/clips.json", clipsJson({Clip{.key = "/legacy", .name = "l", .text = "l"}}));

    DB db(defaults, root());
    // Identities differing in case and blanks share the one folder.
    db.activateProfile("  ALICE ", QString("old@mail.com"));
    EXPECT_FALSE(db.isCopyingMedia());
    EXPECT_TRUE(db.clips().isEmpty());
    EXPECT_EQ(db.dir(), profile("alice"));
    EXPECT_FALSE(defaults.contains("wexaLegacyDataClaimed"));
    EXPECT_FALSE(defaults.contains("wexaLocalLegacyProfileMoved"));

    // The second activation must come back with this change, not with the empty list the profile
    // started from.
    db.setClips({Clip{.key = "/mine", .name = "m", .text = "m"}});
    db.activateProfile("alice");   // a fresh sign-in activates twice
    EXPECT_EQ(keysOf(db.clips()), QStringList{"/mine"});
}

TEST_F(ProfileActivationTest, LegacyAccountProfileIsTakenOverInsteadOfTheDataFolder) {
    // The folder is written under a mixed-case identity and later asked for in lower case with a
    // leading blank; both give the same slug.
    const QString legacy = profile("Old@Mail.com");
    writeBytes(legacy + "/Attachments/voice.m4a", "voice");
    writeBytes(legacy + "/clips.json",
               clipsJson({Clip{.key = "/legacy", .name = "l", .text = "l", .files = {legacy + "/Attachments/voice.m4a"}}}));
    defaults.setStringList("wexaShortcutCollections." + wexaProfileSlug("old@mail.com"), {"Legacy list"});

    DB db(defaults, root());
    db.activateProfile("alice", QString(" old@mail.com"));
    ASSERT_TRUE(db.hasTakeOverOffer());
    EXPECT_FALSE(defaults.contains("wexaLocalLegacyProfileMoved"));
    // Repeating the activation while an offer is open must keep it open and must not count as an
    // answer.
    db.activateProfile("alice", QString(" old@mail.com"));   // a fresh sign-in activates twice
    ASSERT_TRUE(db.hasTakeOverOffer());
    db.acceptTakeOver();
    waitForMediaCopy(db);

    EXPECT_EQ(keysOf(db.clips()), QStringList{"/legacy"});
    EXPECT_EQ(db.clips()[0].files, QStringList{profile("alice") + "/Attachments/voice.m4a"});
    EXPECT_EQ(readBytes(profile("alice") + "/Attachments/voice.m4a"), "voice");
    EXPECT_EQ(db.collections().first(), "Legacy list");
    // Each source has its own flag, so moving a legacy profile does not use up the claim on the
    // data folder.
    EXPECT_EQ(defaults.boolValue("wexaLocalLegacyProfileMoved"), true);
    EXPECT_FALSE(defaults.contains("wexaLegacyDataClaimed"));
}

// Naming a legacy account also keeps the default shortcuts away: without that second argument, the
// same empty folder gives alice four of them.
TEST_F(ProfileActivationTest, MissingLegacyProfileLeavesTheNewProfileEmptyAndClaimsNothing) {
    DB db(defaults, root());
    db.activateProfile("alice", QString("nobody@mail.com"));
    EXPECT_FALSE(db.isCopyingMedia());
    EXPECT_TRUE(db.clips().isEmpty());
    EXPECT_FALSE(defaults.contains("wexaLocalLegacyProfileMoved"));
    EXPECT_FALSE(defaults.contains("wexaLegacyDataClaimed"));
}

// A damaged file is not the same as a missing one. Treating it as a new profile would let migrated
// data take the place of shortcuts that might still be rescued by hand.
TEST_F(ProfileActivationTest, UnreadableProfileShortcutsAreSetAsideAndNothingIsMigratedIntoThem) {
    writeBytes(profile("alice") + "/clips.json", "[{broken");
    DB db(defaults, root());
    db.activateProfile("alice");

    EXPECT_FALSE(db.isCopyingMedia());
    EXPECT_TRUE(db.clips().isEmpty());
    EXPECT_FALSE(defaults.contains("wexaLegacyDataClaimed"));
    // The end of the name varies, so a pattern finds the file; its bytes must be exactly the
    // damaged ones.
    const QStringList kept = QDir(profile("alice")).entryList({"clips.json.unreadable-*"});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readBytes(profile("alice") + "/" + kept[0]), "[{broken");
    EXPECT_TRUE(db.notice().contains("clips.json"));
}

TEST_F(ProfileActivationTest, ACopyThatFinishesAfterAnotherActivationChangesNothing) {
    const QString media = root() + "/Attachments";
    writeBytes(media + "/photo.png", "photo");
    writeBytes(root() + "/clips.json",
               clipsJson({Clip{.key = "/pic", .name = "p", .text = "", .files = {media + "/photo.png"}}}));
    DB db(defaults, root());
    QSignalSpy finished(&db, &DB::mediaCopyFinished);
    db.activateProfile("alice");
    db.acceptTakeOver();
    // No events have been processed since the acceptance, so the copy still counts as running even
    // if its worker is already done.
    ASSERT_TRUE(db.isCopyingMedia());
    db.activateProfile("bob");   // before the copy's result reaches the main thread
    // Bob's clip names the very path the copy would rewrite for alice, so a late result applied to
    // the wrong store would show up here.
    db.setClips({Clip{.key = "/b", .name = "b", .text = "b", .files = {media + "/photo.png"}}});

    // The wait runs the event loop, the pool is then drained, and the last call delivers what was
    // still queued. Without all that, a count of zero could merely mean the signal had not arrived
    // yet.
    QTest::qWait(300);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(db.clips()[0].files, QStringList{media + "/photo.png"});
    // Alice keeps the source paths, which stay valid: a take-over never removes its source.
    EXPECT_TRUE(readBytes(profile("alice") + "/clips.json").contains((media + "/photo.png").toUtf8()));
    // The file itself was still copied; only the rewriting of paths and the signal were dropped.
    EXPECT_EQ(readBytes(profile("alice") + "/Attachments/photo.png"), "photo");
}

}  // namespace
