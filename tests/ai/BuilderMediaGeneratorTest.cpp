/*
 * Sends image and video requests to a fake provider server on this machine and checks both ends:
 * the exact request that arrives and the bytes or error that come back. Image calls go through
 * generateImage or straight to readImageReply; video calls end in a file in the out folder, which
 * the fixture reads back. The server keeps its handler and recorded requests between calls, so it
 * is reset before each test, and inside a test whenever the count starts again. Failures are
 * compared by domain, code or text, and the out folder is checked for leftovers.
 */
#include "ai/BuilderMediaGenerator.h"

#include "core/support/FileSizeLimit.h"
#include "support/FakeProviderServer.h"
#include "support/HostilePictures.h"
#include "ui/support/HeicFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace nubo {
namespace {

using test::FakeResponse;
using test::providerServer;

const QByteArray imageBytes = "generated-image-bytes";
const QByteArray videoBytes = "generated-video-bytes";

class BuilderMediaGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override {
        providerServer().reset();
        ASSERT_TRUE(dir.isValid());
        QImage red(4, 3, QImage::Format_RGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(path("red.png")));
        ASSERT_TRUE(red.save(path("photo.JPG"), "JPEG"));
        ASSERT_TRUE(red.save(path("anim.gif"), "PNG"));   // content does not matter for the video client
        ASSERT_TRUE(red.save(path("still.heif"), "PNG"));
        QFile broken(path("broken.png"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not an image");
        QFile claims(path("claims.png"));   // 44 bytes that claim a text of 2 GB
        ASSERT_TRUE(claims.open(QIODevice::WriteOnly));
        // The length field claims 0x7fffffff bytes, which is 2147483647, while three follow. The
        // reader has to report a short file instead of believing the number.
        claims.write(test::pngClaiming("tEXt", 0x7fffffff, "abc"));
        ASSERT_TRUE(QDir().mkpath(path("out")));
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    QStringList outputFiles() const { return QDir(path("out")).entryList(QDir::Files); }

    Result<QByteArray> image(const ImageRequest& request) {
        return test::await<QByteArray>([&](QObject* context, auto done) {
            BuilderMediaGenerator::generateImage(request, context, done);
        });
    }
    // Taken by value, so the output folder can be set here without the callers naming it. A
    // success is a path; the file behind it is read back, so an empty or missing file shows up as
    // wrong bytes.
    Result<QByteArray> video(VideoRequest request) {
        request.outputDirectory = path("out");
        const auto written = test::await<QString>([&](QObject* context, auto done) {
            BuilderMediaGenerator::generateVideo(request, context, done);
        });
        if (!written) return written.failure();
        QFile file(*written);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << written->toStdString();
        return file.readAll();
    }
    // The check does not stop the test, and first() needs a request to be there. The reference
    // points into the server's list and ends with the next reset.
    const test::RecordedRequest& only() {
        EXPECT_EQ(providerServer().requests.size(), 1);
        return providerServer().requests.first();
    }

    QTemporaryDir dir;
};

VideoRequest videoOf(const QString& model, const QString& key, const QString& prompt, const QStringList& references,
                     const QString& ratio) {
    VideoRequest request;
    request.modelID = model;
    request.key = key;
    request.prompt = prompt;
    request.referencePaths = references;
    request.aspectRatio = ratio;
    return request;
}

QByteArray imageReply() {
    return R"({"created":1,"data":[{"b64_json":")" + imageBytes.toBase64() + R"("}]})";
}

TEST_F(BuilderMediaGeneratorTest, ImageRequestsRefusedBeforeSending) {
    struct Case { const char* provider; const char* key; QStringList references; QString message; };
    // The order of the checks shows here: Anthropic without a key hears about the key, and with a
    // key about the provider. References are read before sending, and the message names the file
    // that failed, the first in one case and the second in another.
    const Case cases[] = {
        {"Anthropic", "", {}, "Add an API key in API configuration first."},
        {"Anthropic", "k", {}, "Image generation is available with OpenAI or Google Gemini profiles."},
        {"xAI", "k", {}, "Image generation is available with OpenAI or Google Gemini profiles."},
        {"OpenAI", "k", {path("broken.png"), path("red.png")},
         "Nubo could not read the reference image broken.png: it is not a picture. Try PNG or JPEG."},
        {"gemini", "k", {path("missing.png")},
         "Nubo could not read the reference image missing.png: no such file or directory. Try PNG or JPEG."},
        {"gemini", "k", {path("red.png"), path("claims.png")},
         "Nubo could not read the reference image claims.png: the file is cut short. Try PNG or JPEG."},
    };
    for (const auto& c : cases) {
        const auto result = image({c.provider, c.key, "gpt-image-1", "a cat", c.references, "1:1", "1K"});
        ASSERT_FALSE(result) << c.provider;
        EXPECT_EQ(result.failure().domain, "WexaMedia");
        EXPECT_EQ(result.failure().code, 1);
        EXPECT_EQ(result.failure().message, c.message);
    }
    EXPECT_TRUE(providerServer().requests.isEmpty());
}

TEST_F(BuilderMediaGeneratorTest, OpenAIGenerationSendsJsonAndReturnsTheDecodedImage) {
    providerServer().handler = [](const auto&) { return FakeResponse::json(imageReply()); };
    // The provider name need not be exactly OpenAI. The 4K asked for appears nowhere in the JSON
    // below; size comes from the ratio alone.
    const auto result = image({"OpenAI-compatible", "sk", "gpt-image-1", "a cat", {}, "16:9", "4K"});
    ASSERT_TRUE(result) << result.error().toStdString();
    EXPECT_EQ(*result, imageBytes);
    EXPECT_EQ(only().target, "/v1/images/generations");
    EXPECT_EQ(only().header("Authorization"), "Bearer sk");
    EXPECT_EQ(only().header("Content-Type"), "application/json");
    EXPECT_EQ(only().json(), (QJsonObject{{"model", "gpt-image-1"}, {"prompt", "a cat"}, {"n", 1},
                                          {"size", "1536x1024"}, {"output_format", "png"}}));

    // The ratio is matched as written: an empty one, or 9 : 16 with blanks, falls back to the
    // square size.
    const std::pair<const char*, const char*> sizes[] = {
        {"9:16", "1024x1536"}, {"16:9", "1536x1024"}, {"1:1", "1024x1024"}, {"", "1024x1024"}, {"9 : 16", "1024x1024"}};
    for (const auto& [ratio, size] : sizes) EXPECT_EQ(BuilderMediaGenerator::imageSize(ratio), size) << ratio;
}

TEST_F(BuilderMediaGeneratorTest, OpenAIEditSendsMultipartWithTheFirstThreeReferencesAsPng) {
    providerServer().handler = [](const auto&) { return FakeResponse::json(imageReply()); };
    // broken.png and missing.png stand fourth and fifth. Either would make the request fail if it
    // were read, so success shows that the list is cut to three before reading.
    const QStringList references{path("red.png"), path("photo.JPG"), path("red.png"), path("broken.png"),
                                 path("missing.png")};
    const auto result = image({"OpenAI", "sk", "gpt-image-1", "make it blue", references, "9:16", "1K"});
    ASSERT_TRUE(result) << result.error().toStdString();
    EXPECT_EQ(*result, imageBytes);
    EXPECT_EQ(only().target, "/v1/images/edits");

    // The boundary contains an identifier the test cannot know beforehand, so it is taken from the
    // header and the expected body is built around it.
    const QRegularExpression contentType(
        "^multipart/form-data; boundary=(Wexa-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})$");
    const auto match = contentType.match(QString::fromLatin1(only().header("Content-Type")));
    ASSERT_TRUE(match.hasMatch()) << only().header("Content-Type").toStdString();
    const QByteArray b = match.captured(1).toLatin1();

    // Rebuilt byte by byte, as the comparison is of the whole body: a changed field order, a
    // missing CRLF or a missing blank line would fail. The text fields come first, then the
    // pictures.
    QByteArray expected;
    for (const auto& [name, value] : {std::pair<QByteArray, QByteArray>{"model", "gpt-image-1"},
                                      {"prompt", "make it blue"}, {"n", "1"}, {"size", "1024x1536"},
                                      {"output_format", "png"}})
        expected += "--" + b + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    for (int n = 1; n <= 3; ++n) {
        const auto png = BuilderMediaGenerator::imagePNG(references[n - 1]);
        ASSERT_TRUE(png);
        expected += "--" + b + "\r\nContent-Disposition: form-data; name=\"image[]\"; filename=\"reference-" +
                    QByteArray::number(n) + ".png\"\r\nContent-Type: image/png\r\n\r\n" + *png + "\r\n";
    }
    expected += "--" + b + "--\r\n";
    EXPECT_EQ(only().body, expected);
    EXPECT_TRUE(QImage::fromData(*BuilderMediaGenerator::imagePNG(path("photo.JPG")), "PNG").size() == QSize(4, 3));
    // A phone's HEIC photo is a reference like any other.
    ASSERT_TRUE(test::writeHeic(path("phone.heic"), 64, 48));
    const auto fromHeic = BuilderMediaGenerator::imagePNG(path("phone.heic"));
    ASSERT_TRUE(fromHeic) << fromHeic.error().toStdString();
    EXPECT_EQ(QImage::fromData(*fromHeic, "PNG").size(), QSize(64, 48));
}

TEST_F(BuilderMediaGeneratorTest, GeminiImageRequestCarriesRatioAndResolutionUnchanged) {
    providerServer().handler = [](const auto&) {
        return FakeResponse::json(R"({"candidates":[{"content":{"parts":[{"text":"Here you go"},
            {"inlineData":{"mimeType":"image/jpeg","data":")" + imageBytes.toBase64() + R"("}}]}}]})");
    };
    // Vertex GOOGLE counts as Gemini, so matching ignores case and surrounding words. The blank in
    // the model ID must become %20 to stay inside the path.
    const auto result = image({"Vertex GOOGLE", "gk", "img model", "a dog", {path("red.png")}, "", ""});
    ASSERT_TRUE(result) << result.error().toStdString();
    EXPECT_EQ(*result, imageBytes);
    EXPECT_EQ(only().target, "/v1beta/models/img%20model:generateContent");
    EXPECT_EQ(only().header("x-goog-api-key"), "gk");
    EXPECT_FALSE(only().hasHeader("Authorization"));
    const QJsonObject expected{
        {"contents", QJsonArray{QJsonObject{
                         {"role", "user"},
                         {"parts", QJsonArray{QJsonObject{{"text", "a dog"}},
                                              QJsonObject{{"inlineData",
                                                           QJsonObject{{"mimeType", "image/png"},
                                                                       {"data", QString::fromLatin1(BuilderMediaGenerator::imagePNG(path("red.png"))->toBase64())}}}}}}}}},
        {"generationConfig", QJsonObject{{"responseModalities", QJsonArray{"TEXT", "IMAGE"}},
                                         {"responseFormat", QJsonObject{{"image", QJsonObject{{"aspectRatio", ""},
                                                                                              {"imageSize", ""}}}}}}}};
    // The empty ratio and resolution go out as empty strings, where the OpenAI request would put a
    // default size in their place.
    EXPECT_EQ(only().json(), expected);
}

