#pragma once

#include "ai/HttpTransport.h"
#include "core/Result.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QObject;

namespace nubo {

struct ImageRequest {
    QString provider;   // profile's provider label; only its lower-cased form matters
    QString key;
    QString modelID;
    QString prompt;
    QStringList referencePaths;   // the first three are used
    QString aspectRatio;          // "1:1", "16:9", "9:16"...
    QString resolution;           // Gemini only, e.g. "1K"
};

struct VideoRequest {
    QString modelID;
    QString key;
    QString prompt;
    QStringList referencePaths;   // the first three are sent
    QString aspectRatio;
    QString outputDirectory;      // the video is written here, under a name of our own
    qint64 maxDownloadBytes = qint64(1) << 30;
};

// Generated media: images from OpenAI or Gemini, videos from Gemini. Files are
// read and encoded off the main thread; results arrive on the main thread.
class BuilderMediaGenerator {
public:
    static inline const QString errorDomain = QStringLiteral("WexaMedia");
    static constexpr int imageTimeoutMs = 300'000;
    static constexpr int videoTimeoutMs = 900'000;
    static constexpr int errorDetailLimit = 700;
    // Pictures and short videos come back inline, base64 in the JSON reply:
    // their replies may be larger than a text reply, but not endless.
    static constexpr qint64 mediaReplyLimit = 128 * 1024 * 1024;

    // The bytes of one image, as the provider sent them.
    static void generateImage(const ImageRequest& request, QObject* context,
                              std::function<void(Result<QByteArray>)> done);
    // The path of the written video file ("<UUID>.mp4" in the output directory).
    static void generateVideo(const VideoRequest& request, QObject* context,
                              std::function<void(Result<QString>)> done);

    static Failure issue(const QString& message);
    // Nothing for a 2xx reply; else the media error "<label> API: <detail>".
    static std::optional<Failure> check(const HttpResponse& response, const QString& provider);
    static Result<QByteArray> imagePNG(const QString& path);
    static QString mime(const QString& path);
    static std::optional<QJsonObject> outputContent(const QJsonObject& json, const QString& type);
    static QString imageSize(const QString& aspectRatio);

    // Request building and reply reading, exposed for the tests of the wire format.
    static Result<HttpRequest> makeImageRequest(const ImageRequest& request, const QString& boundary);
    static Result<QByteArray> readImageReply(bool gemini, const HttpResponse& response);
    static Result<HttpRequest> makeVideoRequest(const VideoRequest& request);
};

}  // namespace nubo
