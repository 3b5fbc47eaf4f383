#include "platform/linux/IconThemeLookup.h"

#include "platform/support/WatchedFifo.h"
#include "support/ChildRun.h"
#include "support/TestFiles.h"
#include "support/TestTime.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>

#include <sys/resource.h>

using namespace nubo;

namespace {

// A small desktop's icons: a user and a system folder, the current theme
// "Current" inheriting "Parent" (which inherits it back), hicolor and a
// folder of unthemed pixmaps. Every file is an empty stand-in: only names are
// looked up.
struct FakeIconTree {
    QTemporaryDir temp;
    QString user = temp.filePath("home/icons");
    QString system = temp.filePath("system/icons");
    QString pixmaps = temp.filePath("pixmaps");

    FakeIconTree() {
        test::writeFile(system + "/Current/index.theme",
                        "[Icon Theme]\nName=Current\nName[de]=Aktuell\nInherits=Parent\n"
                        "Directories=48x48/apps,scalable/apps\n\n"
                        "[48x48/apps]\nSize=48\nType=Fixed\n\n"
                        "[scalable/apps]\nSize=64\nType=Scalable\nMinSize=60\nMaxSize=256\n");
        test::writeFile(system + "/Parent/index.theme",
                        "[Icon Theme]\nInherits=Current\nDirectories=32x32/apps\n[32x32/apps]\nSize=32\n");
        test::writeFile(system + "/hicolor/index.theme",
                        "[Icon Theme]\nName=Hicolor\n# sizes, smallest first\n"
                        "Directories=16x16/apps,32x32/apps,48x48/apps,24x24@2/apps,../../outside\n"
                        "[16x16/apps]\nSize=16\nType=Threshold\n"
                        "[32x32/apps]\nSize=32\nType=Threshold\n"
                        "[48x48/apps]\nSize=48\nType=Threshold\n"
                        "[24x24@2/apps]\nSize=24\nScale=2\nType=Fixed\n"
                        "[../../outside]\nSize=48\n");
        for (const char* file : {
                 "system/icons/Current/48x48/apps/editor.png",
                 "system/icons/Current/48x48/apps/mail.png",
                 "home/icons/Current/48x48/apps/mail.png",
                 "system/icons/Current/48x48/apps/viewer.png",
                 "system/icons/Current/48x48/apps/viewer.svg",
                 "system/icons/Current/48x48/apps/old.gif",
                 "system/icons/Current/scalable/apps/drawing.svg",
                 "system/icons/Parent/32x32/apps/terminal.png",
                 "system/icons/hicolor/16x16/apps/calculator.png",
                 "system/icons/hicolor/16x16/apps/player.png",
                 "system/icons/hicolor/48x48/apps/player.png",
                 "system/icons/hicolor/16x16/apps/clock.png",
                 "system/icons/hicolor/32x32/apps/clock.png",
                 "system/icons/hicolor/24x24@2/apps/camera.png",
                 "system/icons/hicolor/48x48/apps/calculator.png",
                 "system/outside/outside.png",
                 "pixmaps/legacy.xpm",
                 "pixmaps/secret.png",
             })
            test::writeFile(temp.filePath(file), {});
        QDir().mkpath(system + "/Current/48x48/apps/folder.png");   // a folder named like an icon
    }

    IconThemeLookup lookup(const QString& theme = "Current") const {
        return IconThemeLookup({theme, {user, system}, {user, system, pixmaps}, {"png", "svg", "xpm"}});
    }
};

// Holds this process to `more` bytes of data beyond what it has: a lookup
// that reads a device for ever then fails soon rather than fill the machine.
void limitDataGrowth(qint64 more) {
    QFile status("/proc/self/status");
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    const QByteArray text = status.readAll();
    const qsizetype at = text.indexOf("VmData:");
    ASSERT_GE(at, 0);
    const qint64 kilobytes = text.mid(at + 7, text.indexOf('\n', at) - at - 7).trimmed().split(' ').value(0).toLongLong();
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_DATA, &limit), 0);
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, rlim_t(kilobytes * 1024 + more));
    ASSERT_EQ(::setrlimit(RLIMIT_DATA, &limit), 0);
}

}  // namespace

TEST(IconThemeLookup, FindsTheFileAThemeNameDrawsAtTheSizeNearestTheAsked) {
    FakeIconTree tree;
    ASSERT_TRUE(tree.temp.isValid());
    const struct {
        const char* what;
        const char* name;
        int size;
        QString file;   // empty: none
    } cases[] = {
        {"the current theme's", "editor", 48, tree.system + "/Current/48x48/apps/editor.png"},
        {"the user's folder first", "mail", 48, tree.user + "/Current/48x48/apps/mail.png"},
        {"png before svg", "viewer", 48, tree.system + "/Current/48x48/apps/viewer.png"},
        {"a scalable folder that draws the size", "drawing", 128, tree.system + "/Current/scalable/apps/drawing.svg"},
        {"an older launcher's file name", "editor.png", 48, tree.system + "/Current/48x48/apps/editor.png"},
        {"an inherited theme's", "terminal", 48, tree.system + "/Parent/32x32/apps/terminal.png"},
        {"hicolor after the themes", "calculator", 48, tree.system + "/hicolor/48x48/apps/calculator.png"},
        {"the nearest size", "player", 42, tree.system + "/hicolor/48x48/apps/player.png"},
        {"the nearest size, smaller", "player", 20, tree.system + "/hicolor/16x16/apps/player.png"},
        {"the size within a folder's threshold", "clock", 30, tree.system + "/hicolor/32x32/apps/clock.png"},
        {"the larger of two as near", "clock", 24, tree.system + "/hicolor/32x32/apps/clock.png"},
        {"a scaled folder's pixels", "camera", 48, tree.system + "/hicolor/24x24@2/apps/camera.png"},
        {"the unthemed pixmaps last", "legacy", 48, tree.pixmaps + "/legacy.xpm"},
        {"a kind that is not read", "old", 48, {}},
        {"a folder named like one", "folder", 48, {}},
        {"a name with a slash", "apps/editor", 48, {}},
        {"a name that climbs", "../../pixmaps/secret", 48, {}},
        {"a name of dots", "..", 48, {}},
        {"a folder the theme names outside itself", "outside", 48, {}},
        {"an empty name", "", 48, {}},
        {"missing everywhere, through the circle of themes", "nothing", 48, {}},
    };
    IconThemeLookup lookup = tree.lookup();
    for (const auto& c : cases) EXPECT_EQ(lookup.iconFile(c.name, c.size), c.file) << c.what;
}

