/*
 * Generates pictures through OpenAI or Google Gemini and videos through Gemini. generateImage()
 * and generateVideo() each run a chain: a worker reads the reference files and builds the request,
 * HttpTransport sends it, and a second worker checks and decodes the reply. A failure at one step
 * ends the chain and goes to the caller's done callback in place of a result. A picture comes back
 * as bytes, a video as the path of a new file, which may take one more download. The request
 * builders and reply readers keep no state between calls.
 */
#include "ai/BuilderMediaGenerator.h"
#include "ai/ReplyJson.h"

#include "ai/ProviderEndpoints.h"
#include "ai/SharedAIClient.h"
#include "core/AtomicFile.h"
#include "core/ReasonText.h"
#include "core/RegularFile.h"
#include "core/WhenFinished.h"
#include "media/PictureReader.h"
#include "ui/IsolatedText.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QObject>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace nubo {

namespace {

// Both request builders cut the list to this length, so a fourth reference is left out without an
// error.
constexpr int maxReferences = 3;

// Gives a value only for a JSON string that is well-formed base64 with its padding: "QUI=" decodes
// to "AB", while "QUI" fails the length test because 3 is not a multiple of 4.
std::optional<QByteArray> strictBase64(const QJsonValue& value) {
    if (!value.isString()) return std::nullopt;
    // A character outside Latin-1 becomes a question mark here, which is no base64 character, so
    // the decoder still rejects it.
    const QByteArray text = value.toString().toLatin1();
    if (text.size() % 4 != 0) return std::nullopt;
    // By default Qt skips illegal characters and decodes the rest, which would turn a damaged
    // reply into a damaged file. This option makes it fail instead.
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
}

Failure fileFailure(const QFile& file) {
    return {QStringLiteral("QFileDevice"), int(file.error()), file.errorString()};
}

Failure mediaJsonFailure(const QJsonParseError& error) {
    return SharedAIClient::jsonFailure(error.errorString(), int(error.error));
}

// What a background step hands back to the main thread.
template <typename T>
struct Step {
    // Empty when the step failed; only then does the failure below carry a meaning.
    std::optional<T> value;
    Failure failure;
};

// Moves the value out of the result, so a large picture or request body is not copied on its way
// between threads.
template <typename T>
Step<T> stepOf(Result<T> result) {
    if (result) return {std::move(result).value(), {}};
    return {std::nullopt, result.failure()};
}

// Gemini may put the video into its reply or only point to it. Written means the file is already
// on disk, Download that it still has to be fetched.
enum class VideoOutcome { Written, Download };
struct VideoFound {
    VideoOutcome outcome = VideoOutcome::Written;
    QString path;   // Written
    QUrl uri;       // Download
};

// A fresh UUID for each video keeps a new result from replacing an earlier one in the same
// directory.
QString newVideoPath(const QString& directory) {
    return QDir(directory).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                                    QStringLiteral(".mp4"));
}

Result<QString> writeVideo(const QString& directory, const QByteArray& bytes) {
    const QString path = newVideoPath(directory);
    QString failure;
    if (!AtomicFile::write(path, bytes, &failure))
        return Failure{QStringLiteral("QFileDevice"), QFileDevice::WriteError, failure};
    return path;
}

