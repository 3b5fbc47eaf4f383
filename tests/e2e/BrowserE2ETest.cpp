// A website shortcut opens its page in the built-in browser of the real
// application, and the tab is there again after a restart.
#include "core/ProfileActivation.h"
#include "support/AccessibleTree.h"
#include "support/DesktopTarget.h"
#include "support/FakeHttpServer.h"
#include "support/NuboApp.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>

#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

using namespace nubo;
using namespace nubo::e2e;
using namespace nubo::test;

namespace {

// The settings file as the application last wrote it: each key's typed entry.
QJsonObject storedEntries() {
    QFile file(NuboApp::defaultsFile());
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// A stored value's bytes (data values are kept as base64).
QByteArray storedBytes(const QJsonValue& entry) {
    return QByteArray::fromBase64(entry.toObject().value("v").toString().toLatin1());
}
QJsonDocument decoded(const QJsonValue& entry) { return QJsonDocument::fromJson(storedBytes(entry)); }

// The stored workspace as the application last wrote it.
QJsonObject storedTabs() { return decoded(storedEntries().value("wexaBrowserTabs")).object(); }

}  // namespace

TEST(BrowserE2E, AWebsiteShortcutOpensItsPageInATabThatOutlivesARestart) {
    FakeHttpServer server;
    server.handler = [](const RecordedRequest&) {
        return FakeResponse(200, "<html><head><title>Team handbook</title></head><body><h1>Handbook</h1></body></html>",
                            "text/html");
    };
    const QString page = server.baseURL() + "/handbook";
    ASSERT_TRUE(NuboApp::seedShortcuts("ann", {Clip{.key = "/hb", .name = "Handbook", .webURL = page}}));
    {
        NuboApp app;
        DesktopTarget target{QStringLiteral("Typing target")};
        AccessibleTree tree;
        AccessibleTree::enableForChildren();
        ASSERT_TRUE(tree.connected());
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
        // The code is gone from the other window, and the page's title reached the stored tab.
        ASSERT_TRUE(waitUntil([&] {
            const QJsonArray tabs = storedTabs().value("tabs").toArray();
            return tabs.size() == 2 && tabs[1].toObject().value("title").toString() == "Team handbook";
        }, 30000)) << QJsonDocument(storedTabs()).toJson().toStdString();
        const QJsonObject tab = storedTabs().value("tabs").toArray()[1].toObject();
        EXPECT_EQ(tab.value("url").toString(), page);
        EXPECT_EQ(storedTabs().value("selectedID").toString(), tab.value("id").toString());
        EXPECT_TRUE(target.waitForText("", 5000)) << target.text().toStdString();

        // Hiding every control leaves only the way back, which brings them again.
        const QString crop = QStringLiteral("Crop screen"), button = QStringLiteral("push button");
        ASSERT_TRUE(waitUntil([&] { return tree.findShown(crop, button).has_value(); }, 8000));
        EXPECT_FALSE(tree.findShown(QStringLiteral("Show browser controls"), button));
        ASSERT_TRUE(tree.click(QStringLiteral("Hide all browser controls")));
        EXPECT_TRUE(waitUntil([&] { return !tree.findShown(crop, button); }, 5000));
        ASSERT_TRUE(waitUntil([&] { return tree.findShown(QStringLiteral("Show browser controls"), button).has_value(); }, 5000));
        ASSERT_TRUE(tree.click(QStringLiteral("Show browser controls")));
        EXPECT_TRUE(waitUntil([&] { return tree.findShown(crop, button).has_value(); }, 5000));
    }

    NuboApp again;
    ASSERT_TRUE(again.start());
    ASSERT_TRUE(waitUntil([] { return storedTabs().value("selectedID").toString() == "wexa-default-home"; }, 15000));
    const QJsonArray tabs = storedTabs().value("tabs").toArray();
    ASSERT_EQ(tabs.size(), 2);
    EXPECT_EQ(tabs[0].toObject().value("title").toString(), "Home");
    EXPECT_EQ(tabs[1].toObject().value("url").toString(), page);
}

namespace {

// Pages a new user visits on this computer.
FakeResponse sitePage(const RecordedRequest& request) {
    const QByteArray path = request.target;
    if (path == "/report.pdf")
        return FakeResponse(200, "%PDF-1.4\n%%EOF\n", "application/pdf",
                            {{"Content-Disposition", "attachment; filename=\"report.pdf\""}});
    for (const char* name : {"a", "b", "c", "p"})
        if (path == QByteArray("/") + name + ".html")
            return FakeResponse(200, "<html><head><title>Page " + QByteArray(name).toUpper() +
                                         "</title></head><body><h1>Hello</h1></body></html>",
                                "text/html");
    return FakeResponse(404, "missing", "text/plain");
}

// Every stored setting, data values decoded, as one text.
QByteArray defaultsText() {
    const QJsonObject entries = storedEntries();
    QByteArray all = QJsonDocument(entries).toJson();
    for (auto it = entries.begin(); it != entries.end(); ++it) all += "\n" + storedBytes(it.value());
    return all;
}

// The stored browser keys only, as written.
QJsonObject browserEntries() {
    QJsonObject browser;
    const QJsonObject entries = storedEntries();
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it.key().startsWith("wexaBrowser")) browser.insert(it.key(), it.value());
    return browser;
}

QJsonArray storedList(const QString& key) { return decoded(storedEntries().value(key)).array(); }

class BrowserPageE2E : public ::testing::Test {
protected:
    void SetUp() override {
        server.handler = sitePage;
        AccessibleTree::enableForChildren();
        ASSERT_TRUE(tree.connected());
    }
    bool start(QSize size = QSize(920, 660)) { return app.startSignedIn("ann", size); }

