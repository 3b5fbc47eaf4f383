/*
 * Screens provider requests before they reach the shared HTTP client and turns its outcomes into
 * HttpResponse values. send puts a request through refused and gives it a deadline, while download
 * states its rules in a DownloadPolicy and translates the result. In both, a failure found here
 * travels as status -1 with a Failure, whereas a provider's answer outside 2xx to a download keeps
 * its status and body, so the caller can still read the error text.
 */
#include "ai/HttpTransport.h"

#include "ai/ProviderEndpoints.h"

#include <QFileInfo>

#include <algorithm>

namespace nubo {

namespace {

int testDeadlineMs = 0;

bool hasLineBreakOrControl(const QByteArray& value) {
    // Without the cast, a signed char would make UTF-8 bytes such as 0xC3 negative and so less
    // than 0x20, and non-ASCII text would be refused. Tab counts as a control character too.
    return std::any_of(value.cbegin(), value.cend(), [](char c) { return uchar(c) < 0x20 || c == 0x7f; });
}

std::optional<Failure> refused(const HttpRequest& request) {
    if (!request.url.isValid() || request.url.host().isEmpty()) return HttpTransport::badURL();
    if (!ProviderEndpoints::mayCarryKey(request.url))
        return HttpTransport::badURL(QStringLiteral(
            "API keys are sent only over https (plain http only to this computer)."));
    for (const auto& [name, value] : request.headers)
        if (hasLineBreakOrControl(value))
            return Failure{HttpTransport::urlErrorDomain, HttpTransport::badURLCode,
                           QStringLiteral("The API key contains line breaks or other control characters. "
                                          "Enter it again in API configuration.")};
    return std::nullopt;
}

}  // namespace

Failure HttpTransport::badURL(const QString& why) {
    QString message = QStringLiteral("The URL is malformed.");
    if (!why.isEmpty()) message += QLatin1Char(' ') + why;
    return {urlErrorDomain, badURLCode, message};
}

void HttpTransport::deliverLater(QObject* context, std::function<void()> done) {
    QMetaObject::invokeMethod(context, std::move(done), Qt::QueuedConnection);
}

void HttpTransport::setDeadlineForTests(int ms) { testDeadlineMs = ms; }

void HttpTransport::send(const HttpRequest& request, QObject* context, std::function<void(HttpResponse)> done) {
    if (auto failure = refused(request)) {
        // Even an immediate refusal goes through the event loop, so `done` does not run before
        // send has returned.
        deliverLater(context, [done, f = *failure] { done(HttpResponse{-1, {}, f}); });
        return;
    }
    HttpRequest bounded = request;
    // A positive deadline of the request's own wins, then the test value, then the default: 0 with
    // no test value set becomes 180000 ms.
    if (bounded.deadlineMs <= 0) bounded.deadlineMs = testDeadlineMs > 0 ? testDeadlineMs : deadlineMs;
    HttpClient::shared().send(bounded, context, std::move(done));
}

void HttpTransport::download(const QUrl& url, const std::pair<QByteArray, QByteArray>& keyHeader,
                             const QUrl& keyOrigin, const QString& filePath, qint64 maxBytes, int timeoutMs,
                             QObject* context, std::function<void(HttpResponse)> done) {
    DownloadPolicy policy;
    policy.maxBytes = maxBytes;
    policy.idleTimeoutMs = timeoutMs;
    // The overall deadline is only ever raised here: an idle limit longer than the policy's own
    // deadline would otherwise be cut short by it.
    policy.deadlineMs = std::max(policy.deadlineMs, timeoutMs);
    if (!hasLineBreakOrControl(keyHeader.second)) policy.originHeaders = {keyHeader};
    policy.origin = keyOrigin;
    policy.allowURL = ProviderEndpoints::mayCarryKey;
    const QFileInfo file(filePath);
    policy.savedName = file.fileName();
    HttpClient::shared().download(url, file.absolutePath(), policy, context, [done](const DownloadResult& result) {
        if (result.ok()) return done(HttpResponse{result.status, {}, std::nullopt});
        switch (result.failure->code) {
        case HttpClient::badStatusCode: return done(HttpResponse{result.status, result.errorBody, std::nullopt});
        case HttpClient::badURLCode:
            return done(HttpResponse{-1, {}, badURL(QStringLiteral("Downloads use https only."))});
        default: return done(HttpResponse{-1, {}, result.failure});
        }
    });
}

}  // namespace nubo
