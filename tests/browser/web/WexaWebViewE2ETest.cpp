/*
 * Loads real pages from a local server into web views and checks what reaches the store: address,
 * title, zoom, downloads and cookies. A test sets the server's handler, opens a tab with a view
 * for it, and waits until the store shows the result, since loads, scripts and downloads finish in
 * their own time. Downloads land in the desktop folder, whose listing is compared by name. Views
 * use the profiles and the store, so they have to go before either is replaced or destroyed.
 */
#include "browser/PrivateSiteData.h"
#include "browser/WexaBrowserTabs.h"
#include "browser/web/BrowserProfiles.h"
#include "browser/web/WexaWebView.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "core/MemorySecretStore.h"
#include "support/FakeHttpServer.h"
#include "support/TestImages.h"
#include "support/TestTime.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPdfWriter>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <memory>

using namespace nubo;
using namespace nubo::test;

namespace {

// Without a title the tag is left out altogether, which gives the tests a page that has none.
QByteArray html(const QByteArray& body, const QByteArray& title = {}) {
    return "<!doctype html><html><head>" + (title.isEmpty() ? QByteArray() : "<title>" + title + "</title>") +
           "</head><body>" + body + "</body></html>";
}

QByteArray pngBytes() { return test::pngOf(QSize(8, 8)); }

QByteArray pdfBytes() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    painter.drawText(100, 100, "PDF page");
    // Ending the painter finishes the document, so the bytes are complete before they are
    // returned.
    painter.end();
    return bytes;
}

const QString refusedDownload = QStringLiteral("Download blocked · the page tried to download without a click");

// The disposition word is a parameter so that a test can send it in another case. The name goes
// between the quotes unchanged, path parts included.
FakeResponse attachment(const QByteArray& name, const QByteArray& disposition = "attachment") {
    return FakeResponse(200, "file body", "application/octet-stream",
                        {{"Content-Disposition", disposition + "; filename=\"" + name + "\""}});
}

struct WebViewFixture : ::testing::Test {
    Defaults defaults;
    WexaBrowserTabs store{defaults};
    // Held by pointer so that a test can replace the profiles halfway and see what a new object
    // starts with.
    std::unique_ptr<BrowserProfiles> profiles = std::make_unique<BrowserProfiles>(store, qEnvironmentVariable("NUBO_DATA_DIR"));
    FakeHttpServer server;
    std::vector<std::unique_ptr<WexaWebView>> views;

    // The views go first, while the profiles, the server and the store are still there for their
    // pages.
    ~WebViewFixture() override { views.clear(); }

    QString url(const QString& path) const { return server.baseURL() + path; }
    QString desktop() const { return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); }
    QStringList desktopFiles() const { return QDir(desktop()).entryList(QDir::Files, QDir::Name); }
    // Compares the whole target, query included, so "/report?1" doesn't count as "/report".
    int requestsFor(const QByteArray& path) const {
        int count = 0;
        for (const auto& request : server.requests) count += request.target == path;
        return count;
    }

    // A new tab for `path` with its view on screen, once the page has loaded.
    WexaWebView* open(const QString& path, int timeoutMs = 20000) {
        store.newTab(url(path));
        const QString id = store.selectedID();
        views.push_back(std::make_unique<WexaWebView>(store, *profiles, *store.current()));
        WexaWebView* view = views.back().get();
        view->resize(640, 480);
        view->show();
        EXPECT_TRUE(nubo::test::waitFor([&] { return store.current() && store.current()->title != "New tab"; }, timeoutMs))
            << path.toStdString();
        return view;
    }
    // The page answers through a callback, so this waits for it and turns it into a plain return
    // value. The result stays invalid if no answer comes.
    QVariant script(WexaWebView* view, const QString& code) {
        QVariant result;
        bool done = false;
        view->page()->runJavaScript(code, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        EXPECT_TRUE(nubo::test::waitFor([&] { return done; }, 10000));
        return result;
    }
};

}  // namespace