    bool shown(const QString& name, const QString& role = QStringLiteral("push button"), int timeoutMs = 15000) {
        return waitUntil([&] { return tree.findShown(name, role).has_value(); }, timeoutMs);
    }
    bool gone(const QString& name, const QString& role = QStringLiteral("push button")) {
        return waitUntil([&] { return !tree.findShown(name, role); }, 8000);
    }
    // Clicks a control once it is on screen.
    bool press(const QString& name, const QString& role = QStringLiteral("push button")) {
        return shown(name, role) && tree.clickShown(name, role);
    }
    // Clicks a text field, replaces its text and, when asked, submits it.
    bool fill(const QString& field, const QString& text, bool submit = false) {
        return press(field, QStringLiteral("text")) && NuboApp::key("ctrl+a") && NuboApp::type(text) &&
               (!submit || NuboApp::key("Return"));
    }
    // The section's row sits low in the sidebar's list: the list scrolls it into view first.
    // Right after a start the window can be mapped before the application answers
    // on the accessibility bus, so the list's first row is waited for.
    bool openBrowserSection() {
        std::optional<QPoint> at;
        return waitUntil([&] {
                   const auto first = tree.findShown(QStringLiteral("Dashboard"), QStringLiteral("push button"));
                   at = first ? tree.centre(*first) : std::nullopt;
                   return at.has_value();
               }, 15000) &&
               xdotool({"mousemove", QString::number(at->x()), QString::number(at->y()), "click", "--repeat", "10", "5"}) &&
               press(QStringLiteral("Browser")) && shown(address, QStringLiteral("text"));
    }
    bool visit(const QString& page) { return fill(address, server.baseURL() + page, true); }
    // The selected tab as last written.
    QString selectedURL() {
        const QJsonObject tabs = storedTabs();
        for (const auto& tab : tabs.value("tabs").toArray())
            if (tab.toObject().value("id") == tabs.value("selectedID")) return tab.toObject().value("url").toString();
        return {};
    }
    // The bookmarks menu's button names the number of links it lists.
    QString bookmarksCount() {
        for (const auto& node : tree.nodes())
            if (node.name.startsWith("Bookmarks · ") && tree.showing(node)) return node.name;
        return {};
    }

    const QString address = QStringLiteral("Search or enter a website");
    FakeHttpServer server;
    AccessibleTree tree;
    NuboApp app;
};

}  // namespace

