/*
 * Turns one prompt into an HTTP call for the provider's API family and turns the answer back into
 * plain text plus cited web addresses. A call goes through makeRequest, which picks address,
 * headers and body by request kind, then through HttpTransport, and the response ends in
 * readReply. The same request kind steers both halves, so a kind added to one switch needs its
 * counterpart in the other. Nothing is kept between calls, and a request that cannot be built
 * reports through the same `done` callback as a reply.
 */
#include "collection_builder/CollectionResearch.h"

#include "ai/HttpTransport.h"
#include "ai/ProviderEndpoints.h"
#include "ai/ReplyJson.h"
#include "collection_builder/CollectionDrafts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>

namespace nubo {

namespace {

using Header = std::pair<QByteArray, QByteArray>;

// Keeps the order of the parts and skips those whose "text" is absent or not a string, so one odd
// part does not lose the rest. An empty string is still appended and becomes an empty line once
// the caller joins the list.
void appendPartTexts(const QJsonValue& parts, QStringList& out) {
    for (const QJsonValue& part : arrayOfObjects(parts)) {
        const QJsonValue text = part.toObject().value(QLatin1String("text"));
        if (text.isString()) out << text.toString();
    }
}

void appendIfString(const QJsonValue& value, QStringList& out) {
    if (value.isString()) out << value.toString();
}

// Trimming serves the emptiness test alone: a key with spaces around it passes and is sent with
// them.
bool keyIsUsable(const QString& key) {
    if (key.trimmed().isEmpty()) return false;
    // The key travels in a header, where a line break would end it.
    return std::none_of(key.cbegin(), key.cend(), [](QChar c) {
        // Carriage return, line feed and tab are control characters; the Unicode line and
        // paragraph separators have categories of their own and must be named separately.
        return c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    });
}

Result<QUrl> geminiURL(const QString& model) {
    // The id is one path segment, so a "/" inside it cannot reach another endpoint.
    const QByteArray segment = QUrl::toPercentEncoding(model, "!$&'()*+,;=:@");
    // The id is percent-encoded by now, for instance "a/b" as "a%2Fb", so the whole address is
    // parsed as encoded text. Strict parsing makes a malformed address invalid instead of letting
    // Qt repair it, and the check below turns that into a failure.
    const QUrl url = QUrl::fromEncoded(ProviderEndpoints::geminiBase().toUtf8() + "/v1beta/models/" + segment +
                                           ":generateContent",
                                       QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return HttpTransport::badURL();
    return url;
}

}  // namespace

// Returns a complete request or a Failure and sends nothing itself. The key is tested first
// because each branch puts it into a header.
Result<HttpRequest> CollectionResearch::makeRequest(const Call& call) {
    if (!keyIsUsable(call.apiKey))
        return Failure{errorDomain, 1, QStringLiteral("Add an API key for the selected model first.")};
    HttpRequest request;
    request.timeoutMs = timeoutMs;
    request.deadlineMs = timeoutMs;
    const QByteArray key = call.apiKey.toUtf8();
    QJsonObject body;
    switch (SharedAIClient::requestKind(call.profile.provider)) {
    case AIRequestKind::Responses: {
        auto url = SharedAIClient::responsesURL(call.profile.baseURL);
        if (!url) return url.failure();
        request.url = *url;
        request.headers = {Header("Authorization", "Bearer " + key), Header("Content-Type", "application/json")};
        body["model"] = call.model;
        body["input"] = call.prompt;
        body["max_output_tokens"] = call.maxTokens;
        if (call.webSearch) {
            body["tools"] = QJsonArray{QJsonObject{{"type", "web_search"}}};
            // Listing a tool leaves its use to the model; "required" makes it call one, and web
            // search is the single tool listed.
            body["tool_choice"] = "required";
        }
        break;
    }
    case AIRequestKind::Messages:
        request.url = QUrl(ProviderEndpoints::anthropicBase() + QStringLiteral("/v1/messages"));
        request.headers = {Header("x-api-key", key), Header("anthropic-version", "2023-06-01"),
                           Header("Content-Type", "application/json")};
        body["model"] = call.model;
        body["max_tokens"] = call.maxTokens;
        body["messages"] = QJsonArray{QJsonObject{{"role", "user"}, {"content", call.prompt}}};
        // The search is offered here but not forced, so a reply may come back without sources;
        // `max_uses` caps it at eight searches per request.
        if (call.webSearch)
            body["tools"] = QJsonArray{
                QJsonObject{{"type", "web_search_20250305"}, {"name", "web_search"}, {"max_uses", 8}}};
        break;
    case AIRequestKind::GenerateContent: {
        auto url = geminiURL(call.model);
        if (!url) return url.failure();
        request.url = *url;
        request.headers = {Header("x-goog-api-key", key), Header("Content-Type", "application/json")};
        body["contents"] = QJsonArray{
            QJsonObject{{"role", "user"}, {"parts", QJsonArray{QJsonObject{{"text", call.prompt}}}}}};
        body["generationConfig"] = QJsonObject{{"maxOutputTokens", call.maxTokens}};
        if (call.webSearch) body["tools"] = QJsonArray{QJsonObject{{"google_search", QJsonObject{}}}};
        break;
    }
    }
    // Tested after the switch, once the address is known, so that all three kinds pass through it.
    // The key is already in the headers, but the request is still local and is dropped when its
    // address may not carry one.
    if (!ProviderEndpoints::mayCarryKey(request.url))
        return HttpTransport::badURL(
            QStringLiteral("The API base URL must start with https:// (plain http only for this computer)."));
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return request;
}

// A top-level "output_text" string wins, even an empty one; otherwise the content parts of the
// output items are joined in order. No text at all gives an empty string, not a failure.
QString CollectionResearch::outputText(const QJsonObject& reply) {
    const QJsonValue outputText = reply.value(QLatin1String("output_text"));
    if (outputText.isString()) return outputText.toString();
    QStringList texts;
    for (const QJsonValue& item : arrayOfObjects(reply.value(QLatin1String("output"))))
        appendPartTexts(item.toObject().value(QLatin1String("content")), texts);
    return texts.join(QLatin1Char('\n'));
}

// Checks from the outside in: transport, HTTP status, JSON syntax, top-level shape. The status
// comes before the parse so that an error body that is not JSON is still reported with its HTTP
// code. A reply without text or sources succeeds with those fields empty.
Result<ResearchReply> CollectionResearch::readReply(const CollectionAIModelProfile& profile,
                                                    const HttpResponse& response) {
    if (response.transportError) return *response.transportError;
    if (!response.isSuccess())
        return Failure{errorDomain, response.status,
                       profile.provider + QStringLiteral(" error: ") +
                           SharedAIClient::errorDetail(response.body, errorDetailLimit, true)};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &error);
    if (error.error != QJsonParseError::NoError)
        return SharedAIClient::jsonFailure(error.errorString(), int(error.error));
    // A bare array is valid JSON and passes the parse, but has no fields to read.
    if (!document.isObject()) return Failure{errorDomain, 2, QStringLiteral("Could not read the model response.")};
    const QJsonObject reply = document.object();

