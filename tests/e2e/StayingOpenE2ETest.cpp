// Nubo's life as a desktop application, with the real binary: it keeps
// expanding with its window closed, a later start brings the window back, a
// logout's SIGTERM is an ordinary quit, and as root the web engine still loads.
#include "core/ProfileActivation.h"
#include "support/AccessibleTree.h"
#include "support/DesktopTarget.h"
#include "support/FakeHttpServer.h"
#include "support/NuboApp.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

using namespace nubo;
using namespace nubo::e2e;
using namespace nubo::test;

namespace {

bool isShown(quint64 window) {
    QString out;
    runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)}, &out);
    return out.contains(QStringLiteral("IsViewable"));
}

// Where the window's top-left corner is on the screen, as the X server says.
QPoint placeOf(quint64 window) {
    QString out;
    runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)}, &out);
    const auto number = [&](const QString& label) {
        const qsizetype at = out.indexOf(label);
        return at < 0 ? -1 : out.mid(at + label.size()).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
    };
    return {number(QStringLiteral("Absolute upper-left X:")), number(QStringLiteral("Absolute upper-left Y:"))};
}

// The browser's stored workspace, as the application last wrote it.
QByteArray storedTabsText() {
    QFile file(NuboApp::defaultsFile());
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QJsonObject entry = QJsonDocument::fromJson(file.readAll()).object().value("wexaBrowserTabs").toObject();
    return QByteArray::fromBase64(entry.value("v").toString().toLatin1());
}

// Sets or clears an environment variable for the processes a test starts.
struct EnvironmentChange {
    EnvironmentChange(const char* name, std::optional<QByteArray> value) : name(name), old(qgetenv(name)) {
        had = qEnvironmentVariableIsSet(name);
        value ? qputenv(name, *value) : qunsetenv(name);
    }
    ~EnvironmentChange() { had ? qputenv(name, old) : qunsetenv(name); }
    const char* name;
    QByteArray old;
    bool had = false;
};

}  // namespace

TEST(StayingOpenE2E, ClosingTheWindowKeepsExpandingAndTheNextStartBringsItBack) {
    NuboApp app;
    DesktopTarget target{QStringLiteral("Expansion target")};
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.registerAccount("ann", "correct horse"));
    ASSERT_TRUE(NuboApp::waitForProfile(wexaProfileSlug("ann")));

    // Put somewhere of the user's choosing, whole on the screen, it comes back
    // there (a window left partly off the screen opens whole instead).
    ASSERT_TRUE(xdotool({QStringLiteral("windowmove"), QString::number(app.window()), QStringLiteral("260"),
                         QStringLiteral("100")}));
    ASSERT_TRUE(waitUntil([&] { return placeOf(app.window()).x() >= 260; }, 5000));
    const QPoint placed = placeOf(app.window());

    // The window manager's close, as the title bar's button does.
    const auto closeTheWindow = [&] {
        return app.focusWindow() && NuboApp::key(QStringLiteral("alt+F4")) &&
               waitUntil([&] { return !isShown(app.window()); }, 5000);
    };
    ASSERT_TRUE(closeTheWindow());
    EXPECT_TRUE(app.isRunning());

    ASSERT_TRUE(target.start());
    ASSERT_TRUE(target.focus());
    ASSERT_TRUE(NuboApp::type("\\ty "));
    EXPECT_TRUE(target.waitForText(thanksPhrase + " ", 8000)) << target.text().toStdString();

    // Opened again, closed and opened again by each way back, in this session
    // and in a later one that opens where this one left it: the same window
    // comes back, exactly where it was closed.
    const struct {
        const char* way;
        std::function<bool()> reopen;
    } ways[] = {
        {"a second start", [] { return NuboApp::startAgain() == 0; }},
        {"\\nubo in another window", [&] { return target.focus() && NuboApp::type("\\nubo "); }},
    };
    for (const bool laterSession : {false, true}) {
        if (laterSession) {
            ASSERT_TRUE(app.terminate());
            ASSERT_TRUE(app.start());
            QPoint opened;
            ASSERT_TRUE(waitUntil([&] { return (opened = placeOf(app.window())) == placed; }, 5000))
                << "closed at " << placed.x() << "," << placed.y() << ", opened at " << opened.x() << "," << opened.y();
        }
        bool closed = !laterSession;
        for (int round = 0; round < 2; ++round) {
            for (const auto& way : ways) {
                SCOPED_TRACE(testing::Message() << (laterSession ? "later session" : "first session") << ", round "
                                                << round << ", back by " << way.way);
                if (!std::exchange(closed, false)) {
                    ASSERT_TRUE(closeTheWindow());
                }
                ASSERT_TRUE(way.reopen());
                QPoint again;
                EXPECT_TRUE(waitUntil([&] { return isShown(app.window()) && (again = placeOf(app.window())) == placed; },
                                      10000))
                    << "closed at " << placed.x() << "," << placed.y() << ", back at " << again.x() << "," << again.y()
                    << (isShown(app.window()) ? "" : " (not the window that was closed)");
                EXPECT_TRUE(waitUntil([&] { return focusedWindow() == app.window(); }, 5000)) << "focused: " << focusedWindow();
            }
        }
    }
    EXPECT_TRUE(app.isRunning());
}