TEST_F(BrowserPageE2E, TypedAddressesTabsBackSavedLinksAndZoom) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(openBrowserSection());
    ASSERT_TRUE(visit("/a.html"));
    ASSERT_TRUE(shown("Page A", "push button", 30000));
    ASSERT_TRUE(visit("/b.html"));
    ASSERT_TRUE(shown("Page B"));
    ASSERT_TRUE(press("Back"));
    ASSERT_TRUE(shown("Page A"));
    EXPECT_TRUE(waitUntil([&] { return selectedURL() == server.baseURL() + "/a.html"; }, 8000)) << selectedURL().toStdString();

    ASSERT_TRUE(press("New tab"));
    ASSERT_TRUE(visit("/b.html"));
    ASSERT_TRUE(waitUntil([] {
        const QJsonArray tabs = storedTabs().value("tabs").toArray();
        return tabs.size() == 2 && tabs[1].toObject().value("title").toString() == "Page B";
    }, 15000)) << QJsonDocument(storedTabs()).toJson().toStdString();

    // Saved with tags into a collection that did not exist.
    ASSERT_TRUE(press("Save this link with a name, tags, and collection"));
    ASSERT_TRUE(fill("Tags · comma separated", "docs, team"));
    ASSERT_TRUE(fill("Collection", "Research"));
    ASSERT_TRUE(press("Save bookmark"));
    ASSERT_TRUE(waitUntil([] { return storedList("wexaBrowserCollections").size() == 2; }, 8000));
    EXPECT_EQ(storedList("wexaBrowserCollections")[1].toObject().value("title").toString(), "Research");
    QJsonObject link;
    for (const auto& site : storedTabs().value("saved").toArray())
        if (site.toObject().value("title").toString() == "Page B") link = site.toObject();
    EXPECT_EQ(link.value("url").toString(), server.baseURL() + "/b.html");
    EXPECT_EQ(link.value("collection").toString(), "Research");
    EXPECT_EQ(link.value("tags").toArray(), (QJsonArray{"docs", "team"}));

    // The collection's menu opens the link in the selected tab.
    ASSERT_TRUE(visit("/a.html"));
    ASSERT_TRUE(waitUntil([&] { return selectedURL() == server.baseURL() + "/a.html"; }, 15000));
    ASSERT_TRUE(press("Collections · open saved websites by collection", "button menu"));
    // The menu's rows, by keyboard: "All collections", "Favorites", "Research", then its first link.
    QTest::qWait(nubo::test::scaledMs(500));
    for (const char* key : {"Down", "Down", "Down", "Right", "Return"}) ASSERT_TRUE(NuboApp::key(key));
    EXPECT_TRUE(waitUntil([&] { return selectedURL() == server.baseURL() + "/b.html"; }, 15000)) << selectedURL().toStdString();

    for (int i = 0; i < 3; ++i) ASSERT_TRUE(press("Zoom in page"));
    const auto zoom = tree.findShown("Reset page zoom to 100%");
    ASSERT_TRUE(zoom);
    EXPECT_TRUE(waitUntil([&] { return tree.description(*zoom) == "115%"; }, 5000)) << tree.description(*zoom).toStdString();
}