    ResearchReply out;
    QStringList texts;
    QStringList sources;
    switch (SharedAIClient::requestKind(profile.provider)) {
    case AIRequestKind::Responses:
        out.text = outputText(reply);
        // Citations hang on the content parts, so they are collected here even when the text came
        // from the top-level field.
        for (const QJsonValue& item : arrayOfObjects(reply.value(QLatin1String("output"))))
            for (const QJsonValue& part : arrayOfObjects(item.toObject().value(QLatin1String("content"))))
                for (const QJsonValue& note : arrayOfObjects(part.toObject().value(QLatin1String("annotations"))))
                    appendIfString(note.toObject().value(QLatin1String("url")), sources);
        break;
    case AIRequestKind::Messages:
        // Text is taken from blocks typed "text" alone, while addresses are taken from every
        // block: first those of its nested "content" entries, then its own.
        for (const QJsonValue& value : arrayOfObjects(reply.value(QLatin1String("content")))) {
            const QJsonObject block = value.toObject();
            const QJsonValue text = block.value(QLatin1String("text"));
            if (block.value(QLatin1String("type")) == QLatin1String("text") && text.isString())
                texts << text.toString();
            for (const QJsonValue& inner : arrayOfObjects(block.value(QLatin1String("content"))))
                appendIfString(inner.toObject().value(QLatin1String("url")), sources);
            appendIfString(block.value(QLatin1String("url")), sources);
        }
        out.text = texts.join(QLatin1Char('\n'));
        break;
    case AIRequestKind::GenerateContent: {
        // Only the first candidate is read, so alternative answers are not mixed. Without
        // candidates the empty object makes each lookup below come back empty instead of failing.
        const QJsonArray candidates = arrayOfObjects(reply.value(QLatin1String("candidates")));
        const QJsonObject first = candidates.isEmpty() ? QJsonObject() : candidates.first().toObject();
        appendPartTexts(first.value(QLatin1String("content")).toObject().value(QLatin1String("parts")), texts);
        out.text = texts.join(QLatin1Char('\n'));
        const QJsonObject grounding = first.value(QLatin1String("groundingMetadata")).toObject();
        for (const QJsonValue& chunk : arrayOfObjects(grounding.value(QLatin1String("groundingChunks"))))
            appendIfString(chunk.toObject().value(QLatin1String("web")).toObject().value(QLatin1String("uri")),
                           sources);
        break;
    }
    }
    // One filter serves all three kinds, which is why the branches above may collect whatever
    // string they find.
    for (const QString& source : sources)
        if (collection_drafts::isWebSource(source)) out.sources << source;
    return out;
}

void CollectionResearch::request(const Call& call, QObject* context,
                                 std::function<void(Result<ResearchReply>)> done) {
    auto request = makeRequest(call);
    if (!request) {
        const Failure failure = request.failure();
        HttpTransport::deliverLater(context, [done, failure] { done(failure); });
        return;
    }
    // Copied because the callbacks run after this function has returned, when the caller's `call`
    // may be gone.
    const CollectionAIModelProfile profile = call.profile;
    HttpTransport::send(*request, context, [profile, context, done](HttpResponse response) {
        HttpTransport::readInBackground<ResearchReply>(
            std::move(response), context,
            [profile](const HttpResponse& reply) { return readReply(profile, reply); }, done);
    });
}

}  // namespace nubo
