/*
 * Runs the default media download against a local HTTP server that stands in for the encyclopedia.
 * A download asks for an article summary, takes the image address from it, fetches that image,
 * saves it in the attachments folder and records its path on the clip. The fixture holds the two
 * replies and a hook that fires during the image request, so a test sets these first, then calls
 * download() and inspects the requests, the stored clip and the folder. The server is shared by
 * the whole program, while the database, window and replies belong to one test.
 */
#include "support/TestImages.h"
#include "support/TestTime.h"
#include "trigger/DefaultMediaDownload.h"

#include "core/DB.h"
#include "support/FakeHttpServer.h"
#include "trigger/support/WindowFixture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace nubo {
namespace {

using test::FakeHttpServer;
using test::FakeResponse;
using test::RecordedRequest;

// One server for the whole program: the encyclopedia address is read once.
FakeHttpServer& encyclopedia() {
    // The lambda runs on the first call only. SetUp makes that call, so the variable is in place
    // before a test body starts its first download. The server is never deleted, which keeps its
    // address valid for as long as the program runs.
    static FakeHttpServer* server = [] {
        auto* s = new FakeHttpServer;
        qputenv("NUBO_ENCYCLOPEDIA_BASE_URL", s->baseURL().toUtf8() + "/");
        return s;
    }();
    return *server;
}

QByteArray pngOf(int width, int height) { return test::pngOf(QSize(width, height), Qt::darkGray); }

// Served as the good image and compared byte for byte with the saved file. Its first half also
// serves as the damaged picture.
const QByteArray portrait = pngOf(22, 30);

QByteArray summaryWithImage(const QString& source) {
    return QJsonDocument(QJsonObject{{"title", "Albert Einstein"},
                                     {"thumbnail", QJsonObject{{"source", source}, {"width", 220}}}})
        .toJson(QJsonDocument::Compact);
}

class DefaultMediaDownloadTest : public ::testing::Test {
protected:
    // The server outlives each fixture while the handler captures this, so the handler has to be
    // installed anew for every test.
    void SetUp() override {
        encyclopedia().reset();
        image = encyclopedia().baseURL() + "/images/220px-Einstein.png";
        // Any target that is not a summary counts as the image request. The replies are read when
        // a request arrives, so a test can change them between downloads without touching the
        // handler. The hook runs before the image is returned, that is, while the download is
        // still under way.
        encyclopedia().handler = [this](const RecordedRequest& r) {
            if (r.target.startsWith("/api/rest_v1/page/summary/")) return summary;
            if (onImageRequest) onImageRequest();
            return imageReply;
        };
        summary = FakeResponse::json(summaryWithImage(image));
        imageReply = FakeResponse{200, portrait, "image/png"};
        f.db->setClips({einstein});
    }

    // Starts a download and waits for its completion; checks it ran exactly
    // once and on the main thread.
    void download(const Clip& clip) {
        // The completion may come later from the event loop, so the wait below has to end before
        // these captured locals go out of scope.
        int calls = 0;
        bool onMainThread = false;
        media.downloadDefaultMedia(clip, [&] {
            ++calls;
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        });
        // A failed ASSERT leaves only this helper; the calling test carries on with its own
        // checks.
        ASSERT_TRUE(nubo::test::waitFor([&] { return calls > 0; }, 20000)) << clip.key.toStdString();
        // Keeps the event loop turning a little longer, so that a second completion would still be
        // counted.
        QTest::qWait(20);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(onMainThread);
    }