TEST(StayingOpenE2E, SigtermQuitsCleanlyAndTheNextStartRuns) {
    {
        NuboApp app;
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(app.registerAccount("ann", "correct horse"));
        ASSERT_TRUE(NuboApp::waitForProfile(wexaProfileSlug("ann")));
        EXPECT_TRUE(app.terminate());
    }
    NuboApp next;
    ASSERT_TRUE(next.start());
    EXPECT_TRUE(NuboApp::signedInOnDisk());
    EXPECT_FALSE(waitUntil([&] { return !next.isRunning(); }, 1000)) << "the new instance left";
}

// Shortcuts whose pictures are pipes nobody writes, or a device that never
// ends: once their rows have asked for them, a logout's quit still ends at
// once, having saved everything. A read held in a pipe's open kept the
// process alive, its window gone, until something wrote to the pipe.
TEST(StayingOpenE2E, PipesAndDevicesAsPicturesNeverHoldTheQuit) {
    const QString slug = wexaProfileSlug("ann");
    const QDir attachments(NuboApp::attachmentsFolder(slug));
    ASSERT_TRUE(attachments.mkpath(QStringLiteral(".")));
    QList<Clip> clips;
    for (int i = 0; i < 5; ++i) {
        const QString pipe = attachments.filePath(QStringLiteral("pipe-%1.png").arg(i));
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        clips << Clip{.key = QStringLiteral("/pipe%1").arg(i), .name = QStringLiteral("Pipe %1").arg(i), .files = {pipe}};
    }
    const QString zero = attachments.filePath(QStringLiteral("zero.png"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    clips << Clip{.key = QStringLiteral("/zero"), .name = QStringLiteral("Zero"), .files = {zero}};
    ASSERT_TRUE(NuboApp::seedShortcuts("ann", clips));

    AccessibleTree::enableForChildren();
    const AccessibleTree tree;
    ASSERT_TRUE(tree.connected());
    NuboApp app;
    ASSERT_TRUE(app.startSignedIn("ann", QSize(1280, 810)));
    // Each row asks for its picture as it is drawn.
    ASSERT_TRUE(waitUntil([&] { return tree.clickShown(QStringLiteral("My shortcuts")); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return tree.findShown(QStringLiteral("Pipe 0")).has_value(); }, 10000));
    EXPECT_TRUE(app.terminate(scaledMs(10000)));
    EXPECT_TRUE(NuboApp::signedInOnDisk());
}

TEST(StayingOpenE2E, AsRootAPageLoadsWithoutTheSandboxFlagsOfTheStartScript) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root meets the web engine's sandbox refusal";
    const EnvironmentChange flags("QTWEBENGINE_CHROMIUM_FLAGS", std::nullopt);
    const EnvironmentChange sandbox("QTWEBENGINE_DISABLE_SANDBOX", std::nullopt);
    FakeHttpServer server;
    server.handler = [](const RecordedRequest&) {
        return FakeResponse(200, "<html><head><title>Handbook</title></head><body>Handbook</body></html>", "text/html");
    };
    const QString page = server.baseURL() + "/handbook";
    ASSERT_TRUE(NuboApp::seedShortcuts("ann", {Clip{.key = "/hb", .name = "Handbook", .webURL = page}}));

    NuboApp app;
    DesktopTarget target{QStringLiteral("Typing target")};
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.registerAccount("ann", "correct horse"));
    ASSERT_TRUE(NuboApp::waitForProfile(wexaProfileSlug("ann")));
    ASSERT_TRUE(target.start());
    ASSERT_TRUE(target.focus());
    ASSERT_TRUE(NuboApp::type("\\hb "));
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& r : server.requests) if (r.target == "/handbook") return true;
        return false;
    }, 30000));
    // The page's title reaches the stored tab only from a page that rendered.
    EXPECT_TRUE(waitUntil([&] { return storedTabsText().contains("\"title\":\"Handbook\""); }, 30000))
        << storedTabsText().toStdString();
    EXPECT_TRUE(app.isRunning());
}
