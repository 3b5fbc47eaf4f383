/*
 * Checks how a picker row is derived from a clip: whether a click goes to its media first, whether
 * it counts as empty, its detail line, symbol and displayed code, and where its application icon
 * comes from. The first two tests work on clips built in memory. The last one needs real files, so
 * it builds a small applications folder in a temporary directory and directs the lookup there
 * through the environment.
 */
#include "core/Clip.h"
#include "picker/PickerRowRules.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace nubo;

namespace {

const QStringList twoFiles{QStringLiteral("/m/a.png"), QStringLiteral("/m/b.png")};

struct RowCase {
    const char* what;
    Clip clip;
    bool mediaFirst;
    bool empty;
    QString detail;
    QString symbol;
};

// A clip without text is media first, even with no files. One with text needs files as well, plus
// either direct paste or a media collection among its main and further groups; that name matches
// despite case and surrounding white space. A web address replaces the text in the detail line. An
// application identifier changes detail and symbol, but a bare application path does not, and the
// row then counts its files: "0 media attachments".
TEST(PickerRow, DerivesClickBehaviourDetailAndSymbolFromTheShortcut) {
    const RowCase cases[] = {
        {"plain text", Clip{.key = "/thanks", .text = "Thank you"}, false, false, "Thank you", "text.alignleft"},
        {"line break", Clip{.key = "/a", .text = "one\ntwo"}, false, false, "one two", "text.alignleft"},
        {"text, direct paste, no files", Clip{.key = "/a", .text = "x", .directMediaPaste = true}, false, false, "x",
         "text.alignleft"},
        {"no text, two files", Clip{.key = "/a", .files = twoFiles}, true, false, "2 media attachments",
         "text.alignleft"},
        {"no text, one file", Clip{.key = "/a", .files = {"/m/a.png"}}, true, false, "1 media attachment",
         "text.alignleft"},
        {"text, files, direct paste", Clip{.key = "/a", .text = "x", .files = twoFiles, .directMediaPaste = true},
         true, false, "x", "text.alignleft"},
        {"text, files, media collection", Clip{.key = "/a", .text = "x", .group = " MEDIA FILES\n", .files = twoFiles},
         true, false, "x", "text.alignleft"},
        {"text, files, further media group",
         Clip{.key = "/a", .text = "x", .files = twoFiles, .groups = QStringList{"Sound & Media"}}, true, false, "x",
         "text.alignleft"},
        {"text, files, other collection", Clip{.key = "/a", .text = "x", .group = "Work", .files = twoFiles}, false,
         false, "x", "text.alignleft"},
        {"website with text", Clip{.key = "/w", .text = "x", .webURL = "https://example.org"}, false, false,
         "Open https://example.org in Nubo Browser", "globe"},
        {"application", Clip{.key = "/app", .text = "", .appBundleIdentifier = "org.example.App"}, true, false,
         "Open this app", "app.dashed"},
        {"application path only", Clip{.key = "/app", .appPath = "/usr/bin/true"}, true, false,
         "0 media attachments", "text.alignleft"},
        {"nothing at all", Clip{.key = "/e"}, true, true, "0 media attachments", "text.alignleft"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isMediaFirst(c.clip), c.mediaFirst) << c.what;
        EXPECT_EQ(isEmptyShortcut(c.clip), c.empty) << c.what;
        EXPECT_EQ(shortcutDetailText(c.clip), c.detail) << c.what;
        EXPECT_EQ(shortcutRowSymbol(c.clip), c.symbol) << c.what;
    }
}

// Only a leading "/" is turned into a backslash; a key without one is shown unchanged.
TEST(PickerRow, ShowsStoredCodesWithABackslash) {
    EXPECT_EQ(shortcutDisplayCode(Clip{.key = "/thanks"}), "\\thanks");
    EXPECT_EQ(shortcutDisplayCode(Clip{.key = "thanks"}), "thanks");
}

TEST(PickerRow, FindsTheApplicationByPathThenByDesktopEntry) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Both variables point into the temporary folder, so desktop entries installed on the machine
    // cannot affect the results.
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    qputenv("XDG_DATA_DIRS", dir.path().toUtf8() + "/none");
    // Opening a file for writing does not create its parent folders, so this one has to exist
    // first.
    QDir(dir.path()).mkpath(QStringLiteral("applications"));
    const QString entry = dir.filePath(QStringLiteral("applications/org.example.Editor.desktop"));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nName=Editor\nExec=true\n");
    // Closing flushes the entry to disk before the lookups below read it.
    file.close();
    const QString binary = dir.filePath(QStringLiteral("editor"));
    // Opening for writing is enough to create the file. It stays empty, so the lookup below
    // accepts a path that merely exists.
    QFile(binary).open(QIODevice::WriteOnly);

    EXPECT_EQ(desktopIconURL(Clip{.appPath = binary}), binary);
    // A path that is gone falls through to the identifier.
    EXPECT_EQ(desktopIconURL(Clip{.appBundleIdentifier = "org.example.Editor", .appPath = "/gone/editor"}), entry);
    EXPECT_EQ(desktopIconURL(Clip{.appBundleIdentifier = "org.example.Editor.desktop"}), entry);
    EXPECT_EQ(desktopIconURL(Clip{.appBundleIdentifier = "org.example.Unknown"}), std::nullopt);
    // Joined to the applications folder, this identifier would lead to the entry written above.
    // The empty result shows that an identifier cannot step out through a path.
    EXPECT_EQ(desktopIconURL(Clip{.appBundleIdentifier = "../applications/org.example.Editor"}), std::nullopt);
    EXPECT_EQ(desktopIconURL(Clip{.text = "x"}), std::nullopt);
}

}  // namespace
