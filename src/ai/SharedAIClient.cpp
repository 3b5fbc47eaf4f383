/*
 * Turns a prompt and its images into a provider's JSON request, sends it and extracts the text of
 * the reply. requestKind picks one of three wire formats from the provider label, and makeRequest
 * and readReply both switch on it, so a new format needs a branch in each. generate chains the
 * steps: build on a worker thread, send through HttpTransport, then parse on a worker thread
 * again. The other functions keep no state, and a failure at one step goes to the caller's
 * callback in place of the answer.
 */
#include "ai/SharedAIClient.h"
#include "ai/ReplyJson.h"
#include "core/TextCharacters.h"

#include "ai/ProviderEndpoints.h"
#include "core/WhenFinished.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QObject>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

namespace nubo {

namespace {

// Items whose "text" is missing or not a string are skipped, so one odd item does not lose the
// texts around it.
void appendTexts(const QJsonArray& items, QStringList& out) {
    for (const QJsonValue& item : items) {
        const QJsonValue text = item.toObject().value(QLatin1String("text"));
        if (text.isString()) out << text.toString();
    }
}

QString base64(const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()); }

std::optional<QString> strictUtf8(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end of the body count as an error instead of being
    // held back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString is what runs the decoder, so hasError means something only after
    // this line.
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

// The request is built off the main thread: Base64 of large images takes time.
struct Prepared {
    // Empty when building failed; only then does `failure` hold a meaning.
    std::optional<HttpRequest> request;
    Failure failure;
};

}  // namespace

AIRequestKind SharedAIClient::requestKind(const QString& provider) {
    // Substring matching lets labels such as "Google Gemini" find their format. A label that
    // matches none of the three words falls to Responses, the one format whose address a profile
    // can change through baseURL.
    const QString p = provider.toLower();
    if (p.contains(QLatin1String("anthropic"))) return AIRequestKind::Messages;
    if (p.contains(QLatin1String("gemini")) || p.contains(QLatin1String("google")))
        return AIRequestKind::GenerateContent;
    return AIRequestKind::Responses;
}

Result<QUrl> SharedAIClient::responsesURL(const std::optional<QString>& baseURL) {
    QString base = baseURL.value_or(ProviderEndpoints::openAIBase() + QStringLiteral("/v1"));
    while (base.startsWith(QLatin1Char('/'))) base.remove(0, 1);
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    base += base.endsWith(QLatin1String("/v1")) ? QStringLiteral("/responses") : QStringLiteral("/v1/responses");
    const QUrl url(base, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return HttpTransport::badURL();
    // send makes the same check later, but failing here lets the message point at the base URL
    // setting.
    if (!ProviderEndpoints::mayCarryKey(url))
        return HttpTransport::badURL(
            QStringLiteral("The API base URL must start with https:// (plain http only for this computer)."));
    return url;
}

Result<QUrl> SharedAIClient::geminiModelURL(const QString& model, const QString& method) {
    // The listed characters stay as they are, so a slash in a model id still separates path
    // segments. "?" and "#" are not listed and get encoded: "a?b" becomes "a%3Fb" and cannot begin
    // a query. The URL is then built with fromEncoded, because the id is already encoded.
    const QByteArray encoded = QUrl::toPercentEncoding(model, "!$&'()*+,;=:@/");
    const QUrl url = QUrl::fromEncoded(ProviderEndpoints::geminiBase().toUtf8() + "/v1beta/models/" + encoded +
                                           method.toUtf8(),
                                       QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return HttpTransport::badURL();
    return url;
}

// Each branch sets the address, the provider's own key header and the body; the shared tail
// serializes the body. The only failures returned come from the two URL builders, and they leave
// before a body is made. Encoding the images is the slow part, which is why generate calls this on
// a worker thread.
Result<HttpRequest> SharedAIClient::makeRequest(const CollectionAIModelProfile& profile, const QString& key,
                                                const QString& prompt, const QList<AIImage>& images,
                                                int maxTokens) {
    HttpRequest request;
    request.timeoutMs = timeoutMs;
    request.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    QJsonObject body;
    switch (requestKind(profile.provider)) {
    case AIRequestKind::Responses: {
        auto url = responsesURL(profile.baseURL);
        if (!url) return url.failure();
        request.url = *url;
        request.headers.append(std::pair<QByteArray, QByteArray>("Authorization", "Bearer " + key.toUtf8()));
        body["model"] = profile.model;
        body["max_output_tokens"] = maxTokens;
        // A prompt alone can be sent as a plain string; with images the input has to become a user
        // message whose content lists the text first and then each image.
        if (images.isEmpty()) {
            body["input"] = prompt;
        } else {
            QJsonArray content{QJsonObject{{"type", "input_text"}, {"text", prompt}}};
            for (const AIImage& image : images)
                content.append(QJsonObject{{"type", "input_image"},
                                           {"image_url", QStringLiteral("data:image/png;base64,") + base64(image.data)},
                                           {"detail", "high"}});
            body["input"] = QJsonArray{QJsonObject{{"role", "user"}, {"content", content}}};
        }
        break;
    }
    case AIRequestKind::Messages: {
        request.url = QUrl(ProviderEndpoints::anthropicBase() + QStringLiteral("/v1/messages"));
        request.headers.append(std::pair<QByteArray, QByteArray>("x-api-key", key.toUtf8()));
        request.headers.append(std::pair<QByteArray, QByteArray>("anthropic-version", "2023-06-01"));
        QJsonArray content{QJsonObject{{"type", "text"}, {"text", prompt}}};
        for (const AIImage& image : images)
            content.append(QJsonObject{
                {"type", "image"},
                {"source", QJsonObject{{"type", "base64"}, {"media_type", image.mimeType}, {"data", base64(image.data)}}}});
        body["model"] = profile.model;
        body["max_tokens"] = maxTokens;
        body["messages"] = QJsonArray{QJsonObject{{"role", "user"}, {"content", content}}};
        break;
    }
    case AIRequestKind::GenerateContent: {
        auto url = geminiModelURL(profile.model, QStringLiteral(":generateContent"));
        if (!url) return url.failure();
        request.url = *url;
        request.headers.append(std::pair<QByteArray, QByteArray>("x-goog-api-key", key.toUtf8()));
        QJsonArray parts{QJsonObject{{"text", prompt}}};
        for (const AIImage& image : images)
            parts.append(QJsonObject{
                {"inlineData", QJsonObject{{"mimeType", image.mimeType}, {"data", base64(image.data)}}}});
        body["contents"] = QJsonArray{QJsonObject{{"role", "user"}, {"parts", parts}}};
        // The token limit sits in a nested object in this format, unlike the top-level fields of
        // the other two.
        body["generationConfig"] = QJsonObject{{"maxOutputTokens", maxTokens}};
        break;
    }
    }
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return request;
}

// A body that is not JSON parses to a null document, so it falls through to the plain text step.
// The limit applies only to that step; a message found in the JSON is returned whole. For
// {"error":"bad key"} the result is "bad key" when string errors are accepted, otherwise the raw
// body text.
QString SharedAIClient::errorDetail(const QByteArray& body, int limit, bool acceptStringError) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject()) {
        const QJsonValue error = document.object().value(QLatin1String("error"));
        const QJsonValue message = error.toObject().value(QLatin1String("message"));
        if (error.isObject() && message.isString()) return message.toString();
        if (acceptStringError && error.isString()) return error.toString();
    }
    if (const auto text = strictUtf8(body)) return leftCharacters(*text, limit);
    return QStringLiteral("Request failed");
}

Failure SharedAIClient::jsonFailure(const QString& message, int code) {
    return {QStringLiteral("QJsonParseError"), code, message};
}

Result<QString> SharedAIClient::readReply(const CollectionAIModelProfile& profile, const HttpResponse& response) {
    // Has to come before the status test: a refused request has status -1 and would otherwise be
    // reported as a provider error with its real cause lost.
    if (response.transportError) return *response.transportError;
    if (!response.isSuccess())
        return Failure{errorDomain, response.status,
                       profile.provider + QStringLiteral(" error: ") +
                           errorDetail(response.body, errorDetailLimit, true)};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &error);
    // The parser's own error number becomes the failure code, under a domain separate from
    // errorDomain, so it cannot be mistaken for an HTTP status.
    if (error.error != QJsonParseError::NoError) return jsonFailure(error.errorString(), int(error.error));
    if (!document.isObject()) return Failure{errorDomain, 2, QStringLiteral("Could not read the model response.")};
    const QJsonObject reply = document.object();

