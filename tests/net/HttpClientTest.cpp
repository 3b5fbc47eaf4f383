/*
 * Drives the HTTP client along its two roads, a download saved into a folder and a request
 * answered in memory, against local servers that redirect, trickle, fall silent or never stop
 * sending. A test sets the server's handler before it asks, the callback moves the answer into an
 * optional, and waitFor lets it arrive. What is then checked is the failure's code and message,
 * what the server recorded or managed to send, and what is left in the folder. Requests and files
 * add up within a test, so some tests clear them between steps. The last test runs this program
 * again as a child and kills it.
 */
#include "net/HttpClient.h"

#include "core/DB.h"
#include "core/Defaults.h"
#include "net/support/EndlessServer.h"
#include "support/FakeHttpServer.h"
#include "support/QtPrinters.h"
#include "support/TestTime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>


namespace nubo {
namespace {

using test::EndlessServer;
using test::FakeHttpServer;
using test::FakeResponse;
using test::RecordedRequest;

// One naming case: the raw Content-Disposition value, empty where the server sent none, the
// address asked, and the name the file should get.
struct NameCase {
    QByteArray disposition;
    const char* url;
    QString expected;
};

TEST(HttpClientNames, TakeOnePlainComponentFromTheHeaderOrTheAddress) {
    const QString longStem(300, u'n');
    // The long stem is cut and its extension kept: 176 letters and the 4 of .png make 180 bytes.
    // The name .. counts as no name, so the next source is asked: the header's gives way to
    // from-url.gif, the address's to downloaded-media. The literal with control characters is
    // split because a b right after \x7f would be read as one more hex digit.
    const NameCase cases[] = {
        {"attachment; filename=\"cat.png\"", "http://h/x.bin", "cat.png"},
        {"attachment; filename=plain.txt; size=3", "http://h/x.bin", "plain.txt"},
        {"attachment; filename=\"a;b \\\"q\\\".png\"", "http://h/x.bin", "a;b \"q\".png"},
        // The encoded form wins over the plain one, wherever it stands.
        {"attachment; filename=\"fallback.png\"; filename*=UTF-8''caf%C3%A9.png", "http://h/x", "café.png"},
        {"attachment; filename=\"../../evil/x.png\"", "http://h/y", "x.png"},
        {"attachment; filename=\"..\\\\..\\\\win.exe\"", "http://h/y", "win.exe"},
        {"attachment; filename=\"a\x01\x1f\x7f" "b.png\"", "http://h/y", "ab.png"},
        {"attachment; filename=\"..\"", "http://h/from-url.gif", "from-url.gif"},
        {"", "http://h/dir/photo.jpg?size=2", "photo.jpg"},
        {"", "http://h/", "downloaded-media"},
        {"", "http://h/dir/..", "downloaded-media"},
        {"attachment; filename=\"" + longStem.toUtf8() + ".png\"", "http://h/", QString(176, u'n') + ".png"},
    };
    for (const NameCase& c : cases) {
        // The header is parsed first and its result handed on with the address. An empty
        // suggestion sends fileNameFor to the last component of the address's path, without the
        // query.
        const QString name = HttpClient::fileNameFor(HttpClient::suggestedFileName(c.disposition), QUrl(c.url));
        EXPECT_EQ(name, c.expected) << c.disposition.constData() << " " << c.url;
        EXPECT_LE(name.toUtf8().size(), HttpClient::maxNameBytes);
    }
    // A caller's own fallback stands only where neither the server nor the address names the file.
    EXPECT_EQ(HttpClient::fileNameFor({}, QUrl("http://h"), "media-3"), "media-3");
    // The caller's fallback is reduced to its last component like the other names, so it does not
    // lead out of the folder either.
    EXPECT_EQ(HttpClient::fileNameFor({}, QUrl("http://h/"), "../media-3"), "media-3");
    EXPECT_EQ(HttpClient::fileNameFor({}, QUrl("http://h/a.png"), "media-3"), "a.png");
    EXPECT_EQ(HttpClient::fileNameFor("b.png", QUrl("http://h"), "media-3"), "b.png");
}

// Gives each test a folder, a server and a client of its own. Members go in reverse order, so the
// context dies before the client, and an answer still on its way has nobody left to be delivered
// to.
class HttpClientDownload : public ::testing::Test {
protected:
    QTemporaryDir folder;
    FakeHttpServer server;
    HttpClient client;
    QObject context;

