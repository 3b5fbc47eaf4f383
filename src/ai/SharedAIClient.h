#pragma once

#include "ai/CollectionAIModelProfile.h"
#include "ai/HttpTransport.h"
#include "core/Result.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>

class QObject;

namespace nubo {

struct AIImage {
    QByteArray data;
    QString mimeType;   // e.g. "image/png"
};

enum class AIRequestKind { Responses, Messages, GenerateContent };

// The one text-generation road: a prompt (and images) to the model a profile
// names, in the provider's own wire format. Keys and profiles come from the
// caller; nothing is kept between calls.
class SharedAIClient {
public:
    static inline const QString errorDomain = QStringLiteral("WexaAI");
    static constexpr int timeoutMs = 180'000;
    static constexpr int errorDetailLimit = 500;

    // Replies on the main thread to `context`; the answer is not trimmed.
    static void generate(const CollectionAIModelProfile& profile, const QString& key, const QString& prompt,
                         const QList<AIImage>& images, int maxTokens, QObject* context,
                         std::function<void(Result<QString>)> done);

    static AIRequestKind requestKind(const QString& provider);
    static Result<QUrl> responsesURL(const std::optional<QString>& baseURL);
    // Shared with the media clients: the Gemini base, /v1beta/models/, the
    // path-encoded model id and `method` (":generateContent").
    static Result<QUrl> geminiModelURL(const QString& model, const QString& method);
    static Result<HttpRequest> makeRequest(const CollectionAIModelProfile& profile, const QString& key,
                                           const QString& prompt, const QList<AIImage>& images, int maxTokens);
    static Result<QString> readReply(const CollectionAIModelProfile& profile, const HttpResponse& response);

    // The readable part of an error body: the "error" object's "message", then
    // (when `acceptStringError`) a string "error", then the first `limit`
    // characters of a UTF-8 body, else "Request failed".
    static QString errorDetail(const QByteArray& body, int limit, bool acceptStringError);
    static Failure jsonFailure(const QString& message, int code);
};

}  // namespace nubo