TEST_F(BuilderMediaGeneratorTest, ImageRepliesAndErrorsAreRead) {
    const QString openAINone = "The selected OpenAI model returned no image data.";
    const QString geminiNone =
        "The selected Gemini image model returned no image data. Check that its ID supports image generation.";
    const QByteArray b64 = imageBytes.toBase64();
    struct Case { bool gemini; int status; QByteArray body; QString message; };
    // Error bodies: 1000 letters are cut to 700, bytes that are not UTF-8 give way to a fixed
    // text, and an error that is not an object with a message is shown as the raw body. Replies
    // with status 200: a line break inside the base64 makes it invalid, and the first inlineData
    // part decides, so one without data is not made good by the next.
    const Case cases[] = {
        {false, 401, R"({"error":{"message":"Invalid key"}})", "OpenAI API: Invalid key"},
        {false, 500, QByteArray(1000, 'z'), "OpenAI API: " + QString(700, 'z')},
        {true, 502, QByteArray("\xc3\x28 broken", 9), "Google Gemini image API: Request failed"},
        {false, 400, R"({"error":"quota"})", R"(OpenAI API: {"error":"quota"})"},
        {false, 200, R"({"data":[]})", openAINone},
        {false, 200, R"([1])", openAINone},
        {false, 200, R"({"data":[{"b64_json":"aGVs\nbG8="}]})", openAINone},
        {true, 200, R"({"candidates":[{"content":{"parts":[{"inlineData":{"mimeType":"image/png"}},
                                                          {"inlineData":{"data":")" + b64 + R"("}}]}}]})", geminiNone},
        {true, 200, R"({"candidates":[]})", geminiNone},
    };
    for (const auto& c : cases) {
        const auto result = BuilderMediaGenerator::readImageReply(c.gemini, HttpResponse{c.status, c.body, {}});
        ASSERT_FALSE(result) << c.body.toStdString();
        EXPECT_EQ(result.failure().domain, "WexaMedia");
        EXPECT_EQ(result.failure().message, c.message);
    }
    // With status 200, a body that is no JSON keeps the parser's own domain, whereas JSON of the
    // wrong shape is reported as WexaMedia above.
    const auto invalid = BuilderMediaGenerator::readImageReply(false, HttpResponse{200, "{oops", {}});
    EXPECT_EQ(invalid.failure().domain, "QJsonParseError");
}