namespace {

// Where the X window `id` shows on the screen and how large it is; empty when
// there is no such window.
std::optional<QRect> screenGeometry(quint64 id) {
    QString info;
    if (!runTool("xwininfo", {"-id", QString::number(id)}, &info)) return std::nullopt;
    const auto field = [&info](const QString& name) {
        const qsizetype at = info.indexOf(name + ":");
        return at < 0 ? -1 : info.mid(at + name.size() + 1).section('\n', 0, 0).trimmed().toInt();
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
}

QString described(const std::optional<QRect>& rect) {
    if (!rect) return "no window";
    return QString("%1,%2 %3x%4").arg(rect->x()).arg(rect->y()).arg(rect->width()).arg(rect->height());
}

// Where the main window shows on the screen, as the X server says.
std::optional<QRect> mainWindow() { return screenGeometry(findWindowByTitle("Nubo", 5000, /*onlyVisible=*/true)); }

}  // namespace

// The first web page of a session leaves the main window where the person put
// it and as large. (Qt makes the window anew for the page, as a new X window;
// see WindowPlacement.)
TEST_F(BrowserPageE2E, TheFirstWebsiteOfASessionLeavesTheMainWindowWhereItWas) {
    ASSERT_TRUE(start(largeWindow));
    // Away from where the window manager puts a new window.
    ASSERT_TRUE(xdotool({"windowmove", QString::number(app.window()), "20", "28"}));
    const std::optional<QRect> placed = QRect(QPoint(20, 28), largeWindow);
    std::optional<QRect> now;
    ASSERT_TRUE(waitUntil([&] { return (now = mainWindow()) == placed; }, 5000)) << described(now).toStdString();
    ASSERT_TRUE(openBrowserSection());
    ASSERT_TRUE(visit("/a.html"));
    ASSERT_TRUE(shown("Page A", "push button", 30000));
    EXPECT_TRUE(waitUntil([&] { return (now = mainWindow()) == placed; }, 8000))
        << described(now).toStdString() << " instead of " << described(placed).toStdString();
}

// On a first start the window manager chose the window's place. The first
// website, typed in another window that the window manager placed meanwhile,
// leaves the main window there.
TEST_F(BrowserPageE2E, TheFirstWebsiteOfAFirstStartLeavesTheMainWindowWhereTheWindowManagerPutIt) {
    ASSERT_TRUE(NuboApp::seedShortcuts("ann", {Clip{.key = "/firstsite", .name = "Page A", .webURL = server.baseURL() + "/a.html"}}));
    ASSERT_TRUE(start(largeWindow));
    std::optional<QRect> placed;
    ASSERT_TRUE(waitUntil([&] { return (placed = mainWindow()) && placed->size() == largeWindow; }, 5000))
        << described(placed).toStdString();
    DesktopTarget target{QStringLiteral("Typing target")};
    ASSERT_TRUE(target.start());
    ASSERT_TRUE(target.focus());
    ASSERT_TRUE(NuboApp::type("\\firstsite "));
    ASSERT_TRUE(shown("Page A", "push button", 30000));
    std::optional<QRect> now;
    EXPECT_TRUE(waitUntil([&] { return (now = mainWindow()) == placed; }, 8000))
        << described(now).toStdString() << " instead of " << described(placed).toStdString();
}

TEST_F(BrowserPageE2E, IncognitoLeavesNoTraceAndPrivateLinksLiveOnlyBehindThePasscode) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(openBrowserSection());
    ASSERT_TRUE(visit("/a.html"));
    ASSERT_TRUE(waitUntil([&] { return selectedURL() == server.baseURL() + "/a.html"; }, 30000));

    ASSERT_TRUE(press("Incognito · temporary, unsaved browsing"));
    ASSERT_TRUE(shown("Exit incognito"));
    const QJsonObject before = browserEntries();
    ASSERT_TRUE(visit("/c.html"));
    ASSERT_TRUE(shown("Page C", "push button", 30000));
    EXPECT_EQ(browserEntries(), before);
    ASSERT_TRUE(press("Exit incognito"));
    ASSERT_TRUE(shown("Page A"));
    EXPECT_FALSE(defaultsText().contains("c.html"));

    ASSERT_TRUE(press("Private · passcode-protected saved links and tabs"));
    ASSERT_TRUE(fill("Six-digit passcode", "123456"));
    ASSERT_TRUE(fill("Confirm passcode", "123456"));
    ASSERT_TRUE(press("Create passcode"));
    ASSERT_TRUE(shown("Lock private browsing", "push button", 20000));
    ASSERT_TRUE(visit("/p.html"));
    ASSERT_TRUE(shown("Page P", "push button", 30000));
    const QString countBefore = bookmarksCount();
    ASSERT_TRUE(press("Save this link with a name, tags, and collection"));
    ASSERT_TRUE(press("Save bookmark"));
    ASSERT_TRUE(waitUntil([&] { return bookmarksCount() != countBefore; }, 8000));
    const QString countSaved = bookmarksCount();
    EXPECT_FALSE(defaultsText().contains("p.html"));

    ASSERT_TRUE(press("Lock private browsing"));
    ASSERT_TRUE(shown("Private · passcode-protected saved links and tabs"));
    ASSERT_TRUE(gone("Page P"));
    EXPECT_FALSE(defaultsText().contains("p.html"));
    EXPECT_NE(bookmarksCount(), countSaved);

