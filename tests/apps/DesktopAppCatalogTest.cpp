/*
 * Checks how launcher files become the list of desktop apps. The tests write .desktop files into
 * temporary folders and scan them, either directly with given folders and a locale, or with both
 * taken from the environment, or through a catalog object. The direct scan returns its list at
 * once, while the catalog answers later through a callback and signals the start and end of its
 * work. Folders are passed with the lowest priority first, so a later folder's entry replaces an
 * earlier one with the same id.
 */
#include "apps/desktop/DesktopAppCatalog.h"

#include "support/TestTime.h"
#include "support/XdgApplications.h"
#include "trigger/DesktopEntry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace nubo;

namespace {

using test::ScopedEnv;

struct DesktopAppScan : ::testing::Test, test::XdgApplications {};

// Puts id and name in one string, so a single list comparison checks the ids, the names and the
// order together.
QStringList describe(const QList<DesktopApp>& apps) {
    QStringList out;
    for (const DesktopApp& a : apps) out << a.bundleIdentifier + " | " + a.name;
    return out;
}

}  // namespace

TEST_F(DesktopAppScan, TheScanKeepsOneVisibleApplicationPerIdAndTheUsersCopyWins) {
    launcher(system(), "org.example.Editor.desktop", "Name=System Editor");
    // The returned path is kept to show below that the user's file, and not only its name, ended
    // up in the list.
    const QString mine = launcher(user(), "org.example.Editor.desktop", "Name=My Editor\nIcon=accessories-text-editor");
    launcher(system(), "masked.desktop", "Name=Masked");
    launcher(user(), "masked.desktop", "Name=Masked\nNoDisplay=true");   // the user hides a system entry
    launcher(system(), "gone.desktop", "Name=Gone\nHidden=true");
    write(system(), "site.desktop", "[Desktop Entry]\nType=Link\nName=Site\nURL=https://a.example\n");
    launcher(system(), "kde/org.kate.desktop", "Name=Kate");                // subfolders give dashed ids
    launcher(system(), "SHOUT.DESKTOP", "Name=Shout");                      // the suffix in capitals counts
    launcher(system(), "nameless.desktop", "Comment=no name");              // the stem stands in
    write(system(), "garbage.desktop", "not a launcher at all");       // unreadable: listed under its stem
    launcher(system(), ".secret.desktop", "Name=Secret");                   // hidden items are skipped
    launcher(system(), ".cache/inner.desktop", "Name=Inner");
    launcher(system(), "notes.txt", "Name=Not a launcher");
    // The link points back at the folder that holds it, so following it would meet the same
    // launchers again.
    QFile::link(system(), system() + "/loop");                          // a linked folder is not entered

    // The folder that does not exist adds nothing and does not stop the scan of the one after it.
    const auto apps = DesktopAppCatalog::discover({system(), temp.filePath("missing"), user()}, "C");
    // The order is by name without regard to case: garbage, Kate, My Editor, nameless, Shout. By
    // character code, Kate, My Editor and Shout would all come before garbage.
    EXPECT_EQ(describe(apps), (QStringList{"garbage | garbage", "kde-org.kate | Kate", "org.example.Editor | My Editor",
                                           "nameless | nameless", "SHOUT | Shout"}));
    const DesktopApp editor = apps[2];
    EXPECT_EQ(editor.path, mine);
    EXPECT_EQ(editor.icon, "accessories-text-editor");
}