// Parses the generation reply and writes inline video data; runs off the main thread.
Result<VideoFound> findVideo(const HttpResponse& response, const QString& directory) {
    // The transport error is tested first because without a completed exchange the status and body
    // say nothing about the provider.
    if (response.transportError) return *response.transportError;
    if (auto failure = BuilderMediaGenerator::check(response, QStringLiteral("Google Gemini video"))) return *failure;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &error);
    if (error.error != QJsonParseError::NoError) return mediaJsonFailure(error);
    if (!document.isObject()) return BuilderMediaGenerator::issue(QStringLiteral("Could not read the video response."));
    const QJsonObject reply = document.object();

    // A missing output_video turns into an empty object and then an undefined value, which
    // strictBase64 refuses, so no separate test for its presence is needed.
    std::optional<QByteArray> bytes = strictBase64(reply.value(QLatin1String("output_video")).toObject().value(QLatin1String("data")));
    // Looked up even when bytes were found above, since the same item serves as the second source
    // of data and as the source of the address.
    const auto item = BuilderMediaGenerator::outputContent(reply, QStringLiteral("video"));
    if (!bytes && item) bytes = strictBase64(item->value(QLatin1String("data")));
    if (bytes) {
        auto path = writeVideo(directory, *bytes);
        if (!path) return path.failure();
        return VideoFound{VideoOutcome::Written, *path, {}};
    }
    // Reached only when neither place held decodable data. An item whose data is broken can
    // therefore still succeed through its address.
    if (item) {
        const QJsonValue uri = item->value(QLatin1String("uri"));
        const QUrl url(uri.toString(), QUrl::StrictMode);
        // The scheme test rejects relative references: "files/abc" parses as a valid URL but names
        // no server to download from.
        if (uri.isString() && url.isValid() && !url.scheme().isEmpty())
            return VideoFound{VideoOutcome::Download, {}, url};
    }
    return BuilderMediaGenerator::issue(
        QStringLiteral("Gemini returned no video data. Check the video model ID and API access."));
}

}  // namespace

Failure BuilderMediaGenerator::issue(const QString& message) { return {errorDomain, 1, message}; }

// Callers rule out a transport error before calling this. An empty result means success; otherwise
// the provider's own error text, cut to errorDetailLimit, follows the given name.
std::optional<Failure> BuilderMediaGenerator::check(const HttpResponse& response, const QString& provider) {
    if (response.isSuccess()) return std::nullopt;
    return issue(provider + QStringLiteral(" API: ") +
                 SharedAIClient::errorDetail(response.body, errorDetailLimit, false));
}

Result<QByteArray> BuilderMediaGenerator::imagePNG(const QString& path) {
    // Called on a worker: a reference is someone's file until read, so it goes through the bounded reader.
    const Picture picture = readPicture(path);
    const QString name = isolatedText(QFileInfo(path).fileName());
    if (!picture.ok())
        return issue(QStringLiteral("Nubo could not read the reference image %1: %2. Try PNG or JPEG.")
                         .arg(name, picture.failure));
    // The picture is encoded anew whatever its source format, so both image requests can declare
    // every reference as image/png.
    QByteArray png;
    QBuffer buffer(&png);
    // Saving can fail after the buffer has opened, and an empty result would be sent as an empty
    // picture, so all three outcomes are tested.
    if (!buffer.open(QIODevice::WriteOnly) || !picture.image.save(&buffer, "PNG") || png.isEmpty())
        return issue(QStringLiteral("Nubo could not read the reference image ") + name +
                     QStringLiteral(". Try PNG or JPEG."));
    return png;
}

// Judges by the file name alone, without opening the file: "photo.final.JPG" gives "jpg" and so
// image/jpeg. Unknown extensions count as PNG.
QString BuilderMediaGenerator::mime(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Without a dot, mid(dot + 1) would return the whole name, and a file called just "jpeg" would
    // seem to have that extension.
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg")) return QStringLiteral("image/jpeg");
    if (extension == QLatin1String("webp")) return QStringLiteral("image/webp");
    if (extension == QLatin1String("heic") || extension == QLatin1String("heif")) return QStringLiteral("image/heic");
    return QStringLiteral("image/png");
}

// Searches from the end, so the last matching item of the last step that has one wins. With a
// video in step 1 and a text and two videos in step 2, the second video of step 2 is returned.
std::optional<QJsonObject> BuilderMediaGenerator::outputContent(const QJsonObject& json, const QString& type) {
    const QJsonArray steps = arrayOfObjects(json.value(QLatin1String("steps")));
    for (qsizetype s = steps.size() - 1; s >= 0; --s) {
        const QJsonArray content = arrayOfObjects(steps.at(s).toObject().value(QLatin1String("content")));
        for (qsizetype i = content.size() - 1; i >= 0; --i) {
            const QJsonObject object = content.at(i).toObject();
            const QJsonValue itemType = object.value(QLatin1String("type"));
            if (itemType.isString() && itemType.toString() == type) return object;
        }
    }
    return std::nullopt;
}

