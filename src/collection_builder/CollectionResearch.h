#pragma once

#include "ai/CollectionAIModelProfile.h"
#include "ai/SharedAIClient.h"
#include "core/Result.h"
#include "net/HttpClient.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace nubo {

// The provider's answer to one research prompt: its text as extracted and the
// http(s) addresses it cites, in order, repeats kept.
struct ResearchReply {
    QString text;
    QStringList sources;
};

// One prompt, one reply, optionally with the provider's web search switched
// on. Separate from the shared text client: it wants the cited sources back
// and reports its own "WexaModel" errors.
class CollectionResearch {
public:
    static inline const QString errorDomain = QStringLiteral("WexaModel");
    static constexpr int timeoutMs = 240'000;
    static constexpr int errorDetailLimit = 500;
    static constexpr int researchTokens = 18'000;
    static constexpr int rewriteTokens = 1'800;

    struct Call {
        CollectionAIModelProfile profile;   // provider, base address
        QString apiKey;                     // sent exactly as stored
        QString model;                      // the screen's model id
        QString prompt;
        bool webSearch = false;
        int maxTokens = 0;
    };

    static Result<HttpRequest> makeRequest(const Call& call);
    static Result<ResearchReply> readReply(const CollectionAIModelProfile& profile, const HttpResponse& response);
    // The text of an OpenAI-compatible Responses reply.
    static QString outputText(const QJsonObject& reply);

    // Replies on the main thread to `context`; nothing arrives once it is gone.
    static void request(const Call& call, QObject* context, std::function<void(Result<ResearchReply>)> done);
};

}  // namespace nubo