TEST_F(BuilderMediaGeneratorTest, VideoRequestListsReferencesThenText) {
    EXPECT_EQ(video(videoOf("veo", "", "a wave", {}, "16:9")).error(), "Add a Google Gemini API key in API configuration first.");
    EXPECT_TRUE(providerServer().requests.isEmpty());

    providerServer().handler = [](const auto&) {
        return FakeResponse::json(R"({"output_video":{"data":")" + videoBytes.toBase64() + R"("}})");
    };
    // missing.png is fourth and is not read, since the list is cut to three. Together with the
    // text that gives the 4 inputs expected below.
    const QStringList references{path("photo.JPG"), path("still.heif"), path("anim.gif"), path("missing.png")};
    ASSERT_EQ(video(videoOf("veo-4", "gk", "a wave", references, "9:16")).value(), videoBytes);
    EXPECT_EQ(only().target, "/v1beta/interactions");
    EXPECT_EQ(only().header("x-goog-api-key"), "gk");
    EXPECT_EQ(only().header("Api-Revision"), "2026-05-20");
    const QJsonObject body = only().json();
    EXPECT_EQ(body["model"], "veo-4");
    EXPECT_EQ(body["generation_config"].toObject(),
              (QJsonObject{{"video_config", QJsonObject{{"task", "reference_to_video"}}}}));
    EXPECT_EQ(body["response_format"].toObject(),
              (QJsonObject{{"type", "video"}, {"aspect_ratio", "9:16"}, {"resolution", "720p"}}));
    const QJsonArray input = body["input"].toArray();
    ASSERT_EQ(input.size(), 4);
    QFile jpeg(path("photo.JPG"));
    ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
    // The file's own bytes are sent, not a PNG made from them as in image requests.
    EXPECT_EQ(input[0].toObject(), (QJsonObject{{"type", "image"},
                                                {"data", QString::fromLatin1(jpeg.readAll().toBase64())},
                                                {"mime_type", "image/jpeg"}}));
    // The type follows the file name: still.heif holds PNG data here and is still called
    // image/heic. A .gif goes out as image/png.
    EXPECT_EQ(input[1]["mime_type"], "image/heic");
    EXPECT_EQ(input[2]["mime_type"], "image/png");
    EXPECT_EQ(input[3].toObject(), (QJsonObject{{"type", "text"}, {"text", "a wave"}}));

    const auto textOnly = BuilderMediaGenerator::makeVideoRequest(videoOf("veo", "gk", "a wave", {}, "16:9"));
    const QJsonObject textBody = QJsonDocument::fromJson(textOnly->body).object();
    EXPECT_EQ(textBody["input"].toArray(), (QJsonArray{QJsonObject{{"type", "text"}, {"text", "a wave"}}}));
    EXPECT_EQ(textBody["generation_config"]["video_config"]["task"], "text_to_video");

    // Within the first three a missing file does fail the request, with the error of Qt's file
    // class.
    const auto missing = BuilderMediaGenerator::makeVideoRequest(videoOf("veo", "gk", "x", {path("missing.png")}, ""));
    EXPECT_EQ(missing.failure().domain, "QFileDevice");
}