// Maps the ratio to a fixed pixel size for the OpenAI requests. Portrait and landscape are
// approximations, as 1024x1536 is 2:3 rather than 9:16, and other ratios, such as 4:3, become
// square.
QString BuilderMediaGenerator::imageSize(const QString& aspectRatio) {
    if (aspectRatio == QLatin1String("9:16")) return QStringLiteral("1024x1536");
    if (aspectRatio == QLatin1String("16:9")) return QStringLiteral("1536x1024");
    return QStringLiteral("1024x1024");
}

// Builds one of three requests: Gemini JSON with inline pictures, OpenAI JSON when there are no
// references, or an OpenAI multipart form when there are. It reads and encodes files, so it
// belongs on a worker. The boundary matters only for the form.
Result<HttpRequest> BuilderMediaGenerator::makeImageRequest(const ImageRequest& in, const QString& boundary) {
    const QString provider = in.provider.toLower();
    // generateImage() makes the same test to choose how the reply is read, so the two must change
    // together. A mismatch would look for the picture in the wrong fields.
    const bool gemini = provider.contains(QLatin1String("google")) || provider.contains(QLatin1String("gemini"));
    const QStringList references = in.referencePaths.mid(0, maxReferences);
    HttpRequest request;
    request.timeoutMs = imageTimeoutMs;
    request.deadlineMs = imageTimeoutMs;   // a picture may take longer than a text
    request.maxBytes = mediaReplyLimit;

    if (gemini) {
        auto url = SharedAIClient::geminiModelURL(in.modelID, QStringLiteral(":generateContent"));
        if (!url) return url.failure();
        // The prompt is the first part and the pictures follow in the order given.
        QJsonArray parts{QJsonObject{{"text", in.prompt}}};
        for (const QString& path : references) {
            auto png = imagePNG(path);
            // One unreadable reference fails the whole request, so the user never gets a picture
            // made without an image they chose.
            if (!png) return png.failure();
            parts.append(QJsonObject{{"inlineData", QJsonObject{{"mimeType", "image/png"},
                                                                {"data", QString::fromLatin1(png->toBase64())}}}});
        }
        const QJsonObject body{
            {"contents", QJsonArray{QJsonObject{{"role", "user"}, {"parts", parts}}}},
            {"generationConfig",
             QJsonObject{{"responseModalities", QJsonArray{"TEXT", "IMAGE"}},
                         {"responseFormat",
                          QJsonObject{{"image", QJsonObject{{"aspectRatio", in.aspectRatio},
                                                            {"imageSize", in.resolution}}}}}}}};
        request.url = *url;
        request.headers = {{"x-goog-api-key", in.key.toUtf8()}, {"Content-Type", "application/json"}};
        request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        return request;
    }

    const QString base = ProviderEndpoints::openAIBase();
    // The content type is appended later because the two OpenAI branches need different ones.
    request.headers = {{"Authorization", "Bearer " + in.key.toUtf8()}};
    const QString size = imageSize(in.aspectRatio);
    if (references.isEmpty()) {
        request.url = QUrl(base + QStringLiteral("/v1/images/generations"));
        request.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
        // One picture is asked for, which matches readImageReply() looking only at the first
        // entry.
        const QJsonObject body{{"model", in.modelID}, {"prompt", in.prompt}, {"n", 1}, {"size", size},
                               {"output_format", "png"}};
        request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        return request;
    }

    const QByteArray b = boundary.toUtf8();
    QByteArray body;
    // Writes one text part: the delimiter line, the header, a blank line, the value and a closing
    // line break. The form relies on these exact CR LF pairs.
    auto field = [&](const char* name, const QString& value) {
        body += "--" + b + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value.toUtf8() + "\r\n";
    };
    field("model", in.modelID);
    field("prompt", in.prompt);
    field("n", QStringLiteral("1"));
    field("size", size);
    field("output_format", QStringLiteral("png"));
    // Incremented before use, so the pictures are named reference-1.png, reference-2.png and so
    // on; the user's own file names are not sent.
    int n = 0;
    for (const QString& path : references) {
        auto png = imagePNG(path);
        if (!png) return png.failure();
        body += "--" + b + "\r\nContent-Disposition: form-data; name=\"image[]\"; filename=\"reference-" +
                QByteArray::number(++n) + ".png\"\r\nContent-Type: image/png\r\n\r\n" + *png + "\r\n";
    }
    // The two hyphens after the boundary mark the end of the form; without them the receiver would
    // expect another part.
    body += "--" + b + "--\r\n";
    request.url = QUrl(base + QStringLiteral("/v1/images/edits"));
    // Must carry the same boundary as the body, or the receiver cannot split the parts.
    request.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "multipart/form-data; boundary=" + b));
    request.body = std::move(body);
    return request;
}