    QStringList texts;
    switch (requestKind(profile.provider)) {
    case AIRequestKind::Responses: {
        const QJsonValue outputText = reply.value(QLatin1String("output_text"));
        // When the reply carries the joined text itself, the output items are not read as well,
        // which would repeat it.
        if (outputText.isString()) return outputText.toString();
        // Texts sit two levels down, in the content of each output item. An item without a content
        // array gives an empty list and adds nothing.
        for (const QJsonValue& output : arrayOfObjects(reply.value(QLatin1String("output"))))
            appendTexts(arrayOfObjects(output.toObject().value(QLatin1String("content"))), texts);
        break;
    }
    case AIRequestKind::Messages:
        for (const QJsonValue& item : arrayOfObjects(reply.value(QLatin1String("content")))) {
            const QJsonObject o = item.toObject();
            const QJsonValue text = o.value(QLatin1String("text"));
            // Blocks of another type are passed over even if they have a text field.
            if (o.value(QLatin1String("type")) == QLatin1String("text") && text.isString()) texts << text.toString();
        }
        break;
    case AIRequestKind::GenerateContent: {
        const QJsonArray candidates = arrayOfObjects(reply.value(QLatin1String("candidates")));
        // first() on an empty array is not allowed, so this guard must stay ahead of it. Only the
        // first candidate is read; others are ignored.
        if (candidates.isEmpty()) break;
        const QJsonValue content = candidates.first().toObject().value(QLatin1String("content"));
        if (!content.isObject()) break;
        appendTexts(arrayOfObjects(content.toObject().value(QLatin1String("parts"))), texts);
        break;
    }
    }
    // Several pieces are joined by line breaks. A JSON object with no recognizable text gives an
    // empty string as a success, so callers that need content must test for it.
    return texts.join(QLatin1Char('\n'));
}

void SharedAIClient::generate(const CollectionAIModelProfile& profile, const QString& key, const QString& prompt,
                              const QList<AIImage>& images, int maxTokens, QObject* context,
                              std::function<void(Result<QString>)> done) {
    // Captures by value because the worker may still be running after the caller's arguments are
    // gone.
    const QFuture<Prepared> preparing = QtConcurrent::run([=] {
        auto request = makeRequest(profile, key, prompt, images, maxTokens);
        return request ? Prepared{*request, {}} : Prepared{std::nullopt, request.failure()};
    });
    whenFinished(preparing, context, [profile, context, done](Prepared prepared) {
        if (!prepared.request) return done(prepared.failure);
        HttpTransport::send(*prepared.request, context, [profile, context, done](HttpResponse response) {
            HttpTransport::readInBackground<QString>(
                std::move(response), context,
                [profile](const HttpResponse& reply) { return readReply(profile, reply); }, done);
        });
    });
}

}  // namespace nubo