TEST_F(BuilderMediaGeneratorTest, VideoReplyShapes) {
    const QByteArray good = videoBytes.toBase64();
    const QByteArray other = QByteArray("older").toBase64();
    const QString downloadURI = providerServer().baseURL() + "/files/v1:download";
    const QString noVideo = "Gemini returned no video data. Check the video model ID and API access.";
    struct Case { QByteArray reply; std::optional<QByteArray> bytes; QString message; };
    // output_video wins over steps. Within steps the last video counts, across steps and inside
    // one step, and a later step without video does not hide it. Data that is not base64 gives way
    // to the uri; a uri that is no URL leaves no video. A reply that is not an object has a
    // message of its own.
    const Case cases[] = {
        {R"({"output_video":{"data":")" + good + R"("},"steps":[{"content":[{"type":"video","data":")" + other + R"("}]}]})",
         videoBytes, {}},
        {R"({"steps":[{"content":[{"type":"video","data":")" + other + R"("}]},
                      {"content":[{"type":"text","text":"done"},{"type":"video","data":")" + good + R"("}]},
                      {"content":[{"type":"text","text":"later, no video"}]}]})", videoBytes, {}},
        {R"({"steps":[{"content":[{"type":"video","data":")" + other + R"("},{"type":"video","data":")" + good + R"("}]}]})",
         videoBytes, {}},
        {R"({"steps":[{"content":[{"type":"video","data":"not base64!","uri":")" + downloadURI.toUtf8() + R"("}]}]})",
         "downloaded-video", {}},
        {R"([{"output_video":{}}])", std::nullopt, "Could not read the video response."},
        {R"({"steps":[{"content":[{"type":"text","text":"sorry"}]}]})", std::nullopt, noVideo},
        {R"({"steps":[{"content":[{"type":"video","uri":"::not a url"}]}]})", std::nullopt, noVideo},
    };
    for (const auto& c : cases) {
        providerServer().reset();
        providerServer().handler = [&](const test::RecordedRequest& r) {
            if (r.target == "/files/v1:download") return FakeResponse{200, "downloaded-video", "video/mp4"};
            return FakeResponse::json(c.reply);
        };
        const auto result = video(videoOf("veo", "gk", "p", {}, "16:9"));
        if (c.bytes) {
            ASSERT_TRUE(result) << result.error().toStdString();
            EXPECT_EQ(*result, *c.bytes) << c.reply.toStdString();
        } else {
            EXPECT_EQ(result.error(), c.message) << c.reply.toStdString();
        }
    }
    // The download went to the configured Gemini host, so it carried the key.
    const QStringList before = outputFiles();
    providerServer().reset();
    providerServer().handler = [&](const test::RecordedRequest& r) {
        // The first request is a POST and gets the uri; the download is a GET and is refused,
        // which gives two requests in all.
        if (r.method == "GET") return FakeResponse::json(R"({"error":{"message":"Permission denied"}})", 403);
        return FakeResponse::json(R"({"steps":[{"content":[{"type":"video","uri":")" + downloadURI.toUtf8() + R"("}]}]})");
    };
    EXPECT_EQ(video(videoOf("veo", "gk", "p", {}, "16:9")).error(), "Google Gemini video download API: Permission denied");
    ASSERT_EQ(providerServer().requests.size(), 2);
    EXPECT_EQ(providerServer().requests[1].header("x-goog-api-key"), "gk");
    // A refused download leaves nothing in the out folder beside the files of the earlier cases.
    EXPECT_EQ(outputFiles(), before);
}

