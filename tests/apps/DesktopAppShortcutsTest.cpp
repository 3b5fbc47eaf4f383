/*
 * Covers the way from a scanned app to its stored shortcut. The app's name is shortened to a stem,
 * the stem becomes a key that no clip uses yet, and the clip keeps the app's id, by which later
 * scans find it again. The merge is first tested on plain lists, then through the database, where
 * a sync asked for too early waits until the profile is loaded and one that finds nothing new
 * leaves the clips alone.
 */
#include "apps/desktop/DesktopAppShortcuts.h"

#include "core/Clip.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "support/TestTime.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace nubo;
namespace shortcuts = nubo::desktopAppShortcuts;

namespace {

// The path is derived from the id, so the tests can tell the expected appPath without looking it
// up.
DesktopApp app(const QString& id, const QString& name) { return {id, name, "/apps/" + id + ".desktop", {}}; }

QStringList keysOf(const QList<Clip>& clips) {
    QStringList keys;
    for (const Clip& clip : clips) keys << clip.key;
    return keys;
}

}  // namespace

TEST(DesktopAppShortcuts, StemsAreShortLowerCaseWordsJoinedByDashes) {
    // Runs of other characters become one dash, outer blanks go, and the result is cut to 15
    // characters. "visual-studio-code" has 18 and ends at "visual-studio-c"; "microsoft-word-x"
    // has 16 and keeps its last dash. Letters outside a to z are not kept, and "app" stands in
    // when nothing is left.
    const std::pair<const char*, const char*> cases[] = {
        {"Visual Studio Code", "visual-studio-c"}, {"My Photo Tool", "my-photo-tool"}, {"!!!", "app"},
        {"", "app"}, {"Microsoft Word X", "microsoft-word-"}, {"  GIMP 2.10 ", "gimp-2-10"}, {"Émile", "mile"},
    };
    for (const auto& [name, stem] : cases) EXPECT_EQ(shortcuts::stem(name), stem) << name;
}

TEST(DesktopAppShortcuts, NewAppsGetFreeCodesAndKnownAppsKeepTheirs) {
    const QList<Clip> stored{
        Clip{.key = "/Visual-Studio-C.app", .name = "Mine"},   // taken, whatever the letter case
        Clip{.key = "/old.app", .name = "Old Name", .text = "kept", .group = "Work", .appBundleIdentifier = "org.renamed",
             .appPath = "/old/path.desktop"},
    };
    const QList<DesktopApp> apps{app("code.a", "Visual Studio Code"), app("code.b", "Visual Studio Codium"),
                                 app("org.renamed", "New Name"), app("sym.a", "!!!"), app("sym.b", "???"),
                                 app("word", "Microsoft Word X")};
    const QList<Clip> clips = shortcuts::synced(stored, apps);
    EXPECT_EQ(keysOf(clips), (QStringList{"/Visual-Studio-C.app", "/old.app", "/visual-studio-1.app",
                                          "/visual-studio-2.app", "/app.app", "/app-1.app", "/microsoft-word-.app"}));
    // Matched by its id: name, path and group follow the scan, while the key and the text stay as
    // they were.
    const Clip& renamed = clips[1];
    EXPECT_EQ(renamed.name, "New Name");
    EXPECT_EQ(renamed.appPath, "/apps/org.renamed.desktop");
    EXPECT_EQ(renamed.group, "Applications");
    EXPECT_EQ(renamed.text, "kept");
    const Clip& made = clips[2];
    EXPECT_EQ(made.name, "Visual Studio Code");
    EXPECT_EQ(made.group, "Applications");
    EXPECT_EQ(made.appBundleIdentifier, "code.a");
    EXPECT_EQ(made.appPath, "/apps/code.a.desktop");
    EXPECT_EQ(made.directMediaPaste, false);
    EXPECT_TRUE(made.text.isEmpty() && made.files.isEmpty());

    // A second run adds nothing; the lookup finds each app's stored code.
    EXPECT_EQ(keysOf(shortcuts::synced(clips, apps)), keysOf(clips));
    // The lookup goes from app id to key, so an app that was renamed still leads to its old code.
    const auto codes = shortcuts::storedCodes(clips);
    EXPECT_EQ(codes.value("code.b"), "/visual-studio-2.app");
    EXPECT_EQ(codes.value("org.renamed"), "/old.app");
}

TEST(DesktopAppShortcuts, TheProfileIsWrittenOnceTheScanAndTheLibraryAreIn) {
    QTemporaryDir folder;
    Defaults defaults;
    // With background loading the profile is not ready when activateProfile() returns, which is
    // the state the first sync needs.
    DB db(defaults, folder.path(), DB::Loading::Background);
    db.activateProfile("alice");
    // The scan finished first: the sync waits for the profile.
    shortcuts::sync(db, {app("org.editor", "Text Editor")});
    ASSERT_TRUE(nubo::test::waitFor([&] { return db.isLoaded(); }, 5000));
    // A second wait, because the delayed sync may run only after isLoaded() has turned true.
    ASSERT_TRUE(nubo::test::waitFor([&] { return keysOf(db.clips()).contains("/text-editor.app"); }, 2000));

    // Takes "Applications" out of the collections, so that the later sync can be seen to put it
    // back.
    db.setCollections(QStringList{"Personal"});
    // Created after the first sync has been written, so it counts only what the calls below cause.
    QSignalSpy clipsChanged(&db, &DB::clipsChanged);
    shortcuts::sync(db, {});   // an empty scan writes nothing
    EXPECT_EQ(clipsChanged.count(), 0);
    EXPECT_EQ(db.collections(), QStringList{"Personal"});
    shortcuts::sync(db, {app("org.editor", "Text Editor")});
    EXPECT_EQ(clipsChanged.count(), 0) << "a scan that finds the apps as stored leaves the shortcuts alone";
    // The collection is restored even though no clip had to change, and it is added after the
    // existing one.
    EXPECT_EQ(db.collections(), (QStringList{"Personal", "Applications"}));
    EXPECT_EQ(keysOf(db.clips()).count("/text-editor.app"), 1);

    // A renamed app is written; a new one too.
    shortcuts::sync(db, {app("org.editor", "Editor")});
    EXPECT_EQ(clipsChanged.count(), 1);
    shortcuts::sync(db, {app("org.editor", "Editor"), app("org.paint", "Paint")});
    // One more signal than before: the unchanged Editor and the new Paint together cause a single
    // write.
    EXPECT_EQ(clipsChanged.count(), 2);
    EXPECT_EQ(keysOf(db.clips()).count("/paint.app"), 1);
}
