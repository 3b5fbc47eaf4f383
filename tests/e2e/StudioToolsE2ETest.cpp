// The studio's media tools in the real application, driven through the
// pointer and read through the accessibility bus: a screen crop opens in the
// media resizer and is saved as a shortcut at a preset size, the video cutter
// saves one second of an imported clip and a cut outlives its section, and the
// file renamer prefixes two files.
#include "core/ProfileActivation.h"
#include "picker/FloatingPickerView.h"
#include "support/AccessibleTree.h"
#include "support/DesktopTarget.h"
#include "support/NuboApp.h"
#include "support/PickerWindow.h"
#include "support/TestVideoClip.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::e2e;
using namespace nubo::test;

namespace {

double probedSeconds(const QString& path) {
    QString out;
    return runTool("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path}, &out)
               ? out.toDouble()
               : 0;
}

class StudioToolsE2E : public ::testing::Test {
protected:
    void SetUp() override {
        AccessibleTree::enableForChildren();
        ASSERT_TRUE(tree.connected());
        ASSERT_TRUE(app.startSignedIn("ann", QSize(1400, 860)));
    }

    // The studio page on `tool`, from the sidebar and the tool switch.
    void openTool(const QString& tool) {
        ASSERT_TRUE(app.focusWindow());
        ASSERT_TRUE(waitUntil([&] { return tree.clickShown("Nubo Studio"); }, 8000));
        // The switch's segments are one group: "radio button" to the accessibility bus.
        ASSERT_TRUE(waitUntil([&] { return tree.findShown(tool, "radio button").has_value(); }, 8000)) << "no tool switch";
        ASSERT_TRUE(tree.clickShown(tool, "radio button"));
        QTest::qWait(nubo::test::scaledMs(300));
    }

    // The message of the status line the shown tool has.
    QString status() const {
        // Read by its message and described as the status.
        for (const auto& node : tree.nodes())
            if (tree.description(node) == QLatin1String("Status") && tree.showing(node)) return node.name;
        return QString();
    }
    bool waitForStatus(const std::function<bool(const QString&)>& wanted, int timeoutMs = 10000) const {
        return waitUntil([&] { return wanted(status()); }, timeoutMs);
    }

    // Turns the wheel over the page's scroll bar until the button named `name`
    // is inside the window, as a person scrolls to it.
    bool reveal(const QString& name) {
        QString geometry;
        if (!xdotool({"getwindowgeometry", "--shell", QString::number(app.window())}, &geometry)) return false;
        int top = 0, height = 0;
        for (const QString& line : geometry.split('\n')) {
            if (line.startsWith("Y=")) top = line.mid(2).toInt();
            if (line.startsWith("HEIGHT=")) height = line.mid(7).toInt();
        }
        for (int turn = 0; turn < 8; ++turn) {
            const auto button = tree.findShown(name);
            const auto at = button ? tree.centre(*button) : std::nullopt;
            if (!at) return false;
            if (at->y() < top + height - 12) return true;
            // The page's own scroll bar is the outermost one.
            std::optional<AccessibleTree::Node> bar;
            for (const AccessibleTree::Node& node : tree.nodes())
                if (node.role == "scroll bar" && (!bar || node.depth < bar->depth) && tree.showing(node)) bar = node;
            const auto wheel = bar ? tree.centre(*bar) : std::nullopt;
            if (!wheel || !xdotool({"mousemove", QString::number(wheel->x()), QString::number(wheel->y()), "click",
                                    "--repeat", "3", "5"}))
                return false;
            QTest::qWait(nubo::test::scaledMs(200));
        }
        return false;
    }

    // Focuses the slider named `name` with a click on it and sends it `keys`.
    void slide(const QString& name, const QStringList& keys) {
        ASSERT_TRUE(tree.clickShown(name, "slider"));
        for (const QString& key : keys) ASSERT_TRUE(NuboApp::key(key));
    }

    AccessibleTree tree;
    NuboApp app;
    const QString slug = wexaProfileSlug("ann");
};

}  // namespace

TEST_F(StudioToolsE2E, AScreenCropOpensInTheResizerAndIsSavedAtAPresetSize) {
    DesktopTarget target(QStringLiteral("Crop target"));
    ASSERT_TRUE(target.start() && target.focus());
    ASSERT_TRUE(NuboApp::type("\\"));
    ASSERT_TRUE(PickerWindow::waitShown());
    const quint64 picker = PickerWindow::shown();
    QTest::qWait(nubo::test::scaledMs(500));
    const QPoint selectArea = selectAreaButton(PickerWindow::size(picker));
    ASSERT_FALSE(selectArea.isNull());
    ASSERT_TRUE(PickerWindow::click(picker, selectArea));
    ASSERT_NE(findWindowByTitle(QStringLiteral("Nubo crop"), 8000, /*onlyVisible=*/true), 0u) << "no crop overlay";
    QTest::qWait(nubo::test::scaledMs(300));
    ASSERT_TRUE(xdotool({"mousemove", "300", "200"}) && xdotool({"mousedown", "1"}));
    ASSERT_TRUE(xdotool({"mousemove", "420", "270"}) && xdotool({"mousemove", "500", "320"}));
    ASSERT_TRUE(xdotool({"mouseup", "1"}));

    // The crop waits in the studio's resizer.
    ASSERT_TRUE(waitForStatus([](const QString& s) { return s == "Screen capture ready. Resize it or save it as a shortcut."; }))
        << status().toStdString();
    ASSERT_TRUE(app.focusWindow());
    EXPECT_TRUE(tree.findShown("Nubo Studio", "label").has_value());
    EXPECT_TRUE(tree.findShown("Nubo Studio · Media Resizer", "label").has_value());

    // Popup menus stay off the accessibility bus: the keyboard walks to the fourth size.
    ASSERT_TRUE(tree.clickShown("Size presets", "button menu"));
    QTest::qWait(nubo::test::scaledMs(500));
    for (int entry = 0; entry < 4; ++entry) ASSERT_TRUE(NuboApp::key("Down"));
    ASSERT_TRUE(NuboApp::key("Return"));
    QTest::qWait(nubo::test::scaledMs(300));
    ASSERT_TRUE(reveal("Resize & save shortcut") && tree.clickShown("Resize & save shortcut"));

    const QDir folder(NuboApp::attachmentsFolder(slug));
    ASSERT_TRUE(waitUntil([&] { return folder.entryList({"resized-*.png"}, QDir::Files).size() == 1; }, 15000))
        << folder.entryList(QDir::Files).join(", ").toStdString();
    EXPECT_EQ(QImage(folder.filePath(folder.entryList({"resized-*.png"}, QDir::Files).first())).size(), QSize(1080, 1350));
    EXPECT_TRUE(waitUntil([&] { return NuboApp::profileClipsText(slug).contains("\"/resized\""); }, 8000));
}

TEST_F(StudioToolsE2E, TheCutterSavesTheChosenSecondOfAnImportedClipAsAShortcut) {
    QTemporaryDir media;
    ASSERT_TRUE(ffmpegWrote({"-f", "lavfi", "-i", "testsrc=d=3", "-pix_fmt", "yuv420p"}, media.filePath("testsrc.mp4")));
    ASSERT_NO_FATAL_FAILURE(openTool("Video Cutter"));
    ASSERT_TRUE(tree.clickShown("Import media…"));
    ASSERT_TRUE(chooseFiles("Import image, GIF, or video files", {media.filePath("testsrc.mp4")}));
    ASSERT_TRUE(waitUntil([&] { return tree.findShown("In", "slider").has_value(); }, 10000)) << "no trim range";

    // Sliders step a tenth of a second; a page is a whole second.
    ASSERT_NO_FATAL_FAILURE(slide("In", {"Home", "Prior"}));
    ASSERT_NO_FATAL_FAILURE(slide("Out", {"End", "Next"}));
    // In deciseconds.
    const auto value = [&](const QString& slider) {
        const auto node = tree.findShown(slider, "slider");
        return node ? tree.value(*node) : -1.0;
    };
    ASSERT_TRUE(waitUntil([&] { return value("In") == 10 && value("Out") == 20; }, 5000))
        << value("In") << " " << value("Out");
    ASSERT_TRUE(reveal("Cut & save shortcut") && tree.clickShown("Cut & save shortcut"));

    ASSERT_TRUE(waitForStatus([](const QString& s) { return s.startsWith("Video cut and saved as \\"); }, 30000))
        << status().toStdString();
    const QStringList cuts =
        QDir(NuboApp::attachmentsFolder(slug)).entryList(QDir::Files).filter(QRegularExpression("-[0-9A-F]{6}\\.mp4$"));
    ASSERT_EQ(cuts.size(), 1) << QDir(NuboApp::attachmentsFolder(slug)).entryList(QDir::Files).join(", ").toStdString();
    EXPECT_NEAR(probedSeconds(NuboApp::attachmentsFolder(slug) + "/" + cuts.first()), 1.0, 0.15);
}

TEST_F(StudioToolsE2E, TheRenamerPrefixesBothChosenFiles) {
    QTemporaryDir folder;
    for (const char* name : {"alpha.txt", "beta.txt"}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(name) > 0);
    }
    ASSERT_NO_FATAL_FAILURE(openTool("File Renamer"));
    ASSERT_TRUE(tree.clickShown("Choose files…"));
    ASSERT_TRUE(chooseFiles("Choose files to rename", {folder.filePath("alpha.txt"), folder.filePath("beta.txt")}));
    ASSERT_TRUE(waitUntil([&] { return tree.findShown("2 files selected", "label").has_value(); }, 8000));

