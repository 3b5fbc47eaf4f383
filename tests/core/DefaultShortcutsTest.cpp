/*
 * Checks how the built-in shortcuts are merged into a user's clip list, and how the default
 * collection names are added to a list of names. Each merge test builds a list, passes it to
 * mergeDefaultShortcuts, which edits it in place and returns whether it changed anything, then
 * inspects the same list. The cases run from a nearly empty list to a repeated merge, user-spelled
 * codes and the older launch code. Lists go through the two local helpers so that order and single
 * entries can be checked separately.
 */
#include "core/DefaultShortcuts.h"

#include <gtest/gtest.h>

using namespace nubo;

namespace {

const OwnApplication own{QStringLiteral("nubo.desktop"), QStringLiteral("/usr/share/applications/nubo.desktop")};

// Keeps list order, so comparing two results also catches a reordered or duplicated clip.
QStringList keys(const QList<Clip>& clips) {
    QStringList out;
    for (const Clip& clip : clips) out << clip.key;
    return out;
}

// The match is case-sensitive, unlike the merge's own. The pointer refers into the list, so it
// holds only until that list is modified, and it is null when no key matches.
const Clip* find(const QList<Clip>& clips, const QString& key) {
    for (const Clip& clip : clips)
        if (clip.key == key) return &clip;
    return nullptr;
}

}  // namespace

TEST(DefaultShortcuts, AnEmptyProfileGetsThirtyTwoShortcutsInTableOrder) {
    QList<Clip> clips{Clip{.key = "/ty", .name = "Thanks"}};
    ASSERT_TRUE(mergeDefaultShortcuts(clips, own));
    // One existing clip plus 32 defaults. It is an ASSERT because the fixed indexes below would
    // run past the end of a shorter list.
    ASSERT_EQ(clips.size(), 33);
    // Dropping the user's "/ty" makes index 0 the first default, so added.at(i) is clips[i + 1].
    const QStringList added = keys(clips).mid(1);
    EXPECT_EQ(added.mid(0, 3), (QStringList{"/google.web", "/facebook.web", "/fb.web"}));
    // The indexes checked here and below pin the block edges: 0-10 websites, 11-20 AI engines,
    // 21-30 portraits and 31 the launch shortcut, so 11 + 10 + 10 + 1 = 32.
    EXPECT_EQ(added.at(10), "/amazon.web");
    EXPECT_EQ(added.at(11), "/chatgpt.ai");
    EXPECT_EQ(added.at(20), "/metaai.ai");
    EXPECT_EQ(added.at(21), "/einstein.media");
    EXPECT_EQ(added.at(30), "/shakespeare.media");
    EXPECT_EQ(added.at(31), "/nubo");

    const Clip& link = clips[1];
    EXPECT_EQ(link.name, "Google");
    EXPECT_EQ(link.group, "Websites & URLs");
    EXPECT_EQ(link.webURL, "https://www.google.com");
    EXPECT_EQ(link.directMediaPaste, false);
    EXPECT_TRUE(link.text.isEmpty() && link.files.isEmpty() && !link.groups && !link.defaultMediaArticle);
    EXPECT_EQ(find(clips, "/copilot.ai")->group, "AI Engines");
    EXPECT_EQ(find(clips, "/copilot.ai")->name, "Microsoft Copilot");
    // The two Facebook rows open the same address.
    EXPECT_EQ(find(clips, "/fb.web")->webURL, find(clips, "/facebook.web")->webURL);

    const Clip& portrait = *find(clips, "/einstein.media");
    EXPECT_EQ(portrait.group, "Media files");
    EXPECT_EQ(portrait.directMediaPaste, true);
    EXPECT_EQ(portrait.defaultMediaArticle, "Albert_Einstein");
    EXPECT_TRUE(portrait.files.isEmpty() && !portrait.webURL);

    const Clip& launch = clips.last();
    EXPECT_EQ(launch.name, "Open Nubo");
    EXPECT_EQ(launch.group, "Applications");
    EXPECT_EQ(launch.appBundleIdentifier, own.bundleIdentifier);
    EXPECT_EQ(launch.appPath, own.path);
    EXPECT_EQ(portraitsWithoutPicture(clips).size(), 10);
}