TEST_F(WebViewFixture, NewWindowRequestsStayInTheTab) {
    server.handler = [](const RecordedRequest& r) {
        if (r.target == "/") return FakeResponse(200, html("<a id=l href='/second' target='_blank'>go</a>", "First"), "text/html");
        // The title is the path without its slash, so "/second" is titled "second".
        return FakeResponse(200, html("here", r.target.mid(1)), "text/html");
    };
    WexaWebView* view = open("/");
    // Counted before the link is followed, so that a window opened by either route would show up
    // in the comparison at the end.
    const int windows = QApplication::topLevelWidgets().size();
    script(view, "document.getElementById('l').click()");
    ASSERT_TRUE(nubo::test::waitFor([&] { return store.current()->url == url("/second"); }, 15000));
    EXPECT_EQ(store.current()->title, "second");
    // The second route: a window requested by script, where the first one was a link with a
    // target.
    script(view, "window.open('/third')");
    ASSERT_TRUE(nubo::test::waitFor([&] { return store.current()->url == url("/third"); }, 15000));
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
    // The tab still has the view it started with, so the pages were loaded into it and not into a
    // replacement.
    EXPECT_EQ(store.webView(store.selectedID()), view);
}

TEST_F(WebViewFixture, ALoadReportsTheFinalAddressAndATitle) {
    server.handler = [this](const RecordedRequest& r) {
        // The redirect needs a full address, which depends on the server's port, hence the
        // captured fixture.
        if (r.target == "/old") return FakeResponse(302, "", "text/html", {{"Location", url("/final").toUtf8()}});
        if (r.target == "/final") return FakeResponse(200, html("no title here"), "text/html");
        return FakeResponse(200, html("x", "Named page"), "text/html");
    };
    open("/old");
    EXPECT_EQ(store.current()->url, url("/final"));
    EXPECT_EQ(store.address(), url("/final"));
    // The final page has no title tag, so the tab gets this general one.
    EXPECT_EQ(store.current()->title, "Web page");
    open("/named");
    EXPECT_EQ(store.current()->title, "Named page");
}

TEST_F(WebViewFixture, ZoomIsAppliedWithoutLoadingAgain) {
    server.handler = [](const RecordedRequest&) { return FakeResponse(200, html("zoom", "Zoom"), "text/html"); };
    WexaWebView* view = open("/");
    store.setZoom(1.5);
    // The store just keeps the new zoom; handing the view its tab again is what applies it.
    view->refresh(*store.current());
    // There is no event to wait for when nothing should happen, so a fixed pause gives an unwanted
    // second request time to arrive.
    QTest::qWait(nubo::test::scaledMs(500));
    EXPECT_DOUBLE_EQ(view->zoomFactor(), 1.5);
    EXPECT_EQ(requestsFor("/"), 1);
}

TEST_F(WebViewFixture, DownloadsTakeFreeNamesOnTheDesktop) {
    server.handler = [this](const RecordedRequest& r) {
        if (r.target == "/moved") return FakeResponse(302, "", "text/html", {{"Location", url("/report?4").toUtf8()}});
        // The header is in capitals here, so the download works only if the word is matched
        // without regard to case.
        if (r.target.startsWith("/report")) return attachment("report.pdf", "ATTACHMENT");
        if (r.target == "/notes") return attachment("notes");
        if (r.target == "/traversal") return attachment("../../escape.txt");
        return FakeResponse(200, html("<a id=a href='/report'>r</a>", "Files"), "text/html");
    };
    QDir().mkpath(desktop());
    // An empty file under the plain name is there beforehand, so the download of "notes" must
    // become "notes (2)" and leave it alone.
    QFile existing(desktop() + "/notes");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    WexaWebView* view = open("/");
    for (const char* path : {"/report?1", "/report?2", "/report?3", "/moved", "/notes", "/traversal"}) {
        // The status may still say "Downloaded" from the path before. The file count is what shows
        // that this download has arrived.
        const int before = int(desktopFiles().size());
        // The address is opened in the same tab and the refresh makes the view load it. It comes
        // from the store and not from the page, so it downloads without a click.
        store.open(url(path));
        view->refresh(*store.current());
        ASSERT_TRUE(nubo::test::waitFor([&] { return desktopFiles().size() == before + 1 &&
                                                 store.downloadStatus().value_or("").startsWith("Downloaded"); }, 15000))
            << path << " " << store.downloadStatus().value_or("").toStdString();
    }
    // Four reports arrive, as "/moved" redirects to the fourth, and take the plain name and the
    // numbers 2 to 4. In the sorted listing a space comes before a dot, so "report.pdf" is last.
    EXPECT_EQ(desktopFiles(), (QStringList{"escape.txt", "notes", "notes (2)", "report (2).pdf", "report (3).pdf", "report (4).pdf",
                                         "report.pdf"}));
    EXPECT_EQ(*store.downloadStatus(), "Downloaded to Desktop · escape.txt");
    EXPECT_EQ(store.lastDownloadPath(), desktop() + "/escape.txt");
    // The path parts in the suggested name are dropped, so nothing is written two folders up.
    EXPECT_FALSE(QFile::exists(QDir(desktop()).filePath("../../escape.txt")));
    // The tab goes on with the page it shows; a new tab that became a download is named after its file.
    EXPECT_EQ(store.current()->title, "Files");
    EXPECT_EQ(store.current()->url, url("/"));
    // This tab has no earlier page to go back to, so it keeps the address of the download. It is
    // the fifth report, hence "(5)".
    store.newTab(url("/report?5"));
    views.push_back(std::make_unique<WexaWebView>(store, *profiles, *store.current()));
    ASSERT_TRUE(nubo::test::waitFor([&] { return store.downloadStatus() == "Downloaded to Desktop · report (5).pdf"; }, 15000))
        << store.downloadStatus().value_or("").toStdString();
    EXPECT_EQ(store.current()->title, "report (5).pdf");
    EXPECT_EQ(store.current()->url, url("/report?5"));
}