// A short clip sat in a buffer whose failed flush went unreported: an empty
// video came back as written.
TEST_F(BuilderMediaGeneratorTest, AVideoTheDiskCannotHoldIsAFailureAndLeavesNoFile) {
    providerServer().handler = [](const test::RecordedRequest&) {
        return FakeResponse::json(R"({"output_video":{"data":")" + videoBytes.toBase64() + R"("}})");
    };
    // Declared outside the block, since the limit must end before the checks while the result has
    // to outlive it.
    Result<QByteArray> result = QByteArray();
    {
        test::FileSizeLimit full(0);
        result = video(videoOf("veo", "gk", "p", {}, "16:9"));
    }
    ASSERT_FALSE(result);
    // The system's own reason has to come through, which means the flush was checked and not just
    // the write into the buffer.
    EXPECT_EQ(result.error(), qt_error_string(EFBIG));
    // Hidden files are listed as well, as a plain listing would miss a temporary file whose name
    // begins with a dot.
    EXPECT_TRUE(QDir(path("out")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(BuilderMediaGeneratorTest, VideoDownloadIsHttpsOnlyBoundedAndKeepsTheKeyHome) {
    const QString port = QString::number(QUrl(providerServer().baseURL()).port());
    const auto replyWith = [](const QString& uri) {
        return R"({"steps":[{"content":[{"type":"video","uri":")" + uri.toUtf8() + R"("}]}]})";
    };
    auto serve = [&](const QString& uri, const QByteArray& content, int maxBytes = 1 << 20) {
        providerServer().reset();
        // uri and content are copied, because the server keeps the handler after this call has
        // returned.
        providerServer().handler = [&, uri, content](const test::RecordedRequest& r) {
            if (r.target == "/moved") return FakeResponse{302, {}, "text/plain", {{"Location", "http://localhost:" + port.toUtf8() + "/video"}}};
            if (r.method == "GET") return FakeResponse{200, content, "video/mp4"};
            return FakeResponse::json(replyWith(uri));
        };
        VideoRequest request = videoOf("veo", "gk", "p", {}, "16:9");
        request.maxDownloadBytes = maxBytes;
        return video(request);
    };

    // Another host (localhost is not the configured 127.0.0.1) gets no key, even after a redirect.
    EXPECT_EQ(serve("http://localhost:" + port + "/video", videoBytes).value(), videoBytes);
    EXPECT_FALSE(providerServer().requests.last().hasHeader("x-goog-api-key"));
    EXPECT_EQ(serve(providerServer().baseURL() + "/moved", videoBytes).value(), videoBytes);
    // The three are the request for the video, the GET of /moved with the key, and the GET of
    // /video without it. The key must be dropped in the middle of a redirect, not just decided on
    // at the start.
    ASSERT_EQ(providerServer().requests.size(), 3);
    EXPECT_TRUE(providerServer().requests[1].hasHeader("x-goog-api-key"));
    EXPECT_FALSE(providerServer().requests[2].hasHeader("x-goog-api-key"));

    // http to localhost passed above; for this host it is refused as a bad URL. The one request
    // counted is the generation itself.
    const auto plain = serve("http://videos.example.com/v.mp4", videoBytes);
    EXPECT_EQ(plain.failure().code, HttpTransport::badURLCode);
    EXPECT_EQ(providerServer().requests.size(), 1);

    const QStringList before = outputFiles();
    // 5000 bytes against a limit of 1000: the download fails with a code of its own, and the out
    // folder keeps no partial file.
    const auto tooLarge = serve(providerServer().baseURL() + "/video", QByteArray(5000, 'v'), 1000);
    EXPECT_EQ(tooLarge.failure().code, HttpTransport::downloadTooLargeCode);
    EXPECT_EQ(outputFiles(), before);
}

}  // namespace
}  // namespace nubo
