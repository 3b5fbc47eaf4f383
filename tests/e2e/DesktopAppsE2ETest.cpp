// Installed applications become shortcuts after sign-in: typed in another
// window, or clicked on the Desktop apps page, they start the application.
// Attachment tiles show their enlarged preview while hovered.
#include "core/Clip.h"
#include "core/ProfileActivation.h"
#include "support/AccessibleTree.h"
#include "support/DesktopTarget.h"
#include "support/NuboApp.h"
#include "support/TestVideoClip.h"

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
constexpr QPoint desktopAppsSearch{800, 185};
constexpr QPoint firstCard{355, 389};

bool pointAt(quint64 window, QPoint at) {
    return xdotool({"mousemove", "--window", QString::number(window), QString::number(at.x()), QString::number(at.y())});
}
bool clickAt(quint64 window, QPoint at) { return pointAt(window, at) && xdotool({"click", "1"}); }

struct DesktopAppsE2E : ::testing::Test {
    QTemporaryDir applications;
    QTemporaryDir launched;
    AccessibleTree tree;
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
        AccessibleTree::enableForChildren();
    }
    // Clicks the sidebar's row once the accessibility bus shows it on screen.
    bool openSection(const QString& section) {
        return waitUntil([&] { return tree.clickShown(section); }, 10000);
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
        ASSERT_TRUE(xdotool({"windowsize", QString::number(app.window()), QString::number(largeWindow.width()),
                             QString::number(largeWindow.height())}));
        QTest::qWait(nubo::test::scaledMs(500));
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
    signIn();
    ASSERT_EQ(storedCode("org.test.Editor"), "/test-editor.app");
    ASSERT_TRUE(app.focusWindow());
    ASSERT_TRUE(openSection("Desktop apps"));
    QTest::qWait(nubo::test::scaledMs(600));
    ASSERT_TRUE(clickAt(app.window(), desktopAppsSearch));
    ASSERT_TRUE(NuboApp::type("Test Editor"));
    QTest::qWait(nubo::test::scaledMs(400));
    ASSERT_TRUE(clickAt(app.window(), firstCard));
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(marker()); }, 10000));
}

TEST_F(DesktopAppsE2E, HoveringAVideoTileShowsTheEnlargedPreviewUntilThePointerLeaves) {
    QTemporaryDir media;
    const QString clip = media.filePath("take.mov");
    ASSERT_TRUE(makeTestClip(clip));
    ASSERT_TRUE(NuboApp::seedShortcuts("dana", {Clip{.key = "/take", .name = "Take", .group = "Personal",
                                                    .files = {clip}, .directMediaPaste = true}}));
    signIn();
    ASSERT_TRUE(app.focusWindow());
    ASSERT_TRUE(openSection("My shortcuts"));
    QTest::qWait(nubo::test::scaledMs(800));
    ASSERT_TRUE(pointAt(app.window(), QPoint(0, 0)));
    // The tile and its preview both go by the file's name; the preview is the one of its size.
    const auto previewShown = [&] {
        for (const AccessibleTree::Node& node : tree.nodes())
            if (node.name == "take.mov" && tree.showing(node) &&
                tree.extents(node).value_or(QRect()).size() == QSize(370, 270))
                return true;
        return false;
    };
    std::optional<QPoint> tile;
    ASSERT_TRUE(waitUntil([&] {
        const auto shown = tree.findShown("take.mov");
        tile = shown ? tree.centre(*shown) : std::nullopt;
        return tile.has_value();
    }, 10000));
    ASSERT_FALSE(previewShown());
    ASSERT_TRUE(xdotool({"mousemove", QString::number(tile->x()), QString::number(tile->y())}));
    ASSERT_TRUE(waitUntil(previewShown, 5000));
    // Away from tile and preview: it hides (0.3 s later; the timing is the unit tests' business).
    ASSERT_TRUE(pointAt(app.window(), QPoint(700, 800)));
    EXPECT_TRUE(waitUntil([&] { return !previewShown(); }, 5000));
}
