#include "ai/HttpTransport.h"

#include "ai/ProviderEndpoints.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>

#include <memory>

namespace nubo {

namespace {

constexpr qint64 errorBodyLimit = 64 * 1024;
constexpr int maxRedirects = 5;

QNetworkAccessManager& manager() {
    static QPointer<QNetworkAccessManager> nam;
    if (!nam) nam = new QNetworkAccessManager(QCoreApplication::instance());
    return *nam;
}

bool hasLineBreakOrControl(const QByteArray& value) {
    return std::any_of(value.cbegin(), value.cend(), [](char c) { return uchar(c) < 0x20 || c == 0x7f; });
}

Failure transportFailure(const QNetworkReply* reply) {
    return {QStringLiteral("QNetworkReply"), int(reply->error()), reply->errorString()};
}

std::optional<int> statusOf(const QNetworkReply* reply) {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) return std::nullopt;
    return status.toInt();
}

std::optional<Failure> refused(const HttpRequest& request) {
    if (!request.url.isValid() || request.url.host().isEmpty()) return HttpTransport::badURL();
    if (request.carriesKey && !ProviderEndpoints::mayCarryKey(request.url))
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

void HttpTransport::send(const HttpRequest& request, QObject* context, std::function<void(HttpResponse)> done) {
    if (auto failure = refused(request)) {
        deliverLater(context, [done, f = *failure] { done(HttpResponse{-1, {}, f}); });
        return;
    }
    QNetworkRequest r(request.url);
    for (const auto& [name, value] : request.headers) r.setRawHeader(name, value);
    r.setTransferTimeout(request.timeoutMs);
    // A redirect never takes the key to another host.
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    QNetworkReply* reply = manager().sendCustomRequest(r, request.method, request.body);
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, done] {
        HttpResponse response;
        if (const auto status = statusOf(reply)) {
            response.status = *status;
            response.body = reply->readAll();
        } else {
            response.transportError = transportFailure(reply);
        }
        done(std::move(response));
    });
}

namespace {

struct Download {
    QUrl keyOrigin;
    std::pair<QByteArray, QByteArray> keyHeader;
    QString filePath;
    qint64 maxBytes = 0;
    int timeoutMs = 0;
    QPointer<QObject> context;
    std::function<void(HttpResponse)> done;
    int hops = 0;
};

void startDownload(std::shared_ptr<Download> d, const QUrl& url) {
    if (!d->context) return;   // the caller is gone; nobody waits for the file
    if (!url.isValid() || url.host().isEmpty() || !ProviderEndpoints::mayCarryKey(url)) {
        d->done(HttpResponse{-1, {}, HttpTransport::badURL(QStringLiteral("Downloads use https only."))});
        return;
    }
    QNetworkRequest r(url);
    if (ProviderEndpoints::sameOrigin(url, d->keyOrigin) && !hasLineBreakOrControl(d->keyHeader.second))
        r.setRawHeader(d->keyHeader.first, d->keyHeader.second);
    r.setTransferTimeout(d->timeoutMs);
    // Redirects are followed here, one by one, so each hop is checked.
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = manager().get(r);
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);

    struct Progress {
        std::unique_ptr<QSaveFile> file;
        QByteArray errorBody;
        std::optional<Failure> failure;
        qint64 written = 0;
    };
    auto progress = std::make_shared<Progress>();
    auto isSuccess = [reply] {
        const auto status = statusOf(reply);
        return status && *status >= 200 && *status <= 299;
    };
    auto fail = [reply, progress](Failure failure) {
        progress->failure = std::move(failure);
        if (progress->file) progress->file->cancelWriting();
        reply->abort();
    };
    auto tooLarge = [d] {
        return Failure{HttpTransport::urlErrorDomain, HttpTransport::downloadTooLargeCode,
                       QStringLiteral("The download is larger than %1 MB.").arg(d->maxBytes / (1024 * 1024))};
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [=] {
        if (!isSuccess()) return;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > d->maxBytes) fail(tooLarge());
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [=] {
        if (progress->failure) return;
        const QByteArray chunk = reply->readAll();
        if (!isSuccess()) {
            progress->errorBody += chunk.left(errorBodyLimit - progress->errorBody.size());
            return;
        }
        if (!progress->file) {
            progress->file = std::make_unique<QSaveFile>(d->filePath);
            if (!progress->file->open(QIODevice::WriteOnly)) {
                fail(Failure{QStringLiteral("QFileDevice"), int(progress->file->error()), progress->file->errorString()});
                return;
            }
        }
        progress->written += chunk.size();
        if (progress->written > d->maxBytes) return fail(tooLarge());
        if (progress->file->write(chunk) != chunk.size())
            fail(Failure{QStringLiteral("QFileDevice"), int(progress->file->error()), progress->file->errorString()});
    });
    QObject::connect(reply, &QNetworkReply::finished, d->context.data(), [=] {
        if (progress->failure) return d->done(HttpResponse{-1, {}, progress->failure});
        const auto status = statusOf(reply);
        if (!status) return d->done(HttpResponse{-1, {}, transportFailure(reply)});
        if (*status >= 300 && *status <= 399 && reply->hasRawHeader("Location")) {
            if (++d->hops > maxRedirects)
                return d->done(HttpResponse{-1, {}, Failure{QStringLiteral("QNetworkReply"),
                                                         int(QNetworkReply::TooManyRedirectsError),
                                                         QStringLiteral("Too many redirects.")}});
            const QUrl next = reply->url().resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
            return startDownload(d, next);
        }
        if (!isSuccess()) {
            progress->errorBody += reply->readAll().left(errorBodyLimit - progress->errorBody.size());
            return d->done(HttpResponse{*status, progress->errorBody, std::nullopt});
        }
        if (!progress->file) {   // an empty body still gives a file
            progress->file = std::make_unique<QSaveFile>(d->filePath);
            if (!progress->file->open(QIODevice::WriteOnly))
                return d->done(HttpResponse{-1, {}, Failure{QStringLiteral("QFileDevice"), int(progress->file->error()),
                                                            progress->file->errorString()}});
        }
        const QByteArray rest = reply->readAll();
        progress->written += rest.size();
        if (progress->written > d->maxBytes) {
            progress->file->cancelWriting();
            return d->done(HttpResponse{-1, {}, tooLarge()});
        }
        progress->file->write(rest);
        if (!progress->file->commit())
            return d->done(HttpResponse{-1, {}, Failure{QStringLiteral("QFileDevice"), int(progress->file->error()),
                                                        progress->file->errorString()}});
        d->done(HttpResponse{*status, {}, std::nullopt});
    });
}

}  // namespace

void HttpTransport::download(const QUrl& url, const std::pair<QByteArray, QByteArray>& keyHeader,
                             const QUrl& keyOrigin, const QString& filePath, qint64 maxBytes, int timeoutMs,
                             QObject* context, std::function<void(HttpResponse)> done) {
    auto d = std::make_shared<Download>(Download{keyOrigin, keyHeader, filePath, maxBytes, timeoutMs, context,
                                                 std::move(done), 0});
    deliverLater(context, [d, url] { startDownload(d, url); });
}

}  // namespace nubo