// A person's click or key press lets one download through, however the page
// makes it: a link, or a button whose handler clicks a link it made to a blob.
// The page's own download, and a second one of an address a click allowed,
// are refused on the status line; the refusal stays there above what the
// allowed one says when it finishes, until the person clicks or types again.
TEST_F(WebViewFixture, ADownloadFollowsAPersonsClickOrKeyPressOnce) {
    server.handler = [](const RecordedRequest& r) {
        // No disposition header is sent here; the name comes from the link's download attribute,
        // such as "saved.bin".
        if (r.target == "/file.bin") return FakeResponse(200, "file body", "application/octet-stream");
        return FakeResponse(
            200,
            html("<button id=export style='display:block;width:200px;height:40px'>Export</button>"
                 "<button id=both style='display:block;width:200px;height:40px'>Both</button>"
                 "<a id=link href='/file.bin' download='saved.bin'>get</a>"
                 "<script>function save(href, name) {"
                 "  const a = document.createElement('a'); a.href = href; a.download = name;"
                 "  document.body.append(a); a.click(); }"
                 "document.getElementById('export').onclick ="
                 "  () => save(URL.createObjectURL(new Blob(['exported'])), 'export.txt');"
                 "document.getElementById('both').onclick = () => {"
                 "  save(URL.createObjectURL(new Blob(['first'])), 'first.txt'); save('/file.bin', 'second.bin'); };"
                 "</script>",
                 "Downloads"),
            "text/html");
    };
    QDir().mkpath(desktop());
    WexaWebView* view = open("/");

    // Nobody has clicked or typed in the view yet, so this download, started from a timer, has
    // nothing to allow it.
    script(view, "setTimeout(() => save('/file.bin', 'timer.bin'), 0)");
    ASSERT_TRUE(nubo::test::waitFor([&] { return store.downloadStatus() == refusedDownload; }, 15000))
        << store.downloadStatus().value_or("").toStdString();

    // Asks the page where the element is and returns its middle. At the normal zoom, page and
    // widget coordinates agree. If the script fails, the rectangle is empty and the check reports
    // the id.
    const auto center = [&](const QString& id) {
        const QVariantList box = script(view, "(() => { const r = document.getElementById('" + id +
                                                  "').getBoundingClientRect(); return [r.x, r.y, r.width, r.height]; })()")
                                     .toList();
        const QRect button = box.size() == 4 ? QRect(box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt()) : QRect();
        EXPECT_FALSE(button.isEmpty()) << id.toStdString();
        return button.center();
    };
    // The web view passes input to an inner widget, its focus proxy, so simulated clicks and keys
    // go there. The view itself is the fallback.
    QWidget* surface = view->focusProxy() ? view->focusProxy() : view;
    QTest::mouseClick(surface, Qt::LeftButton, {}, center("export"));
    // The earlier refusal is gone from the text: the click that allowed this download cleared it.
    ASSERT_TRUE(nubo::test::waitFor([&] { return store.downloadStatus() == "Downloaded to Desktop · export.txt"; }, 15000))
        << store.downloadStatus().value_or("").toStdString();
    QFile exported(desktop() + "/export.txt");
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    EXPECT_EQ(exported.readAll(), "exported");

    // Focus set by script is not a person's input. It just makes the link the target of the Return
    // key that follows.
    script(view, "document.getElementById('link').focus()");
    QTest::keyClick(surface, Qt::Key_Return);
    ASSERT_TRUE(nubo::test::waitFor([&] { return store.downloadStatus() == "Downloaded to Desktop · saved.bin"; }, 15000))
        << store.downloadStatus().value_or("").toStdString();

    // The same address was allowed a moment ago by the key press, but that permission is used up.
    // The refusal is put on a line above the finished download.
    script(view, "setTimeout(() => save('/file.bin', 'again.bin'), 0)");
    ASSERT_TRUE(nubo::test::waitFor([&] { return store.downloadStatus() == refusedDownload + "\nDownloaded to Desktop · saved.bin"; }, 15000))
        << store.downloadStatus().value_or("").toStdString();

    // One click, two downloads: the first takes the click, the second is refused.
    QTest::mouseClick(surface, Qt::LeftButton, {}, center("both"));
    ASSERT_TRUE(nubo::test::waitFor([&] { return desktopFiles().contains("first.txt"); }, 15000));
    // The click removed the old refusal, so the one seen here belongs to "second.bin".
    ASSERT_TRUE(nubo::test::waitFor([&] { return store.downloadStatus() == refusedDownload + "\nDownloaded to Desktop · first.txt"; }, 15000))
        << store.downloadStatus().value_or("").toStdString();
    // Shift starts nothing on the page, yet it counts as a key press and clears the refusal,
    // leaving the line about the allowed download.
    QTest::keyClick(surface, Qt::Key_Shift);
    EXPECT_EQ(store.downloadStatus(), "Downloaded to Desktop · first.txt");
    // The names "timer.bin", "again.bin" and "second.bin" are missing, so refused downloads leave
    // no file behind.
    EXPECT_EQ(desktopFiles(), (QStringList{"export.txt", "first.txt", "saved.bin"}));
}