    // "Add prefix" is the first rule.
    ASSERT_TRUE(tree.clickShown("Prefix to add", "text"));
    ASSERT_TRUE(NuboApp::type("x-"));
    ASSERT_TRUE(reveal("Rename files") && tree.clickShown("Rename files"));

    ASSERT_TRUE(waitForStatus([](const QString& s) { return s == "Renamed 2 files."; })) << status().toStdString();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files, QDir::Name), QStringList({"x-alpha.txt", "x-beta.txt"}));
    QFile renamed(folder.filePath("x-beta.txt"));
    ASSERT_TRUE(renamed.open(QIODevice::ReadOnly));
    EXPECT_EQ(renamed.readAll(), "beta.txt");
}

// A cut is the user's, not the cutter's: with another section opened in the
// middle of the cut, the cutter goes and the cut still saves its shortcut,
// said on the window's notice line. A sign-out in the middle of a cut stops
// it, keeps nothing of it and names it after "Signed out.". The clip is long
// enough for ffmpeg to take seconds over it.
TEST_F(StudioToolsE2E, ACutRunsOnAfterItsSectionGoesAndASignOutStopsIt) {
    QTemporaryDir media;
    ASSERT_TRUE(ffmpegWrote({"-f", "lavfi", "-i", "testsrc=d=60:s=640x360", "-pix_fmt", "yuv420p"},
                            media.filePath("long.mp4")));
    const QDir folder(NuboApp::attachmentsFolder(slug));
    const auto cuts = [&] { return folder.entryList({"long-cut-*.mp4", ".download-*"}, QDir::Files | QDir::Hidden); };
    const auto cutInCutter = [&] {
        ASSERT_NO_FATAL_FAILURE(openTool("Video Cutter"));
        ASSERT_TRUE(tree.clickShown("Import media…"));
        ASSERT_TRUE(chooseFiles("Import image, GIF, or video files", {media.filePath("long.mp4")}));
        ASSERT_TRUE(waitUntil([&] { return tree.findShown("In", "slider").has_value(); }, 20000)) << "no trim range";
        ASSERT_TRUE(reveal("Cut & save shortcut") && tree.clickShown("Cut & save shortcut"));
        ASSERT_TRUE(waitUntil([&] { return !cuts().isEmpty(); }, 10000)) << "ffmpeg writes";
    };
    // What a shown label starting with `start` says; with `description`, only one described so.
    const auto shownNamed = [&](const QString& start, const QString& description = {}) {
        for (const auto& node : tree.nodes())
            if (node.name.startsWith(start) && tree.showing(node) &&
                (description.isEmpty() || tree.description(node) == description))
                return node.name;
        return QString();
    };

    ASSERT_NO_FATAL_FAILURE(cutInCutter());
    ASSERT_TRUE(waitUntil([&] { return tree.clickShown(QStringLiteral("Settings")); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return !shownNamed("Video cut and saved as \\long-cut.", "Notice").isEmpty(); }, 60000))
        << "the notice line said nothing";
    EXPECT_TRUE(waitUntil([&] { return NuboApp::profileClipsText(slug).contains("\"/long-cut\""); }, 8000));
    const QStringList saved = cuts();
    ASSERT_EQ(saved.size(), 1) << saved.join(", ").toStdString();

    ASSERT_NO_FATAL_FAILURE(cutInCutter());
    ASSERT_TRUE(waitUntil([&] { return tree.clickShown(QStringLiteral("Settings")); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return tree.clickShown(QStringLiteral("Sign out")); }, 10000));
    EXPECT_TRUE(waitUntil([&] {
        return shownNamed("Signed out.") == "Signed out. The Video Cutter's cut of long.mp4 was not saved.";
    }, 10000)) << shownNamed("Signed out.").toStdString();
    EXPECT_TRUE(waitUntil([&] { return cuts() == saved; }, 10000)) << cuts().join(", ").toStdString();
    EXPECT_FALSE(NuboApp::profileClipsText(slug).contains("\"/long-cut-2\""));
}