TEST(IconThemeLookup, WithoutACurrentThemeOnlyHicolorAndThePixmapsAnswer) {
    FakeIconTree tree;
    for (const char* theme : {"", "Unknown"}) {
        IconThemeLookup lookup = tree.lookup(theme);
        EXPECT_EQ(lookup.iconFile("editor", 48), "") << theme;
        EXPECT_EQ(lookup.iconFile("calculator", 48), tree.system + "/hicolor/48x48/apps/calculator.png") << theme;
        EXPECT_EQ(lookup.iconFile("legacy", 48), tree.pixmaps + "/legacy.xpm") << theme;
    }
}

// An index.theme is anyone's file. A pipe would hold the lookup until someone
// wrote to it, and a link to a device would read for ever: neither is opened,
// and the lookup goes on to hicolor. The lookups run in a child of this test,
// which fails rather than waits when one is held.
TEST(IconThemeLookup, AnIndexThatIsAPipeOrADeviceIsNeverOpened) {
    static const char childMarker[] = "NUBO_TEST_ICON_INDEX";
    if (const auto job = test::childJob(childMarker)) {
        limitDataGrowth(qint64(256) << 20);
        const QString system = job->value(0);
        IconThemeLookup lookup({job->value(1), {system}, {}, {"png"}});
        EXPECT_EQ(lookup.iconFile("calculator", 48), system + "/hicolor/48x48/apps/calculator.png");
        return;
    }
    FakeIconTree tree;
    QDir().mkpath(tree.system + "/Piped");
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.system + "/Piped/index.theme").constData(), 0600), 0);
    QDir().mkpath(tree.system + "/Endless");
    ASSERT_TRUE(QFile::link("/dev/zero", tree.system + "/Endless/index.theme"));
    for (const char* theme : {"Piped", "Endless"}) {
        QProcess child;
        test::startChild(child, childMarker, {tree.system, theme});
        const auto ending = qScopeGuard([&] {
            child.kill();
            child.waitForFinished();
        });
        if (!child.waitForFinished(test::scaledMs(10'000))) {
            ADD_FAILURE() << theme << ": the lookup is held";
            continue;
        }
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << theme;
        EXPECT_EQ(child.exitCode(), 0) << theme;
    }

    // A pipe's reader would be let go here: it is not even opened.
    QDir().mkpath(tree.system + "/Watched");
    test::WatchedFifo index(tree.system + "/Watched/index.theme");
    EXPECT_EQ(tree.lookup("Watched").iconFile("calculator", 48), tree.system + "/hicolor/48x48/apps/calculator.png");
    EXPECT_FALSE(index.opened());
}

// A theme listing thousands of folders, or holding very many files, costs
// seconds to list: it is cut off, and what was found by then is kept.
TEST(IconThemeLookup, AThemeTooLargeIsCutOffWithWhatWasFoundSoFar) {
    QTemporaryDir temp;
    const QString many = temp.filePath("icons/Many");
    QByteArray index = "[Icon Theme]\nDirectories=";
    QByteArray groups;
    constexpr int folders = 10'000;
    for (int i = 0; i < folders; ++i) {
        index += "f" + QByteArray::number(i) + ",";
        groups += "[f" + QByteArray::number(i) + "]\nSize=48\n";
    }
    test::writeFile(many + "/index.theme", index + "\n" + groups);
    test::writeFile(many + "/f0/first.png", {});
    test::writeFile(many + "/f" + QString::number(folders - 1) + "/last.png", {});
    IconThemeLookup lookup({"Many", {temp.filePath("icons")}, {}, {"png"}});
    EXPECT_EQ(lookup.iconFile("first", 48), many + "/f0/first.png");
    EXPECT_EQ(lookup.iconFile("last", 48), "");

    // Every entry listed counts, an icon or not; the first folder fills the allowance.
    const QString full = temp.filePath("icons/Full");
    test::writeFile(full + "/index.theme",
                    "[Icon Theme]\nDirectories=a,b\n[a]\nSize=48\n[b]\nSize=48\n");
    for (const char* file : {"a/one.png", "a/two.png", "a/notes.txt", "b/three.png"})
        test::writeFile(full + "/" + file, {});
    IconThemeLookup cut({"Full", {temp.filePath("icons")}, {}, {"png"}}, {.files = 3});
    EXPECT_EQ(cut.iconFile("one", 48), full + "/a/one.png");
    EXPECT_EQ(cut.iconFile("three", 48), "");
}