// A server that takes the connection and never answers: the load is given up
// after the time-out, and neither the tab nor the status line changes.
TEST_F(WebViewFixture, ALoadWithoutAnAnswerIsStoppedAfterTheTimeOut) {
    QTcpServer silent;
    // No port is given, so the system picks a free one, which the address below reads back.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // The sockets stay open without an answer. They are children of the server and are freed along
    // with it.
    QList<QTcpSocket*> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = silent.nextPendingConnection()) held.append(socket);
    });
    const QString address = QStringLiteral("http://127.0.0.1:%1/slow").arg(silent.serverPort());
    store.newTab(address);
    // The view is made by hand because open() waits for the title to change, which doesn't happen
    // here.
    views.push_back(std::make_unique<WexaWebView>(store, *profiles, *store.current()));
    WexaWebView* view = views.back().get();
    // Spy and time-out are both set before the event loop runs, so the end of the load can't be
    // missed.
    QSignalSpy finished(view->page(), &QWebEnginePage::loadFinished);
    view->setLoadTimeout(nubo::test::scaledMs(500));
    view->show();

    ASSERT_TRUE(nubo::test::waitFor([&] { return !finished.isEmpty(); }, 20000));
    // The signal's argument is false for a load that did not succeed.
    EXPECT_FALSE(finished.first().first().toBool());
    EXPECT_FALSE(held.isEmpty()) << "the request reached the server";
    // The tab keeps the address that was asked for, so the person can try it again.
    EXPECT_EQ(store.current()->url, address);
    EXPECT_EQ(store.current()->title, "New tab");
    EXPECT_FALSE(store.downloadStatus().has_value());
}

TEST_F(WebViewFixture, AnImageIsSavedAPdfIsShownAndAFrameCannotDownload) {
    const QByteArray png = pngBytes();
    const QByteArray pdf = pdfBytes();
    server.handler = [&](const RecordedRequest& r) {
        if (r.target == "/picture.png") return FakeResponse(200, png, "image/png");
        if (r.target == "/paper.pdf") return FakeResponse(200, pdf, "application/pdf");
        if (r.target == "/framed") return FakeResponse(200, html("<iframe src='/sneaky.bin'></iframe>", "Framed"), "text/html");
        if (r.target == "/sneaky.bin") return attachment("sneaky.bin");
        return FakeResponse(200, html("start", "Start"), "text/html");
    };
    WexaWebView* view = open("/");
    store.open(url("/picture.png"));
    view->refresh(*store.current());
    // An image opened as a page of its own is saved like a download, although the server sends no
    // disposition header.
    ASSERT_TRUE(nubo::test::waitFor([&] { return store.downloadStatus() == "Downloaded to Desktop · picture.png"; }, 15000));
    // Back on the page it came from; the way back may finish after the download.
    EXPECT_TRUE(nubo::test::waitFor([&] { return store.current()->url == url("/"); }, 10000)) << store.current()->url.toStdString();

    store.setDownloadStatus(store.selectedID(), std::nullopt);
    // A PDF stays in the tab: the address is kept, the tab gets a title and no download is
    // reported.
    open("/paper.pdf");
    EXPECT_EQ(store.current()->url, url("/paper.pdf"));
    EXPECT_FALSE(store.downloadStatus().has_value()) << store.downloadStatus().value_or("").toStdString();
    open("/framed");
    // The outer page may be loaded before its frame is refused, so the refusal gets a wait of its
    // own.
    EXPECT_TRUE(nubo::test::waitFor([&] { return store.downloadStatus() == refusedDownload; }, 15000))
        << store.downloadStatus().value_or("").toStdString();
    // Neither the PDF nor the frame's file was saved.
    EXPECT_EQ(desktopFiles(), QStringList{"picture.png"});
}