    DownloadResult fetch(const QString& path, const DownloadPolicy& policy = {}) {
        return fetchURL(QUrl(server.baseURL() + path), policy);
    }
    // The callback must not run inside download(), so the optional is still empty when the call
    // returns, and only then is the answer waited for. A timeout is recorded with EXPECT, because
    // ASSERT cannot leave a function that returns a value; the test then goes on with an empty
    // result.
    DownloadResult fetchURL(const QUrl& url, const DownloadPolicy& policy = {}) {
        std::optional<DownloadResult> result;
        client.download(url, folder.path(), policy, &context, [&](DownloadResult r) { result = std::move(r); });
        EXPECT_FALSE(result) << "the answer came inside the call";
        EXPECT_TRUE(nubo::test::waitFor([&] { return result.has_value(); }, 15'000));
        return result.value_or(DownloadResult{});
    }
    // Hidden names too: a temporary file left behind must show.
    QStringList files() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }
    // A file that cannot be opened gives the same empty bytes as an empty one, so compare the
    // result with bytes that are not empty.
    static QByteArray contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// Two names come back: result.name is the server's, reduced to up.png, while the file on disk
// carries a prefix of the client's before it. The server's ../ reaches neither.
TEST_F(HttpClientDownload, SavesTheBodyUnderOurOwnNameInsideTheFolder) {
    server.handler = [](const RecordedRequest&) {
        return FakeResponse(200, "PNGDATA", "image/png", {{"Content-Disposition", "attachment; filename=\"../up.png\""}});
    };
    const DownloadResult result = fetch("/any");
    ASSERT_TRUE(result.ok()) << result.failure->message.toStdString();
    EXPECT_EQ(result.name, "up.png");
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(QFileInfo(result.path).absolutePath(), QDir(folder.path()).absolutePath());
    EXPECT_TRUE(QFileInfo(result.path).fileName().endsWith("-up.png"));
    // 36 characters of prefix, a dash and the 6 of up.png: 43 in all.
    EXPECT_EQ(QFileInfo(result.path).fileName().size(), 36 + 1 + 6);
    EXPECT_EQ(contents(result.path), "PNGDATA");
    EXPECT_EQ(files(), QStringList{QFileInfo(result.path).fileName()});
}

// Downloads go to the profile's media: a folder made for them is the owner's only.
TEST_F(HttpClientDownload, AFolderItCreatesIsTheOwnersOnly) {
    server.handler = [](const RecordedRequest&) { return FakeResponse(200, "PNGDATA", "image/png"); };
    // None of these three levels exists yet, so the client has to make each of them, and the loop
    // below checks the parents as well as the last one.
    const QString media = folder.filePath("Profiles/p/Attachments");
    std::optional<DownloadResult> result;
    client.download(QUrl(server.baseURL() + "/a.png"), media, {}, &context, [&](DownloadResult r) { result = std::move(r); });
    ASSERT_TRUE(nubo::test::waitFor([&] { return result.has_value(); }, 15'000));
    ASSERT_TRUE(result->ok());
    // Qt's permission flags give one hex digit to each class of user, so the mask is 0x0077 for
    // group and others, not the octal 077 of chmod.
    for (const QString& created : {folder.filePath("Profiles"), folder.filePath("Profiles/p"), media})
        EXPECT_EQ(QFile::permissions(created) & 0x0077, 0) << created.toStdString();   // no group or other bits
    EXPECT_EQ(QFile::permissions(result->path) & 0x0077, 0);
}

TEST_F(HttpClientDownload, RefusedAnswersLeaveNoFile) {
    server.handler = [](const RecordedRequest& r) {
        if (r.target == "/missing") return FakeResponse(404, "<html>Not here</html>", "text/html");
        if (r.target == "/to-ftp") return FakeResponse(302, {}, "text/plain", {{"Location", "ftp://h/x"}});
        if (r.target == "/loop") return FakeResponse(302, {}, "text/plain", {{"Location", "/loop"}});
        // Nine bytes against a cap of eight: one too many, whether the length is announced or only
        // found out while the body arrives.
        FakeResponse big(200, QByteArray(9, 'x'), "application/octet-stream");
        big.sendContentLength = r.target != "/streamed";   // the cap holds without an announced length too
        return big;
    };
    DownloadPolicy capped;
    capped.maxBytes = 8;
    struct Case {
        const char* path;
        int code;
    };
    // The 404 page is 21 bytes long, also past the cap of 8, yet its case expects the bad status:
    // the status decides before the size does.
    const Case cases[] = {{"/missing", HttpClient::badStatusCode}, {"/to-ftp", HttpClient::badURLCode},
                          {"/loop", HttpClient::tooManyRedirectsCode}, {"/announced", HttpClient::tooLargeCode},
                          {"/streamed", HttpClient::tooLargeCode}};
    for (const Case& c : cases) {
        const DownloadResult result = fetch(c.path, capped);
        ASSERT_FALSE(result.ok()) << c.path;
        EXPECT_EQ(result.failure->code, c.code) << c.path;
        EXPECT_TRUE(result.path.isEmpty());
    }
    // Without the small cap the text of the refused answer is kept for the caller, though no file
    // is written for it.
    EXPECT_EQ(fetch("/missing").errorBody, "<html>Not here</html>");
    // The scheme is checked on the address first asked too, not just on a redirect's target. Even
    // this refusal, which needs no server, comes after the call has returned, as fetchURL expects.
    EXPECT_EQ(fetchURL(QUrl("ftp://127.0.0.1/x")).failure->code, HttpClient::badURLCode);
    EXPECT_EQ(fetchURL(QUrl("file:///etc/passwd")).failure->code, HttpClient::badURLCode);
    EXPECT_TRUE(files().isEmpty()) << files().join(",").toStdString();

    capped.maxBytes = 9;   // exactly the cap passes
    EXPECT_TRUE(fetch("/streamed", capped).ok());
}

TEST_F(HttpClientDownload, EndsATricklingTransferAtTheDeadline) {
    server.handler = [](const RecordedRequest&) {
        FakeResponse slow(200, QByteArray(200, 's'), "application/octet-stream");
        slow.trickleMs = 20;   // never idle for long, never done
        return slow;
    };
    DownloadPolicy policy;
    policy.deadlineMs = 300;
    // The transfer never ends by itself, so coming back at all is the deadline's work.
    const DownloadResult result = fetch("/slow", policy);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure->code, HttpClient::timedOutCode);
    EXPECT_TRUE(files().isEmpty());

    // A request held in memory keeps its deadline too.
    std::optional<HttpResponse> answer;
    // The last two values are the idle limit and the deadline in milliseconds. With 10'000 and
    // 1500 the deadline falls first, and the message names it as 1.5 seconds.
    client.send(HttpRequest{"GET", QUrl(server.baseURL() + "/slow"), {}, {}, 10'000, 1500}, &context,
                [&](HttpResponse r) { answer = std::move(r); });
    ASSERT_TRUE(nubo::test::waitFor([&] { return answer.has_value(); }, 5000));
    ASSERT_TRUE(answer->transportError.has_value());
    EXPECT_EQ(answer->transportError->code, HttpClient::timedOutCode);
    EXPECT_EQ(answer->transportError->message, "The server did not finish answering within 1.5 seconds.");

    // Every byte counts against the idle limit, those of a header line still
    // incomplete too: a head that trickles in ends at the deadline, as unanswered.
    server.handler = [](const RecordedRequest&) {
        // The long content type makes one header line of over 2000 bytes, so the head stays
        // incomplete while its bytes keep coming.
        FakeResponse slowHead(200, "{}", "text/" + QByteArray(2000, 'p'));   // the second line of the head
        slowHead.trickleMs = 5;
        slowHead.trickleHead = true;
        return slowHead;
    };
    answer.reset();
    // The idle limit of 1000 ms is shorter than the deadline of 2500. If the bytes of an
    // unfinished header line did not count as activity, the request would end after one second
    // with the idle message instead.
    client.send(HttpRequest{"GET", QUrl(server.baseURL() + "/head"), {}, {}, 1000, 2500}, &context,
                [&](HttpResponse r) { answer = std::move(r); });
    ASSERT_TRUE(nubo::test::waitFor([&] { return answer.has_value(); }, 10'000));
    ASSERT_TRUE(answer->transportError.has_value());
    EXPECT_EQ(answer->transportError->code, HttpClient::timedOutCode);
    // This wording is for a deadline that passes before the head is complete. Once the head has
    // arrived, as with /slow above, the message says the server did not finish answering.
    EXPECT_EQ(answer->transportError->message, "The server did not answer within 2.5 seconds.");
    policy.idleTimeoutMs = 1000;
    policy.deadlineMs = 2500;
    const DownloadResult slowHead = fetch("/head", policy);
    ASSERT_FALSE(slowHead.ok());
    EXPECT_EQ(slowHead.failure->code, HttpClient::timedOutCode);
    // A download has one wording for its deadline, whether or not the head had come.
    EXPECT_EQ(slowHead.failure->message, "The download did not finish within 2.5 seconds.");
    EXPECT_TRUE(files().isEmpty());

    // A server that falls silent ends at the idle limit, with or without a deadline.
    server.handler = [](const RecordedRequest&) {
        FakeResponse silent(200, "{}", "application/json");
        // The pause between sends is a minute, far beyond the idle limit of one second used below.
        silent.trickleMs = 60'000;
        return silent;
    };
    answer.reset();
    // A deadline of 0 means none, so the idle limit alone has to end this request.
    client.send(HttpRequest{"GET", QUrl(server.baseURL() + "/silent"), {}, {}, 1000, 0}, &context,
                [&](HttpResponse r) { answer = std::move(r); });
    ASSERT_TRUE(nubo::test::waitFor([&] { return answer.has_value(); }, 5000));
    ASSERT_TRUE(answer->transportError.has_value());
    EXPECT_EQ(answer->transportError->code, HttpClient::timedOutCode);
    EXPECT_EQ(answer->transportError->message, "The server sent nothing for 1 second.");
}

TEST(HttpClientSend, ARepliedBodyIsCappedWhileItArrives) {
    const qint64 limit = 256 * 1024 * 1024;
    // The server gives up by itself at 256 MB, so a client that failed to stop would still let the
    // test end, and written() would then show the whole amount.
    EndlessServer endless(limit);
    FakeHttpServer server;
    server.handler = [](const RecordedRequest& r) {
        FakeResponse answer(200, QByteArray(64, 'a'), "application/json");
        answer.sendContentLength = r.target != "/streamed";
        // One byte over the cap of 64, next to the 64-byte answers that must pass.
        if (r.target == "/long") answer.body = QByteArray(65, 'a');
        return answer;
    };
    HttpClient client;
    QObject context;
    const auto ask = [&](const QString& url) {
        HttpRequest request;
        request.method = "GET";
        request.url = QUrl(url);
        request.maxBytes = 64;
        std::optional<HttpResponse> answer;
        client.send(request, &context, [&](HttpResponse r) { answer = std::move(r); });
        EXPECT_TRUE(nubo::test::waitFor([&] { return answer.has_value(); }, 30'000)) << url.toStdString();
        return answer.value_or(HttpResponse{});
    };
    // Exactly the cap passes, with or without an announced length.
    for (const char* path : {"/exact", "/streamed"}) {
        const HttpResponse exact = ask(server.baseURL() + path);
        EXPECT_TRUE(exact.isSuccess()) << path;
        EXPECT_EQ(exact.body.size(), 64) << path;
    }
    // The first reply is too large by one byte, the second by almost everything it sends; both
    // must give the same code and message, and hand over none of the bytes already received.
    for (const QString& url : {server.baseURL() + "/long", endless.url()}) {
        const HttpResponse over = ask(url);
        ASSERT_TRUE(over.transportError.has_value()) << url.toStdString();
        EXPECT_EQ(over.transportError->code, HttpClient::tooLargeCode);
        EXPECT_EQ(over.transportError->message, "The reply was too large: more than 64 bytes.");
        EXPECT_TRUE(over.body.isEmpty());
    }
    // Less than the full amount got out, so the client broke off instead of reading to the end and
    // refusing afterwards.
    EXPECT_LT(endless.written(), limit);
    EXPECT_EQ(HttpRequest{}.maxBytes, HttpRequest::replyLimit);
}

// A reply may come as one chunk that announces far more than the cap, or as
// endless small chunks: every road stops taking bytes near the cap (the
// server cannot send the rest) and refuses the reply, while it arrives.
TEST_F(HttpClientDownload, EveryReadEndsNearItsCapWhateverTheChunks) {
    const qint64 cap = HttpRequest::replyLimit;
    const qint64 limit = 256 * 1024 * 1024;
    // What the kernel's socket buffers take besides, on loopback.
    const qint64 slack = 24 * 1024 * 1024;
    // In one chunk the size announced is far past the cap; in many small ones no single chunk
    // gives the excess away, so the bytes have to be added up as they come.
    for (const auto framing : {EndlessServer::Framing::oneChunk, EndlessServer::Framing::chunked}) {
        for (const QByteArray road : {"GET", "POST", "download"}) {
            const std::string label = road.toStdString() + (framing == EndlessServer::Framing::oneChunk ? " one chunk" : " chunks");
            EndlessServer endless(limit, {}, {}, framing);
            std::optional<Failure> failure;
            if (road == "download") {
                DownloadPolicy policy;
                // A download gets the cap explicitly, while the requests below keep their default,
                // which is the same replyLimit. All three roads can so be held to one bound.
                policy.maxBytes = cap;
                failure = fetchURL(QUrl(endless.url()), policy).failure;
            } else {
                HttpRequest request;
                request.method = road;
                request.url = QUrl(endless.url());
                if (road == "POST") request.body = R"({"model":"m"})";
                std::optional<HttpResponse> answer;
                client.send(request, &context, [&](HttpResponse r) { answer = std::move(r); });
                ASSERT_TRUE(nubo::test::waitFor([&] { return answer.has_value(); }, 60'000)) << label;
                EXPECT_TRUE(answer->body.isEmpty()) << label;
                failure = answer->transportError;
                // An answer without a failure is left to the ASSERT below, which names the road
                // and framing; reading the message here would dereference an empty optional.
                if (failure) {
                    EXPECT_EQ(failure->message, "The reply was too large: more than 8 MB.") << label;
                }
            }
            ASSERT_TRUE(failure.has_value()) << label;
            EXPECT_EQ(failure->code, HttpClient::tooLargeCode) << label;
            // The cap of 8 MB and the slack of 24 make 32 MB, well under the 256 the server would
            // otherwise send.
            EXPECT_LT(endless.written(), cap + slack) << label;
        }
    }
    EXPECT_TRUE(files().isEmpty()) << files().join(",").toStdString();
}

// A redirect's body is nobody's answer: every road follows the redirect from
// its head and takes next to nothing of an endless body sent with it (what
// the server got out is what the socket buffers took).
TEST_F(HttpClientDownload, ARedirectIsFollowedFromItsHeadWhateverItsBody) {
    const qint64 limit = 256 * 1024 * 1024;
    const qint64 slack = 24 * 1024 * 1024;
    for (const QByteArray road : {"GET", "POST", "download"}) {
        // The last argument turns the endless answer into a redirect to /done, whose own answer is
        // the short body done.
        EndlessServer endless(limit, {}, {}, EndlessServer::Framing::chunked, "/done");
        if (road == "download") {
            const DownloadResult result = fetchURL(QUrl(endless.url()));
            ASSERT_TRUE(result.ok()) << result.failure->message.toStdString();
            EXPECT_EQ(contents(result.path), "done");
            // The saved file is taken away so that the check after the loop sees nothing but
            // leftovers.
            QFile::remove(result.path);
        } else {
            HttpRequest request;
            request.method = road;
            request.url = QUrl(endless.url());
            if (road == "POST") request.body = R"({"model":"m"})";
            std::optional<HttpResponse> answer;
            client.send(request, &context, [&](HttpResponse r) { answer = std::move(r); });
            ASSERT_TRUE(nubo::test::waitFor([&] { return answer.has_value(); }, 60'000)) << road.constData();
            EXPECT_TRUE(answer->isSuccess()) << road.constData();
            EXPECT_EQ(answer->body, "done") << road.constData();
        }
        // No cap is added to the bound here: a redirect's body should not be read up to the cap
        // either, so what the socket buffers hold is all that is allowed for.
        EXPECT_LT(endless.written(), slack) << road.constData();
    }
    EXPECT_TRUE(files().isEmpty()) << files().join(",").toStdString();

    // Nor does the length a redirect announces count against the answer's cap.
    server.handler = [](const RecordedRequest& r) {
        if (r.target == "/moved") return FakeResponse(302, QByteArray(100, 'r'), "text/html", {{"Location", "/answer"}});
        return FakeResponse::json("{}");
    };
    HttpRequest small;
    small.method = "GET";
    small.url = QUrl(server.baseURL() + "/moved");
    // The redirect announces 100 bytes and the answer has 2. Were the cap of 8 held against the
    // redirect, the request would fail before the answer was asked for.
    small.maxBytes = 8;
    std::optional<HttpResponse> answer;
    client.send(small, &context, [&](HttpResponse r) { answer = std::move(r); });
    ASSERT_TRUE(nubo::test::waitFor([&] { return answer.has_value(); }, 15'000));
    EXPECT_TRUE(answer->isSuccess());
    EXPECT_EQ(answer->body, "{}");
}

// A compressed body is counted as it unpacks: one that unpacks past the cap is
// refused however small it came, one that fits arrives unpacked.
TEST_F(HttpClientDownload, ACompressedBodyIsCountedAsItUnpacks) {
    const QByteArray plain(4 * 1024 * 1024, 'a');
    // qCompress puts 4 bytes with the unpacked length before the zlib stream. They are not part of
    // the encoding, and the body would not unpack with them in front.
    const QByteArray packed = qCompress(plain).mid(4);   // zlib, as "deflate" is sent
    server.handler = [&](const RecordedRequest&) {
        return FakeResponse(200, packed, "application/json", {{"Content-Encoding", "deflate"}});
    };
    // The caps are 4194303 and 4194304 bytes, one below the unpacked size and exactly that size.
    // Packed, the body is a few kilobytes and would pass under both, so only a count of the
    // unpacked bytes tells the two apart.
    for (const qint64 cap : {plain.size() - 1, plain.size()}) {
        HttpRequest request;
        request.method = "GET";
        request.url = QUrl(server.baseURL() + "/answer");
        request.maxBytes = cap;
        std::optional<HttpResponse> answer;
        client.send(request, &context, [&](HttpResponse r) { answer = std::move(r); });
        ASSERT_TRUE(nubo::test::waitFor([&] { return answer.has_value(); }, 15'000));
        DownloadPolicy policy;
        policy.maxBytes = cap;
        const DownloadResult saved = fetch("/media.png", policy);
        if (cap < plain.size()) {
            ASSERT_TRUE(answer->transportError.has_value());
            EXPECT_EQ(answer->transportError->code, HttpClient::tooLargeCode);
            ASSERT_FALSE(saved.ok());
            EXPECT_EQ(saved.failure->code, HttpClient::tooLargeCode);
            EXPECT_TRUE(files().isEmpty());
        } else {
            EXPECT_TRUE(answer->isSuccess());
            EXPECT_TRUE(answer->body == plain);
            ASSERT_TRUE(saved.ok());
            EXPECT_TRUE(contents(saved.path) == plain);
        }
    }
}

// Redirects of a request held in memory stay on its origin, so its headers
// (a key, say) never reach another host.
TEST_F(HttpClientDownload, ARequestFollowsRedirectsOnlyOnItsOrigin) {
    const QByteArray port = QByteArray::number(QUrl(server.baseURL()).port());
    // The host name localhost with the same port reaches this very server, but as another origin.
    // A request that wrongly followed /away would therefore show up in server.requests.
    server.handler = [port](const RecordedRequest& r) {
        if (r.target == "/moved") return FakeResponse(302, {}, "text/plain", {{"Location", "/answer"}});
        if (r.target == "/away") return FakeResponse(302, {}, "text/plain", {{"Location", "http://localhost:" + port + "/answer"}});
        return FakeResponse::json("{\"ok\":true}");
    };
    const auto ask = [&](const char* path) {
        HttpRequest request;
        request.url = QUrl(server.baseURL() + path);
        request.headers = {{"x-api-key", "secret"}};
        request.body = "{}";
        std::optional<HttpResponse> answer;
        client.send(request, &context, [&](HttpResponse r) { answer = std::move(r); });
        EXPECT_TRUE(nubo::test::waitFor([&] { return answer.has_value(); }, 15'000)) << path;
        return answer.value_or(HttpResponse{});
    };
    const HttpResponse moved = ask("/moved");
    EXPECT_TRUE(moved.isSuccess());
    EXPECT_EQ(moved.body, "{\"ok\":true}");
    // The first request and the one after the redirect. The key goes along because /answer is on
    // the same origin.
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(server.requests[1].method, "GET");   // a 302 asks again without the body
    EXPECT_EQ(server.requests[1].header("x-api-key"), "secret");

    server.requests.clear();
    const HttpResponse away = ask("/away");
    EXPECT_TRUE(away.transportError.has_value());
    // The redirect is refused before anything is sent to its target: just the request for /away
    // was recorded.
    EXPECT_EQ(server.requests.size(), 1);
}

TEST_F(HttpClientDownload, RedirectsKeepSecretHeadersAtTheirOrigin) {
    const QString port = QString::number(QUrl(server.baseURL()).port());
    server.handler = [port](const RecordedRequest& r) {
        if (r.target == "/moved")
            return FakeResponse(302, {}, "text/plain", {{"Location", "http://localhost:" + port.toUtf8() + "/file"}});
        return FakeResponse(200, "BODY", "application/octet-stream");
    };
    DownloadPolicy policy;
    // Plain headers go with every hop, while originHeaders are sent only to the address's origin
    // given in the policy. The redirect to localhost leaves that origin, so the key stays behind
    // and the User-Agent does not.
    policy.headers = {{"User-Agent", "Nubo test"}};
    policy.originHeaders = {{"x-api-key", "secret"}};
    policy.origin = QUrl(server.baseURL());
    const DownloadResult result = fetch("/moved", policy);
    ASSERT_TRUE(result.ok());
    // The name comes from the address that answered in the end, /file, and not from /moved, which
    // was asked for.
    EXPECT_EQ(result.name, "file");
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(server.requests[0].header("x-api-key"), "secret");
    EXPECT_FALSE(server.requests[1].hasHeader("x-api-key"));
    EXPECT_EQ(server.requests[1].header("User-Agent"), "Nubo test");

    // The check is asked about a redirect's target as well. localhost does not pass it, and the
    // refusal has the same code as an address with a scheme that is not allowed.
    policy.allowURL = [](const QUrl& url) { return url.host() == "127.0.0.1"; };
    EXPECT_EQ(fetch("/moved", policy).failure->code, HttpClient::badURLCode);
}

// The check may read the whole file (a picture is decoded): it runs on the
// download's thread, never on the main one.
TEST_F(HttpClientDownload, ACallerChosenNameReplacesTheOldFileOnlyWhenAcceptedOffTheMainThread) {
    // The body is the path asked for, so a test picks by its path whether the check below accepts
    // the file.
    server.handler = [](const RecordedRequest& r) { return FakeResponse(200, r.target, "image/png"); };
    const QString kept = QDir(folder.path()).filePath("default-x.png");
    QFile old(kept);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("OLD");
    old.close();

    DownloadPolicy policy;
    policy.savedName = "default-x.png";
    // Atomic because the check raises it on whatever thread it runs, while the test reads it on
    // its own.
    std::atomic<int> checkedOnMain = 0;
    policy.accept = [&](const QString& path) {
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) ++checkedOnMain;
        return contents(path) == "/good";
    };
    // The check runs on the new bytes before they take the final name, so a refusal leaves the old
    // file with its old content.
    EXPECT_EQ(fetch("/bad", policy).failure->code, HttpClient::notAcceptedCode);
    EXPECT_EQ(contents(kept), "OLD");
    const DownloadResult good = fetch("/good", policy);
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(good.path, kept);
    EXPECT_EQ(contents(kept), "/good");
    // One entry means the new file took the old one's place, and that the refused download before
    // it left no temporary file.
    EXPECT_EQ(files(), QStringList{"default-x.png"});
    EXPECT_EQ(checkedOnMain, 0);
}

TEST_F(HttpClientDownload, NothingIsDeliveredOnceTheContextIsGone) {
    server.handler = [](const RecordedRequest&) { return FakeResponse(200, "x", "text/plain"); };
    bool called = false;
    {
        // The context dies at the end of this block, before the test waits for anything, so the
        // download is still under way when its receiver goes.
        QObject shortLived;
        client.download(QUrl(server.baseURL() + "/x"), folder.path(), {}, &shortLived, [&](DownloadResult) { called = true; });
    }
    // Waiting runs the event loop long enough for a wrong delivery to show; checking at once would
    // prove nothing.
    QTest::qWait(300);
    EXPECT_FALSE(called);
}

// A download killed midway, or once whole while its file waits for the
// caller's check under its hidden name, leaves nothing after the next start,
// and a start never takes the file of a download still running. The download
// runs in a child process of this program, ended with SIGKILL.
TEST(HttpClientKilled, AKilledDownloadLeavesNothingAfterTheNextStart) {
    static const char childMarker[] = "NUBO_TEST_KILLED_DOWNLOAD";
    // Set only in the child, which takes this branch, starts its download and stays until it is
    // killed. The variable holds the address and the folder, separated by a line break.
    if (qEnvironmentVariableIsSet(childMarker)) {
        const QStringList job = qEnvironmentVariable(childMarker).split(u'\n');
        HttpClient client;
        QObject context;
        DownloadPolicy policy;
        policy.accept = [](const QString&) {
            // pause() returns after a handled signal, hence the loop. The whole file is thus kept
            // under its hidden name, waiting for an answer that does not come.
            for (;;) ::pause();   // until killed
            return true;
        };
        client.download(QUrl(job.value(0)), job.value(1), policy, &context, [](DownloadResult) {});
        nubo::test::waitFor([] { return false; }, 600'000);
        return;
    }
    FakeHttpServer server;
    server.handler = [](const RecordedRequest& r) {
        FakeResponse clip(200, QByteArray(4096, 'v'), "video/mp4");
        if (r.target == "/midway.mp4") clip.trickleMs = 50;   // far from whole when killed
        return clip;
    };
    QTemporaryDir data;
    const QString media = QDir(data.path()).filePath(DB::attachmentsFolder);
    const auto left = [&] { return QDir(media).entryList(QDir::Files | QDir::Hidden); };
    // The child's file, once it holds its lock: made a moment before it takes
    // it, the file is not yet the child's to defend against a sweep.
    const auto heldByTheChild = [&] {
        // A lock of flock belongs to one opening of the file, so trying it through a new
        // descriptor fails while the child holds its own. With no file yet, or one not locked yet,
        // the answer is false and the caller asks again.
        const QStringList names = left();
        if (names.size() != 1) return false;
        const int fd = ::open(QFile::encodeName(QDir(media).filePath(names[0])).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd);   // lets go of a lock taken here
        return held;
    };
    // Stands for the next start of the program: building a DB on this data folder is what sweeps
    // the leftovers out of its attachments.
    const auto start = [&] {
        Defaults defaults;   // in memory
        DB db(defaults, data.path());
    };
    for (const char* path : {"/midway.mp4", "/whole.mp4"}) {
        // Cleared for each path, so that one recorded request means this child has reached the
        // server.
        server.requests.clear();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(childMarker), server.baseURL() + path + "\n" + media);
        child.setProcessEnvironment(env);
        child.setStandardOutputFile(QProcess::nullDevice());
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The filter keeps the child to this one test, where the variable sends it into the branch
        // at the top.
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=HttpClientKilled.*"});
        // Midway the file may have no name yet: the system drops such a file by itself.
        const bool whole = QByteArray(path) == "/whole.mp4";
        ASSERT_TRUE(nubo::test::waitFor([&] { return whole ? heldByTheChild() : server.requests.size() == 1; }, 30'000))
            << path;
        // A start while the child still runs must leave the list just as it was. Midway the list
        // may be empty, and then it has to stay so.
        const QStringList running = left();
        start();
        EXPECT_EQ(left(), running) << path;

        // The child gets no chance to clean up, but the system drops its lock with the process,
        // which is how the next start can tell an abandoned file from one in use.
        child.kill();
        ASSERT_TRUE(child.waitForFinished(nubo::test::scaledMs(10'000))) << path;
        // Whatever survives the kill still has its hidden name; none of it may look like a
        // finished download.
        for (const QString& name : left()) EXPECT_TRUE(name.startsWith(".download-")) << name.toStdString();
        start();
        EXPECT_TRUE(left().isEmpty()) << path << " " << left().join(",").toStdString();
    }
}

}  // namespace
}  // namespace nubo