// Gets the picture bytes out of either provider's reply. Missing or mistyped fields fall through
// to the final message of that provider, while broken JSON gives a parse failure instead.
Result<QByteArray> BuilderMediaGenerator::readImageReply(bool gemini, const HttpResponse& response) {
    if (response.transportError) return *response.transportError;
    if (auto failure = check(response, gemini ? QStringLiteral("Google Gemini image") : QStringLiteral("OpenAI")))
        return *failure;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &error);
    if (error.error != QJsonParseError::NoError) return mediaJsonFailure(error);
    const QJsonObject reply = document.object();   // empty unless the top level is an object
    if (!gemini) {
        const QJsonArray data = arrayOfObjects(reply.value(QLatin1String("data")));
        if (!data.isEmpty())
            if (auto bytes = strictBase64(data.first().toObject().value(QLatin1String("b64_json")))) return *bytes;
        return issue(QStringLiteral("The selected OpenAI model returned no image data."));
    }
    const QJsonArray candidates = arrayOfObjects(reply.value(QLatin1String("candidates")));
    if (!candidates.isEmpty()) {
        const QJsonValue content = candidates.first().toObject().value(QLatin1String("content"));
        for (const QJsonValue& part : arrayOfObjects(content.toObject().value(QLatin1String("parts")))) {
            const QJsonValue inlineData = part.toObject().value(QLatin1String("inlineData"));
            // The request allows text as well as images, so text parts may stand before the
            // picture and are passed over.
            if (!inlineData.isObject()) continue;
            // Only the first inline-data object is tried.
            if (auto bytes = strictBase64(inlineData.toObject().value(QLatin1String("data")))) return *bytes;
            break;
        }
    }
    return issue(QStringLiteral(
        "The selected Gemini image model returned no image data. Check that its ID supports image generation."));
}

// Builds the Gemini video request with the reference files first and the prompt last. Unlike
// imagePNG(), it sends the files' bytes without decoding them, which is why each one's type has to
// come from mime(). Like the image builder it blocks on file reading and runs on a worker.
Result<HttpRequest> BuilderMediaGenerator::makeVideoRequest(const VideoRequest& in) {
    QJsonArray input;
    for (const QString& path : in.referencePaths.mid(0, maxReferences)) {
        // Sent as it is, yet someone's file until read: a pipe would hold the
        // worker for good, so only a regular file of a picture's size is read.
        QString reason;
        const std::unique_ptr<RegularFile> file = RegularFile::open(path, largestPictureLimit, &reason);
        if (!file)
            return Failure{QStringLiteral("QFileDevice"), QFileDevice::OpenError,
                           QStringLiteral("Nubo could not read the reference image %1: %2.")
                               .arg(QFileInfo(path).fileName(), reasonText(reason))};
        const QByteArray bytes = file->readAll();
        // readAll has no way to report an error and may return only part of the file, so the error
        // state is checked before the bytes are used.
        if (file->error() != QFileDevice::NoError) return fileFailure(*file);
        input.append(QJsonObject{{"type", "image"},
                                 {"data", QString::fromLatin1(bytes.toBase64())},
                                 {"mime_type", mime(path)}});
    }
    input.append(QJsonObject{{"type", "text"}, {"text", in.prompt}});
    const QJsonObject body{
        {"model", in.modelID},
        {"input", input},
        {"generation_config",
         QJsonObject{{"video_config", QJsonObject{{"task", in.referencePaths.isEmpty() ? "text_to_video"
                                                                                        : "reference_to_video"}}}}},
        {"response_format", QJsonObject{{"type", "video"}, {"aspect_ratio", in.aspectRatio}, {"resolution", "720p"}}}};
    HttpRequest request;
    request.url = QUrl(ProviderEndpoints::geminiBase() + QStringLiteral("/v1beta/interactions"));
    request.timeoutMs = videoTimeoutMs;
    request.deadlineMs = videoTimeoutMs;
    request.maxBytes = mediaReplyLimit;
    request.headers = {{"x-goog-api-key", in.key.toUtf8()},
                       {"Content-Type", "application/json"},
                       {"Api-Revision", "2026-05-20"}};
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return request;
}