    ASSERT_TRUE(press("Private · passcode-protected saved links and tabs"));
    ASSERT_TRUE(fill("Six-digit passcode", "123456"));
    ASSERT_TRUE(press("Unlock"));
    ASSERT_TRUE(shown("Lock private browsing", "push button", 20000));
    EXPECT_TRUE(shown("Page P"));
    EXPECT_TRUE(waitUntil([&] { return bookmarksCount() == countSaved; }, 8000)) << bookmarksCount().toStdString();
}

TEST_F(BrowserPageE2E, SidePanelInCompactFormAndADownloadToTheDesktop) {
    // The panel beside another section: its own hide button, the address bar on two lines.
    // (At 920 wide the window leaves the panel less than its width.)
    ASSERT_TRUE(start(QSize(1400, 860)));
    ASSERT_TRUE(press("Browser panel"));
    ASSERT_TRUE(shown("Hide browser panel"));
    const auto field = tree.findShown(address, "text");
    const auto hide = tree.findShown("Hide browser panel", "push button");
    ASSERT_TRUE(field && hide);
    EXPECT_GT(tree.centre(*hide)->x(), tree.centre(*field)->x());
    ASSERT_TRUE(visit("/report.pdf"));
    ASSERT_TRUE(shown("Downloaded to Desktop · report.pdf", "label", 30000));
    EXPECT_TRUE(QFile::exists(QDir::homePath() + "/Desktop/report.pdf"));
    ASSERT_TRUE(press("Hide browser panel"));
    EXPECT_TRUE(shown("Browser panel"));
    EXPECT_TRUE(gone("Hide browser panel"));
}

namespace {

// Whether the process `pid` has loaded Qt's GL support for X11, as it does
// with the first GL context the process makes.
bool glLoaded(qint64 pid) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/xcbglintegrations/");
}

}  // namespace

// A start makes no GL context: the one the web engine's views share comes
// with the first page, which then shows.
TEST_F(BrowserPageE2E, TheWebEnginesGlContextComesWithTheFirstPageNotWithTheStart) {
    ASSERT_TRUE(start());
    EXPECT_FALSE(glLoaded(app.pid()));
    ASSERT_TRUE(openBrowserSection());
    ASSERT_TRUE(visit("/a.html"));
    ASSERT_TRUE(shown("Page A", "push button", 30000));
    EXPECT_TRUE(glLoaded(app.pid()));
}

namespace {

// Puts a copy of `from` at `to`: a hard link where both share a disk, which
// the program takes for a copy of its own, and costs nothing.
bool placeCopy(const QString& from, const QString& to) {
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 || QFile::copy(from, to);
}

}  // namespace

// The program as users get it loads the web engine from beside itself, and
// from nowhere else: a copy of it alone cannot show pages, and shows them
// once the module is beside it.
TEST_F(BrowserPageE2E, ACopiedProgramTakesTheWebEngineOnlyFromBesideIt) {
    const QString folder = QDir::homePath() + "/copy";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(placeCopy(NuboApp::program(), folder + "/nubo"));
    app.setProgram(folder + "/nubo");
    ASSERT_TRUE(start());
    ASSERT_TRUE(openBrowserSection());
    ASSERT_TRUE(visit("/a.html"));
    ASSERT_TRUE(shown("Web pages cannot be shown", "label", 30000));
    ASSERT_TRUE(waitUntil([&] { return selectedURL() == server.baseURL() + "/a.html"; }, 15000));
    EXPECT_TRUE(server.requests.empty());
    app.stop();

    ASSERT_TRUE(placeCopy(QFileInfo(NuboApp::program()).path() + "/libnubo_web.so", folder + "/libnubo_web.so"));
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(xdotool({"windowsize", QString::number(app.window()), "920", "660"}));
    ASSERT_TRUE(openBrowserSection());
    ASSERT_TRUE(visit("/b.html"));
    EXPECT_TRUE(shown("Page B", "push button", 30000)) << server.requests.size();
    EXPECT_FALSE(tree.findShown("Web pages cannot be shown", "label"));
}
