// Installed applications become shortcuts after sign-in: typed in another
// window, or clicked on the Desktop apps page, they start the application.
// Attachment tiles show their enlarged preview while hovered.
#include "core/Clip.h"
#include "core/ProfileActivation.h"
#include "support/DesktopTarget.h"
#include "shortcuts/dashboard/ShortcutsPage.h"
#include "support/AccessibleTree.h"
#include "shortcuts/list/ShortcutRow.h"
#include "support/NuboApp.h"
#include "support/TestVideoClip.h"
#include "support/WindowTwin.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::e2e;
using namespace nubo::test;

namespace {

// Where things are in the main window at this size (window coordinates).
constexpr QSize windowSize{1400, 860};
constexpr QPoint myShortcutsRow{87, 184};
constexpr QPoint desktopAppsRow{90, 508};

bool pointAt(quint64 window, QPoint at) {
    return xdotool({"mousemove", "--window", QString::number(window), QString::number(at.x()), QString::number(at.y())});
}
bool clickAt(quint64 window, QPoint at) { return pointAt(window, at) && xdotool({"click", "1"}); }

// The top-level windows of `pid` that are on screen now, as "WxH".
QStringList visibleWindowSizes(qint64 pid) {
    QString ids;
    runTool("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)}, &ids);
    QStringList sizes;
    for (const QString& id : ids.split('\n', Qt::SkipEmptyParts)) {
        QString shell;
        xdotool({"getwindowgeometry", "--shell", id}, &shell);
        QString width, height;
        for (const QString& line : shell.split('\n')) {
            if (line.startsWith("WIDTH=")) width = line.mid(6);
            if (line.startsWith("HEIGHT=")) height = line.mid(7);
        }
        sizes << width + "x" + height;
    }
    return sizes;
}

struct DesktopAppsE2E : ::testing::Test {
    QTemporaryDir applications;
    QTemporaryDir launched;
    NuboApp app;
    QString marker() const { return launched.filePath("text.txt"); }

    void SetUp() override {
        // A private application folder: one application that starts the test
        // window, and one that asks not to be listed.
        const QString folder = applications.filePath("share/applications");
        QDir().mkpath(folder);
        writeLauncher(folder + "/org.test.Editor.desktop",
                      "Name=Test Editor\nExec=" + DesktopTarget::program() + " \"Launched editor\" " + marker());
        writeLauncher(folder + "/org.test.Hidden.desktop", "Name=Hidden Helper\nExec=true\nNoDisplay=true");
        qputenv("XDG_DATA_DIRS", applications.filePath("share").toUtf8());
    }
    void TearDown() override {
        // The application we had Nubo start.
        QString pids;
        runTool("xdotool", {"search", "--name", "Launched editor", "getwindowpid", "%@"}, &pids);
        for (const QString& pid : pids.split('\n', Qt::SkipEmptyParts)) runTool("kill", {pid.trimmed()});
    }
    static void writeLauncher(const QString& path, const QString& lines) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("[Desktop Entry]\nType=Application\n" + lines + "\n").toUtf8());
    }
    void signIn() {
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(app.registerAccount("dana", "correct horse"));
        ASSERT_TRUE(NuboApp::waitForProfile(wexaProfileSlug("dana")));
        ASSERT_TRUE(app.resize(windowSize));
    }
    // The stored code of the application shortcut with that id, once the sync wrote it.
    static QString storedCode(const QString& id, int timeoutMs = 10000) {
        QString code;
        waitUntil([&] {
            QFile file(NuboApp::profileClipsFile(wexaProfileSlug("dana")));
            if (!file.open(QIODevice::ReadOnly)) return false;
            for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll()).array())
                if (value.toObject().value("appBundleIdentifier").toString() == id)
                    code = value.toObject().value("key").toString();
            return !code.isEmpty();
        }, timeoutMs);
        return code;
    }
};

}  // namespace