TEST_F(DesktopAppScan, NamesFollowTheLocaleAndSortWithoutRegardToCase) {
    launcher(system(), "writer.desktop", "Name=Writer\nName[de]=Schreiber\nName[de_AT]=Schreiberling\nName[sr@latin]=Pisac");
    launcher(system(), "b.desktop", "Name=beta");
    launcher(system(), "a.desktop", "Name=Alpha");
    launcher(system(), "a2.desktop", "Name=alpha 2");
    struct Case { const char* locale; const char* writer; };
    // The encoding is ignored and the most specific name wins. "de_DE" has no name of its own and
    // falls back to "de", "de_AT" matches although "@euro" follows it, "sr_RS@latin" drops the
    // country but keeps the modifier, and French gets the plain name.
    for (const Case& c : {Case{"C", "Writer"}, Case{"de_DE.UTF-8", "Schreiber"}, Case{"de_AT.UTF-8@euro", "Schreiberling"},
                          Case{"sr_RS@latin", "Pisac"}, Case{"fr_FR.UTF-8", "Writer"}}) {
        const auto apps = DesktopAppCatalog::discover({system()}, c.locale);
        ASSERT_EQ(apps.size(), 4) << c.locale;
        // Writer, Schreiber, Schreiberling and Pisac all sort after beta, so the translated app is
        // at index 3 in every case.
        EXPECT_EQ(apps[3].name, c.writer) << c.locale;
        EXPECT_EQ(describe(apps.mid(0, 3)), (QStringList{"a | Alpha", "a2 | alpha 2", "b | beta"})) << c.locale;
    }
}

TEST_F(DesktopAppScan, FoldersComeFromTheEnvironmentLowestPriorityFirst) {
    // XDG_DATA_DIRS names the most important folder first, the reverse of the order that
    // applicationFolders() returns.
    ScopedEnv dirs("XDG_DATA_DIRS", (temp.filePath("system") + ":" + temp.filePath("vendor")).toUtf8());
    // LC_ALL and LC_MESSAGES outrank LANG, so both are emptied to let LANG decide the language.
    ScopedEnv all("LC_ALL", QByteArray());
    ScopedEnv messages("LC_MESSAGES", QByteArray());
    ScopedEnv lang("LANG", "de_DE.UTF-8");
    const QStringList folders = DesktopEntry::applicationFolders();
    // Only the last three folders are compared, since others of lower priority may come before
    // them.
    EXPECT_EQ(folders.mid(folders.size() - 3),
              (QStringList{temp.filePath("vendor/applications"), system(), user()}));

    launcher(temp.filePath("vendor/applications"), "tool.desktop", "Name=Vendor Tool");
    launcher(system(), "tool.desktop", "Name=Tool\nName[de]=Werkzeug");
    const auto apps = DesktopAppCatalog::discover();
    ASSERT_EQ(describe(apps).filter("tool |").size(), 1);
    // This one string shows two things: the system folder beat the vendor folder, and the name
    // came from the German entry.
    EXPECT_EQ(describe(apps).filter("tool |").first(), "tool | Werkzeug");
}

TEST_F(DesktopAppScan, ARefreshWhileScanningIsDroppedWithItsCompletion) {
    launcher(system(), "one.desktop", "Name=One");
    DesktopAppCatalog catalog;
    EXPECT_FALSE(catalog.lastScan().isValid());
    QSignalSpy scanning(&catalog, &DesktopAppCatalog::isScanningChanged);
    int first = 0;
    int second = 0;
    QList<DesktopApp> received;
    catalog.refresh([&](const QList<DesktopApp>& apps) {
        ++first;
        received = apps;
    });
    EXPECT_TRUE(catalog.isScanning());
    // This call comes before any events have run, so the first scan is still under way. Its
    // callback is dropped, not queued for later.
    catalog.refresh([&](const QList<DesktopApp>&) { ++second; });
    ASSERT_TRUE(nubo::test::waitFor([&] { return first == 1; }, 5000));
    // Gives a second completion time to arrive, since a count of 0 taken at once would prove
    // little.
    QTest::qWait(50);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(scanning.count(), 2);   // true, then false: one scan
    EXPECT_FALSE(catalog.isScanning());
    EXPECT_TRUE(catalog.lastScan().isValid());
    EXPECT_EQ(received, catalog.apps());
    EXPECT_EQ(describe(received).filter("one |"), QStringList{"one | One"});
}