TEST_F(WebViewFixture, CookiesStayInTheirMode) {
    server.handler = [](const RecordedRequest& r) {
        if (r.target.startsWith("/set-")) {
            // The cookie is named after the path: "/set-normal" without its first five characters
            // gives "normal=1".
            return FakeResponse(200, html("set", "Set"), "text/html",
                                {{"Set-Cookie", r.target.mid(5) + "=1; Max-Age=3600; Path=/"}});
        }
        return FakeResponse(200, html("echo", "Echo"), "text/html");
    };
    // Pages also ask for their icon; only the last page request counts.
    const auto cookieOfLast = [&] {
        // Searches from the newest request back, so repeated visits to "/echo" don't return an
        // older answer. The result is empty if the page was not requested.
        for (auto it = server.requests.crbegin(); it != server.requests.crend(); ++it)
            if (it->target == "/echo") return it->header("Cookie");
        return QByteArray();
    };
    open("/set-normal");
    open("/echo");
    EXPECT_TRUE(cookieOfLast().contains("normal=1"));

    // open() makes a new tab and view each time, so the request is sent in the mode that is on at
    // that moment.
    store.toggleIncognito();
    open("/echo");
    EXPECT_FALSE(cookieOfLast().contains("normal"));
    store.toggleIncognito();

    // Keeps the secrets of Private Mode in memory, so the test doesn't depend on the system's
    // keyring.
    MemorySecretStore keyring;
    KeyStore::setBackend(&keyring);
    // The first unlock sets the code up and passes it twice. The later one, with the code already
    // stored, passes no repeat.
    ASSERT_EQ(store.unlockPrivateMode("123456", QString("123456")).outcome, BrowserPrivateVault::Outcome::Unlocked);
    open("/set-private");
    open("/echo");
    EXPECT_FALSE(cookieOfLast().contains("normal"));
    EXPECT_TRUE(cookieOfLast().contains("private=1"));
    store.lockPrivateMode();
    open("/echo");
    // Locking must also switch the next tab away from the private cookies.
    EXPECT_FALSE(cookieOfLast().contains("private"));

    // Private site data lives in memory only: nothing of it is in the data
    // folder, a new profile object starts without it, and what an earlier
    // version left on disk is removed.
    const QDir browser(qEnvironmentVariable("NUBO_DATA_DIR") + "/Browser");
    // Three modes have been used by now, but just the normal one has a folder.
    EXPECT_EQ(browser.entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"normal"});
    ASSERT_TRUE(QDir().mkpath(browser.filePath("private-old")));
    QFile leftover(browser.filePath("private-old/Cookies"));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    // The views' pages belong to the old profiles, and a web engine profile has to outlive its
    // pages, so the views go first.
    views.clear();
    profiles = std::make_unique<BrowserProfiles>(store, qEnvironmentVariable("NUBO_DATA_DIR"));
    ASSERT_EQ(store.unlockPrivateMode("123456", std::nullopt).outcome, BrowserPrivateVault::Outcome::Unlocked);
    open("/echo");
    // The same code unlocks the same vault, yet the cookie is gone, because it lived in the
    // profiles object that was replaced.
    EXPECT_FALSE(cookieOfLast().contains("private"));
    // The removal may still be running when the call returns, so the test waits for it before
    // looking at the folder.
    removeStoredPrivateSiteData(qEnvironmentVariable("NUBO_DATA_DIR")).waitForFinished();
    EXPECT_FALSE(browser.exists("private-old"));
    // The cleanup takes the old private folder and must leave normal browsing data in place.
    EXPECT_TRUE(browser.exists("normal"));
    // Views are closed before the backend is reset, and the backend is reset before the local
    // keyring is destroyed.
    views.clear();
    KeyStore::setBackend(nullptr);
}