    QString attachments() const { return QDir(f.db->dir()).filePath(DB::attachmentsFolder); }
    // Hidden names too: a temporary file left behind must show.
    QStringList attachedFiles() const {
        return QDir(attachments()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    // An unknown key gives a default Clip, which has no files either. A check for empty files
    // therefore cannot tell an untouched clip from a lost one; compare the number of clips as
    // well.
    Clip stored(const QString& key) const {
        for (const Clip& c : f.db->clips())
            if (c.key == key) return c;
        return {};
    }

    // Must be declared before the downloader, which is built from its window. Members are
    // destroyed in reverse order, so the window also outlives the downloader.
    WindowFixture f;
    DefaultMediaDownload media{*f.window};
    // Direct paste starts as false so that a successful download visibly turns it on and a failed
    // one visibly leaves it alone.
    Clip einstein{.key = "/einstein.media", .name = "Albert Einstein", .group = "Media files",
                  .directMediaPaste = false, .defaultMediaArticle = "Albert Einstein"};
    QString image;
    FakeResponse summary;
    FakeResponse imageReply;
    // Empty unless a test sets it. The handler checks for that, because calling an empty
    // std::function throws.
    std::function<void()> onImageRequest;
};

TEST_F(DefaultMediaDownloadTest, AShortcutWithoutArticleCompletesAtOnceWithoutAsking) {
    int calls = 0;
    media.downloadDefaultMedia(Clip{.key = "/plain"}, [&] { ++calls; });
    // No event loop has turned yet, so the completion must have run inside the call itself.
    EXPECT_EQ(calls, 1);
    QTest::qWait(50);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(encyclopedia().requests.isEmpty());
    media.downloadDefaultMedia(Clip{.key = "/plain"}, nullptr);   // no completion is fine too
}

TEST_F(DefaultMediaDownloadTest, AsksForTheArticleSummaryAsOneEncodedPathSegment) {
    // Characters that would end or split the path segment must arrive encoded: the slash in
    // "AC/DC" becomes %2F, and "?#" becomes %3F%23. A literal percent sign becomes %25, and the
    // "ö" is sent as its two UTF-8 bytes, C3 B6.
    const struct {
        const char* article;
        const char* target;
    } cases[] = {
        {"Albert_Einstein", "/api/rest_v1/page/summary/Albert_Einstein"},
        {"Albert Einstein", "/api/rest_v1/page/summary/Albert%20Einstein"},
        {"Heinrich Böll", "/api/rest_v1/page/summary/Heinrich%20B%C3%B6ll"},
        {"AC/DC", "/api/rest_v1/page/summary/AC%2FDC"},
        {"What?#100%", "/api/rest_v1/page/summary/What%3F%23100%25"},
        {"..", nullptr},   // would name the folder above: not asked at all
    };
    // A 404 ends each download after the summary, so exactly one request is expected and the image
    // never comes into play.
    summary = FakeResponse::json("{}", 404);
    for (const auto& c : cases) {
        encyclopedia().requests.clear();
        Clip clip = einstein;
        clip.defaultMediaArticle = QString::fromUtf8(c.article);
        download(clip);
        // Even without a request the completion has to arrive, since download() waits for it.
        if (!c.target) {
            EXPECT_TRUE(encyclopedia().requests.isEmpty()) << c.article;
            continue;
        }
        // Has to stop the test here, because first() must not be called on an empty list.
        ASSERT_EQ(encyclopedia().requests.size(), 1) << c.article;
        const RecordedRequest& request = encyclopedia().requests.first();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.target.toStdString(), c.target);
        EXPECT_EQ(request.header("User-Agent"), "Wexa macOS shortcut app");
    }
}

TEST_F(DefaultMediaDownloadTest, ASummaryWithoutAUsableWebImageChangesNothing) {
    const struct {
        const char* what;
        FakeResponse reply;
    } cases[] = {
        {"unknown article", FakeResponse::json(R"({"type":"not_found"})", 404)},
        {"server error", FakeResponse::json(summaryWithImage(image), 500)},
        {"no thumbnail", FakeResponse::json(R"({"title":"Albert Einstein"})")},
        {"thumbnail without source", FakeResponse::json(R"({"thumbnail":{"width":220}})")},
        {"source not a string", FakeResponse::json(R"({"thumbnail":{"source":42}})")},
        {"not an object", FakeResponse::json(R"([{"thumbnail":{"source":"http://x/a.png"}}])")},
        {"not JSON", FakeResponse{200, "<html>", "text/html"}},
        {"local file address", FakeResponse::json(summaryWithImage("file:///etc/passwd"))},
        {"other scheme", FakeResponse::json(summaryWithImage("ftp://127.0.0.1/a.png"))},
        {"no host", FakeResponse::json(summaryWithImage("http:///a.png"))},
    };
    const QList<Clip> before = f.db->clips();
    for (const auto& c : cases) {
        encyclopedia().requests.clear();
        summary = c.reply;
        download(einstein);
        EXPECT_EQ(encyclopedia().requests.size(), 1) << c.what;   // the summary only
        EXPECT_EQ(stored(einstein.key).files, QStringList()) << c.what;
        EXPECT_EQ(f.db->clips().size(), before.size());
        EXPECT_TRUE(attachedFiles().isEmpty()) << c.what;
    }
}

TEST_F(DefaultMediaDownloadTest, SavedFileNamesAreBuiltFromTheKeyAndASafeExtension) {
    // The extension comes from the last path segment without the query, in lower case:
    // "Curie.JPEG?width=220.gif" gives "jpeg", not "gif". Unlisted, overlong or missing extensions
    // become "jpg". In the key the leading slash goes, other separators and spaces become "_" and
    // a run of dots shrinks to one, so "/../../etc/passwd" ends as "._._etc_passwd", and "/a."
    // with ".png" gives "a.png".
    const struct {
        const char* key;
        const char* address;
        const char* name;
    } cases[] = {
        {"/einstein.media", "https://upload.example.org/a/b/220px-Einstein.png", "default-einstein.media.png"},
        {"/einstein.media", "https://upload.example.org/a/b/Einstein", "default-einstein.media.jpg"},
        {"/curie.media", "https://h/x/Curie.JPEG?width=220.gif", "default-curie.media.jpeg"},
        {"/curie.media", "https://h/x/Curie.toolong", "default-curie.media.jpg"},
        {"/curie.media", "https://h/x/Curie.exe", "default-curie.media.jpg"},   // not an image type
        {"/curie.media", "https://h/x/Curie.html", "default-curie.media.jpg"},
        {"/curie.media", "https://h/x/Curie.p%2Fng", "default-curie.media.jpg"},
        {"/curie.media", "https://h/x.png/", "default-curie.media.jpg"},
        {"/Zoë Saldaña", "https://h/z.webp", "default-Zoë_Saldaña.webp"},
        {"/a.", "https://h/a.png", "default-a.png"},
        {"/../../etc/passwd", "https://h/p.png", "default-._._etc_passwd.png"},
        {"/..\\..", "https://h/p", "default-._.jpg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultMediaDownload::savedFileName(QString::fromUtf8(c.key), QUrl(c.address)),
                  QString::fromUtf8(c.name))
            << c.key << " " << c.address;
}

TEST_F(DefaultMediaDownloadTest, SuccessAttachesOneAbsolutePathAndSavesTwice) {
    // A stale portrait of the same name is replaced.
    QDir().mkpath(attachments());
    // Has the very name the download will use. Saving under a second name instead of replacing it
    // would show up in the folder listing at the end.
    QFile stale(QDir(attachments()).filePath("default-einstein.media.png"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("old");
    stale.close();

    // What "clips.json" holds each time the list is published.
    QList<std::pair<QStringList, bool>> saved;
    // Reads the file inside the signal, so each entry records what was on disk at that moment.
    // This passes only if the list is written before it is published.
    QObject::connect(f.db.get(), &DB::clipsChanged, [&] {
        QFile file(QDir(f.db->dir()).filePath(DB::clipsFile));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonObject clip = QJsonDocument::fromJson(file.readAll()).array().first().toObject();
        QStringList files;
        for (const auto& v : clip.value("files").toArray()) files << v.toString();
        saved.append({files, clip.value("directMediaPaste").toBool()});
    });

    download(einstein);

    const QString expected = QDir(attachments()).absoluteFilePath("default-einstein.media.png");
    const Clip clip = stored(einstein.key);
    ASSERT_EQ(clip.files, QStringList{expected});
    EXPECT_TRUE(QFileInfo(clip.files.first()).isAbsolute());
    EXPECT_EQ(clip.directMediaPaste, std::optional<bool>(true));
    // Two saves in a fixed order: the first already has the path but still has direct paste off,
    // the second turns it on. Merging or swapping them changes this list.
    EXPECT_EQ(saved, (QList<std::pair<QStringList, bool>>{{{expected}, false}, {{expected}, true}}));
    QFile file(expected);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), portrait);
    EXPECT_EQ(attachedFiles(), QStringList{"default-einstein.media.png"});
    // Request 0 is the summary and request 1 the image; the size is asserted first so that the
    // index is valid.
    ASSERT_EQ(encyclopedia().requests.size(), 2);
    EXPECT_EQ(encyclopedia().requests[1].target, "/images/220px-Einstein.png");
    EXPECT_EQ(encyclopedia().requests[1].header("User-Agent"), "Wexa macOS shortcut app");
}

TEST_F(DefaultMediaDownloadTest, AHostileKeyCannotPlaceTheFileOutsideTheAttachments) {
    const Clip hostile{.key = "/../../../outside", .directMediaPaste = false, .defaultMediaArticle = "X"};
    // Replaces the fixture's clip, because the result is looked up by key in the database.
    f.db->setClips({hostile});
    download(hostile);
    // The slashes that would climb three folders become "_" and each ".." becomes ".", which
    // leaves a plain file name.
    const QString name = "default-._._._outside.png";
    EXPECT_EQ(stored(hostile.key).files, QStringList{QDir(attachments()).absoluteFilePath(name)});
    EXPECT_EQ(attachedFiles(), QStringList{name});
    EXPECT_FALSE(QFileInfo::exists(QDir(f.db->dir()).filePath("../../outside.png")));
}

TEST_F(DefaultMediaDownloadTest, AFailedOrOversizedImageLeavesNoFile) {
    // One byte over the limit, the smallest size that must be refused.
    QByteArray huge(DefaultMediaDownload::maxImageBytes + 1, 'x');
    FakeResponse unannounced{200, huge, "image/png"};
    unannounced.sendContentLength = false;   // only the count of received bytes can stop it
    // Neither status 200 nor the type "image/png" is enough: the HTML body and the half picture
    // both come with them and must still be refused.
    const struct {
        const char* what;
        FakeResponse reply;
    } cases[] = {
        {"server error", FakeResponse{500, "oops", "text/plain"}},
        {"not found", FakeResponse{404, "", "text/plain"}},
        {"redirect to a local file", FakeResponse{302, "", "text/plain", {{"Location", "file:///etc/passwd"}}}},
        {"announced too large", FakeResponse{200, huge, "image/png"}},
        {"too large without length", unannounced},
        {"not a picture", FakeResponse{200, "<html><script>alert(1)</script></html>", "image/png"}},
        {"a damaged picture", FakeResponse{200, portrait.left(portrait.size() / 2), "image/png"}},
    };
    for (const auto& c : cases) {
        encyclopedia().requests.clear();
        imageReply = c.reply;
        download(einstein);
        // The summary and the image were both asked for, so the refusal came from the image reply
        // and not from an earlier step.
        EXPECT_EQ(encyclopedia().requests.size(), 2) << c.what;
        EXPECT_TRUE(stored(einstein.key).files.isEmpty()) << c.what;
        EXPECT_EQ(stored(einstein.key).directMediaPaste, std::optional<bool>(false)) << c.what;
        EXPECT_TRUE(attachedFiles().isEmpty()) << c.what << ": " << attachedFiles().join(", ").toStdString();
    }
}

TEST_F(DefaultMediaDownloadTest, ChangesMadeWhileDownloadingWinAndThePortraitStaysUnattached) {
    const QString usersPhoto = "/home/me/Pictures/albert.png";
    // Each change hits a different condition for attaching: the clip already has files, its key no
    // longer matches, or it is gone.
    const struct {
        const char* what;
        std::function<void(QList<Clip>&)> change;
    } cases[] = {
        {"user attached media", [&](QList<Clip>& clips) { clips[0].files = {usersPhoto}; }},
        {"code changed", [](QList<Clip>& clips) { clips[0].key = "/albert.media"; }},
        {"shortcut deleted", [](QList<Clip>& clips) { clips.clear(); }},
    };
    for (const auto& c : cases) {
        f.db->setClips({einstein});
        // Clears the file left by the previous round, so the one found at the end was saved in
        // this round.
        QDir(attachments()).removeRecursively();
        QList<Clip> changed = f.db->clips();
        c.change(changed);
        // Takes effect during the image request, after the download was started with the old clip.
        onImageRequest = [&] { f.db->setClips(changed); };
        download(einstein);
        EXPECT_EQ(f.db->clips().size(), changed.size()) << c.what;
        // The deleted case leaves an empty list, where index 0 would be out of range.
        if (!changed.isEmpty()) {
            EXPECT_EQ(f.db->clips()[0].files, changed[0].files) << c.what;
            EXPECT_EQ(f.db->clips()[0].directMediaPaste, std::optional<bool>(false)) << c.what;
        }
        EXPECT_EQ(attachedFiles(), QStringList{"default-einstein.media.png"}) << c.what;
    }
}

}  // namespace
}  // namespace nubo