TEST(DefaultShortcuts, ASecondPassAddsNothingAndOnlyRestoresWhatTheDefaultsOwn) {
    QList<Clip> clips;
    mergeDefaultShortcuts(clips, own);
    // A snapshot by value: later edits to clips do not reach it.
    const QList<Clip> first = clips;
    EXPECT_FALSE(mergeDefaultShortcuts(clips, own));
    EXPECT_EQ(keys(clips), keys(first));

    // A cleared address comes back, a changed one stays; the launch shortcut is re-aimed.
    for (Clip& clip : clips) {
        if (clip.key == "/google.web") clip.webURL.reset();
        if (clip.key == "/reddit.web") clip.webURL = "https://old.reddit.com";
        if (clip.key == "/nubo") {
            clip.name = "Mine";
            clip.group = "Work";
            clip.text = "kept";
            clip.appPath = "/elsewhere";
        }
    }
    // With no bundle identifier here, the one stored by the first pass must be cleared, not left
    // beside the new path.
    const OwnApplication moved{std::nullopt, QStringLiteral("/opt/nubo/nubo")};
    EXPECT_TRUE(mergeDefaultShortcuts(clips, moved));
    EXPECT_EQ(clips.size(), first.size());
    EXPECT_EQ(find(clips, "/google.web")->webURL, "https://www.google.com");
    EXPECT_EQ(find(clips, "/reddit.web")->webURL, "https://old.reddit.com");
    const Clip& launch = *find(clips, "/nubo");
    EXPECT_EQ(launch.name, "Open Nubo");
    EXPECT_EQ(launch.group, "Applications");
    EXPECT_EQ(launch.text, "kept");
    EXPECT_FALSE(launch.appBundleIdentifier);
    EXPECT_EQ(launch.appPath, "/opt/nubo/nubo");
}

TEST(DefaultShortcuts, TheUsersOwnSpellingOfADefaultCodeServesAsThatDefault) {
    const Clip mine{.key = "/Google.web", .name = "My search", .text = "hello", .group = "Work"};
    const Clip boss{.key = "/WEXA", .name = "Boss", .group = "Work"};
    const Clip pictured{.key = "/Curie.MEDIA", .name = "Marie", .files = {"/tmp/curie.png"},
                        .defaultMediaArticle = "Marie_Curie"};
    QList<Clip> clips{mine, boss, pictured};
    mergeDefaultShortcuts(clips, own);
    // Each of the three clips stands in for one default, so only 29 are appended and the total is
    // 32.
    EXPECT_EQ(clips.size(), 3 + 32 - 3);
    EXPECT_EQ(clips[0].key, "/Google.web");
    EXPECT_EQ(clips[0].name, "My search");
    // The address is filled in even though the clip has its own name and text, which stay.
    EXPECT_EQ(clips[0].webURL, "https://www.google.com");
    EXPECT_EQ(clips[1].key, "/WEXA");
    // "/WEXA" matches the older launch code ignoring case: the key keeps its spelling while the
    // name is taken over.
    EXPECT_EQ(clips[1].name, "Open Nubo");
    EXPECT_EQ(clips[2].name, "Marie");   // a present portrait is left alone
    // A portrait that has its picture starts no download.
    const QList<Clip> waiting = portraitsWithoutPicture(clips);
    // Ten portraits less the one that already has a file.
    EXPECT_EQ(waiting.size(), 9);
    for (const Clip& clip : waiting) EXPECT_NE(clip.key, "/Curie.MEDIA");
}

// Libraries seeded under the old name launch with "/wexa": it keeps working and
// no second launch shortcut joins it; where both are present the new one is ours.
TEST(DefaultShortcuts, ALibrarySeededUnderTheOldNameKeepsItsLaunchCode) {
    QList<Clip> seeded;
    mergeDefaultShortcuts(seeded, own);
    // Assigning over the clip keeps its position, so the key order compared below is meaningful.
    for (Clip& clip : seeded)
        if (clip.key == "/nubo") clip = Clip{.key = "/wexa", .name = "Open Wexa", .group = "Applications", .appPath = "/old/wexa"};
    const QStringList before = keys(seeded);
    // True although no key is added: the name and path of the old launch clip change.
    EXPECT_TRUE(mergeDefaultShortcuts(seeded, own));
    EXPECT_EQ(keys(seeded), before);
    const Clip& legacy = *find(seeded, "/wexa");
    EXPECT_EQ(legacy.name, "Open Nubo");
    EXPECT_EQ(legacy.appPath, own.path);

    QList<Clip> both{Clip{.key = "/wexa", .name = "Mine", .group = "Work"}, Clip{.key = "/nubo", .name = "Old"}};
    mergeDefaultShortcuts(both, own);
    // With "/nubo" present, "/wexa" is an ordinary user clip and gets neither name nor path.
    EXPECT_EQ(both[0].name, "Mine");
    EXPECT_FALSE(both[0].appPath);
    EXPECT_EQ(both[1].name, "Open Nubo");
    EXPECT_EQ(both[1].appPath, own.path);
}

TEST(DefaultShortcuts, MissingCollectionsAreAppendedOnceIgnoringCase) {
    // "ai engines" counts as "AI Engines" and keeps its spelling, so three names are appended, not
    // four.
    EXPECT_EQ(withDefaultShortcutCollections({"Work", "ai engines"}),
              (QStringList{"Work", "ai engines", "Websites & URLs", "Media files", "Applications"}));
    const QStringList full = withDefaultShortcutCollections({});
    EXPECT_EQ(withDefaultShortcutCollections(full), full);
}