// Refuses a missing key or an unsupported provider before any file is read. These refusals go
// through deliverLater instead of calling done from inside this function.
void BuilderMediaGenerator::generateImage(const ImageRequest& in, QObject* context,
                                          std::function<void(Result<QByteArray>)> done) {
    const QString provider = in.provider.toLower();
    if (in.key.isEmpty()) {
        HttpTransport::deliverLater(context, [done] { done(issue(QStringLiteral("Add an API key in API configuration first."))); });
        return;
    }
    const bool gemini = provider.contains(QLatin1String("google")) || provider.contains(QLatin1String("gemini"));
    if (!gemini && !provider.contains(QLatin1String("openai"))) {
        HttpTransport::deliverLater(context, [done] {
            done(issue(QStringLiteral("Image generation is available with OpenAI or Google Gemini profiles.")));
        });
        return;
    }
    // A random boundary is practically certain not to occur inside the prompt or the picture
    // bytes, where it would split the form in the wrong place.
    const QString boundary = QStringLiteral("Wexa-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    whenFinished(
        QtConcurrent::run([in, boundary] { return stepOf(makeImageRequest(in, boundary)); }), context,
        [context, gemini, done](Step<HttpRequest> prepared) {
            // A failed preparation, such as an unreadable reference, ends here and nothing is
            // sent.
            if (!prepared.value) return done(prepared.failure);
            HttpTransport::send(*prepared.value, context, [context, gemini, done](HttpResponse response) {
                // Base64 of a large image is decoded off the main thread too.
                whenFinished(QtConcurrent::run([gemini, response] { return stepOf(readImageReply(gemini, response)); }),
                             context, [done](Step<QByteArray> image) {
                                 if (image.value) done(*image.value);
                                 else done(image.failure);
                             });
            });
        });
}

// Runs like generateImage() with one possible extra step: if the reply holds only an address, the
// video is downloaded before done is called. The provider is not tested, only the key.
void BuilderMediaGenerator::generateVideo(const VideoRequest& in, QObject* context,
                                          std::function<void(Result<QString>)> done) {
    if (in.key.isEmpty()) {
        HttpTransport::deliverLater(context, [done] {
            done(issue(QStringLiteral("Add a Google Gemini API key in API configuration first.")));
        });
        return;
    }
    whenFinished(
        QtConcurrent::run([in] { return stepOf(makeVideoRequest(in)); }), context,
        [in, context, done](Step<HttpRequest> prepared) {
            if (!prepared.value) return done(prepared.failure);
            HttpTransport::send(*prepared.value, context, [in, context, done](HttpResponse response) {
                // Decoding and writing the file happen together on the worker, so an inline
                // video's bytes never pass through the main thread again.
                const auto finding = QtConcurrent::run([response, directory = in.outputDirectory] {
                    return stepOf(findVideo(response, directory));
                });
                whenFinished(finding, context, [in, context, done](Step<VideoFound> found) {
                    if (!found.value) return done(found.failure);
                    // An inline video is complete at this point, and its path is the final result.
                    if (found.value->outcome == VideoOutcome::Written) return done(found.value->path);
                    // The target name is chosen before the download so that the callback can
                    // capture it and report the same path.
                    const QString path = newVideoPath(in.outputDirectory);
                    // The download has its own limits: the caller's maxDownloadBytes for the size
                    // and the video timeout for the duration.
                    HttpTransport::download(
                        found.value->uri, {"x-goog-api-key", in.key.toUtf8()}, QUrl(ProviderEndpoints::geminiBase()),
                        path, in.maxDownloadBytes, videoTimeoutMs, context, [done, path](HttpResponse download) {
                            if (download.transportError) return done(*download.transportError);
                            // A completed transfer can still be an error reply from the server, so
                            // the status is checked before the path is reported as a video.
                            if (auto failure = check(download, QStringLiteral("Google Gemini video download")))
                                return done(*failure);
                            done(path);
                        });
                });
            });
        });
}

}  // namespace nubo