TEST_F(DesktopAppsE2E, ATypedApplicationCodeStartsTheApplication) {
    signIn();
    EXPECT_EQ(storedCode("org.test.Editor"), "/test-editor.app");
    EXPECT_EQ(storedCode("org.test.Hidden", 0), "");   // the same sync would have written it
    DesktopTarget target("Typing here");
    ASSERT_TRUE(target.start());
    ASSERT_TRUE(NuboApp::type("\\test-editor.app "));
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(marker()); }, 10000));
    EXPECT_NE(findWindowByTitle("Launched editor", 10000), 0u);
    EXPECT_TRUE(target.waitForText("", 5000)) << target.text().toStdString();   // the code was removed
}

TEST_F(DesktopAppsE2E, ClickingTheCardOnTheDesktopAppsPageStartsTheApplication) {
    AccessibleTree::enableForChildren();
    AccessibleTree tree;
    ASSERT_TRUE(tree.connected());
    signIn();
    ASSERT_EQ(storedCode("org.test.Editor"), "/test-editor.app");
    ASSERT_TRUE(app.focusWindow());
    ASSERT_TRUE(clickAt(app.window(), desktopAppsRow));
    const QString search = QStringLiteral("Find a desktop app…"), card = QStringLiteral("Test Editor");
    ASSERT_TRUE(waitUntil([&] { return tree.findShown(search, "text").has_value(); }, 8000)) << "no Desktop apps page";
    ASSERT_TRUE(tree.clickShown(search, "text"));
    ASSERT_TRUE(NuboApp::type(card));
    // The only card the search leaves.
    ASSERT_TRUE(waitUntil([&] { return tree.findShown(card, "push button").has_value(); }, 8000));
    ASSERT_TRUE(tree.clickShown(card));
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(marker()); }, 10000));
}

TEST_F(DesktopAppsE2E, HoveringAVideoTileShowsTheEnlargedPreviewUntilThePointerLeaves) {
    QTemporaryDir media;
    const QString clip = media.filePath("take.mov");
    ASSERT_TRUE(makeTestClip(clip));
    ASSERT_TRUE(NuboApp::seedShortcuts("dana", {Clip{.key = "/take", .name = "Take", .group = "Personal",
                                                    .files = {clip}, .directMediaPaste = true}}));
    signIn();
    // Where the row's tile is once the defaults and the installed applications
    // have joined the profile: the twin lists what the real profile holds.
    ASSERT_TRUE(NuboApp::waitForFullList(wexaProfileSlug("dana")));
    WindowTwin twin(windowSize);
    twin.app().app->db().setClips(NuboApp::storedClips(wexaProfileSlug("dana")));
    twin.open("My shortcuts");
    QPoint tile;
    ASSERT_TRUE(waitUntil([&] {   // the list fills in the background
        auto* page = twin.page<ShortcutsPage>();
        for (auto* row : page ? page->findChildren<ShortcutRow*>() : QList<ShortcutRow*>())
            if (auto* thumb = row->findChild<QWidget*>("thumbnail"); thumb && row->clip().key == "/take" && thumb->isVisibleTo(row))
                tile = centreIn(thumb);
        return !tile.isNull();
    }, 10000));

    ASSERT_TRUE(app.focusWindow());
    ASSERT_TRUE(clickAt(app.window(), myShortcutsRow));
    // The pointer comes onto the tile from outside, again while the page is
    // still filling in, until the preview floats beside it.
    const auto previewShown = [&] { return visibleWindowSizes(app.pid()).contains("370x270"); };
    ASSERT_TRUE(waitUntil([&] {
        return pointAt(app.window(), QPoint(0, 0)) && pointAt(app.window(), tile) && waitUntil(previewShown, 1500);
    }, 20000)) << "no preview over the tile at " << tile.x() << "," << tile.y();
    // Away from tile and preview: it hides (0.3 s later; the timing is the unit tests' business).
    ASSERT_TRUE(pointAt(app.window(), QPoint(700, 800)));
    EXPECT_TRUE(waitUntil([&] { return !visibleWindowSizes(app.pid()).contains("370x270"); }, 3000));
}
