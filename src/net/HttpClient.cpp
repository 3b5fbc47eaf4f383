#include "net/HttpClient.h"

#include "core/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTemporaryFile>
#include <QTimer>
#include <QUuid>

#include <cstdio>
#include <memory>

namespace nubo {

namespace {

std::optional<int> statusOf(const QNetworkReply* reply) {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) return std::nullopt;
    return status.toInt();
}

bool isSuccess(const std::optional<int>& status) { return status && *status >= 200 && *status <= 299; }

bool isRedirect(const QNetworkReply* reply, const std::optional<int>& status) {
    return status && *status >= 300 && *status <= 399 && reply->hasRawHeader("Location");
}

// Scheme, host and port equal, a missing port counting as the scheme's own.
bool sameOrigin(const QUrl& a, const QUrl& b) {
    const auto port = [](const QUrl& u) { return u.port(u.scheme().toLower() == QLatin1String("https") ? 443 : 80); };
    return a.isValid() && b.isValid() && a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

Failure transportFailure(const QNetworkReply* reply, int idleTimeoutMs) {
    // Qt ends a stalled transfer as "cancelled"; say what happened instead.
    if (reply->error() == QNetworkReply::OperationCanceledError)
        return HttpClient::failure(HttpClient::timedOutCode,
                                   QObject::tr("The server sent nothing for %1 seconds.").arg(idleTimeoutMs / 1000));
    QString message = reply->errorString().trimmed();
    // The engine's guard against a small compressed body that unpacks to a
    // huge one ends the reply as "Decompression failed: " and gives no reason.
    if (reply->error() == QNetworkReply::UnknownContentError && message.endsWith(u':'))
        message += QObject::tr(" the reply unpacks to far more than the server sent.");
    return {QStringLiteral("QNetworkReply"), int(reply->error()), message};
}

// Whether the engine ended a reply it had answered before its body was whole
// (its decompression guard, a dropped connection): the part that came is no
// answer. An error status says its own failure, with its body.
bool cutShort(const QNetworkReply* reply, int status) { return reply->error() != QNetworkReply::NoError && status < 400; }

// What the network thread may read ahead of us: a peer sending faster than we
// take the bytes waits instead of piling them up in memory. Qt hands the size
// to that thread when the request starts there, which for a request with a
// body is a turn of the event loop after it was made; a size set before is
// lost, so it is set again then.
void limitReadAhead(QNetworkReply* reply) {
    reply->setReadBufferSize(HttpClient::readAheadBytes);
    QMetaObject::invokeMethod(reply, [reply] { reply->setReadBufferSize(HttpClient::readAheadBytes); },
                              Qt::QueuedConnection);
}

// One parameter of a header such as Content-Disposition; `value` unquoted.
struct Parameter {
    QByteArray name;
    QByteArray value;
};

QList<Parameter> headerParameters(const QByteArray& header) {
    QList<Parameter> parameters;
    qsizetype i = header.indexOf(';');   // the disposition type comes first
    while (i >= 0 && i < header.size()) {
        ++i;
        const qsizetype equals = header.indexOf('=', i);
        if (equals < 0) break;
        Parameter parameter{header.mid(i, equals - i).trimmed().toLower(), {}};
        i = equals + 1;
        while (i < header.size() && header[i] == ' ') ++i;
        if (i < header.size() && header[i] == '"') {
            for (++i; i < header.size() && header[i] != '"'; ++i) {
                if (header[i] == '\\' && i + 1 < header.size()) ++i;
                parameter.value += header[i];
            }
            i = header.indexOf(';', i);
        } else {
            const qsizetype end = header.indexOf(';', i);
            parameter.value = header.mid(i, end < 0 ? -1 : end - i).trimmed();
            i = end;
        }
        parameters.append(parameter);
    }
    return parameters;
}

}  // namespace

// What one download carries from hop to hop.
struct HttpClient::Download {
    HttpClient* client = nullptr;
    QString folder;
    DownloadPolicy policy;
    QPointer<QObject> context;
    std::function<void(DownloadResult)> done;
    std::unique_ptr<QTemporaryFile> file;
    QPointer<QNetworkReply> reply;
    QTimer* deadline = nullptr;
    QMetaObject::Connection contextGone;
    QUrl previous;
    int hops = 0;
    qint64 received = 0;
    DownloadResult result;
    bool over = false;

    // Every road out ends here, once: the reply stops, an unfinished temporary
    // file goes away, and the caller hears of it if it is still there.
    void complete() {
        if (over) return;
        over = true;
        if (reply) {
            reply->disconnect(client);   // only ours: the network manager keeps its own
            reply->abort();
            reply->deleteLater();
        }
        if (deadline) deadline->deleteLater();
        deadline = nullptr;
        QObject::disconnect(contextGone);
        file.reset();
        if (context && done) std::exchange(done, nullptr)(std::move(result));
        done = nullptr;
    }
    void fail(Failure failure) {
        result.failure = std::move(failure);
        result.path.clear();
        complete();
    }
};

HttpClient::HttpClient(QObject* parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

HttpClient::~HttpClient() = default;

HttpClient& HttpClient::shared() {
    static QPointer<HttpClient> client;
    if (!client) client = new HttpClient(QCoreApplication::instance());
    return *client;
}

bool HttpClient::isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool HttpClient::isWebAddress(const QString& text) { return isWebAddress(QUrl(text, QUrl::StrictMode)); }

QString HttpClient::suggestedFileName(const QByteArray& contentDisposition) {
    const QList<Parameter> parameters = headerParameters(contentDisposition);
    for (const Parameter& p : parameters) {
        if (p.name != "filename*") continue;
        // charset'language'percent-encoded; only UTF-8 and Latin-1 are in use.
        const QList<QByteArray> parts = p.value.split('\'');
        if (parts.size() != 3) continue;
        const QByteArray bytes = QByteArray::fromPercentEncoding(parts[2]);
        const QByteArray charset = parts[0].toLower();
        if (charset == "utf-8") return QString::fromUtf8(bytes);
        if (charset == "iso-8859-1") return QString::fromLatin1(bytes);
    }
    for (const Parameter& p : parameters)
        if (p.name == "filename") return QString::fromUtf8(p.value);
    return {};
}

QString HttpClient::safeFileName(const QString& name) {
    QString plain = name;
    plain.replace(QLatin1Char('\\'), QLatin1Char('/'));
    plain = plain.section(QLatin1Char('/'), -1);
    plain.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control; });
    plain = plain.trimmed();
    if (plain == QLatin1String(".") || plain == QLatin1String("..")) return {};
    if (plain.toUtf8().size() <= maxNameBytes) return plain;
    // Too long for a file system entry once our prefix is added: shorten the
    // stem and keep a short extension.
    const qsizetype dot = plain.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > 0 && plain.size() - dot <= 16 ? plain.mid(dot) : QString();
    QString stem = plain.left(plain.size() - extension.size());
    while (!stem.isEmpty() && (stem + extension).toUtf8().size() > maxNameBytes) {
        stem.chop(1);
        if (!stem.isEmpty() && stem.back().isHighSurrogate()) stem.chop(1);
    }
    return stem + extension;
}

QString HttpClient::fileNameFor(const QString& suggested, const QUrl& url, const QString& fallback) {
    QString name = safeFileName(suggested);
    if (name.isEmpty()) name = safeFileName(url.path());
    if (name.isEmpty()) name = safeFileName(fallback);
    return name.isEmpty() ? fallbackName : name;
}

QString HttpClient::uniqueFileName(const QString& name) {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('-') + name;
}

void HttpClient::send(const HttpRequest& request, QObject* context, std::function<void(HttpResponse)> done) {
    QNetworkRequest r(request.url);
    for (const auto& [name, value] : request.headers) r.setRawHeader(name, value);
    r.setTransferTimeout(request.timeoutMs);
    // A redirect never takes the headers (a key, say) to another host.
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    QNetworkReply* reply = m_network->sendCustomRequest(r, request.method, request.body);
    limitReadAhead(reply);
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    // The body is counted as it comes, before it is taken, so a reply over the
    // cap ends at the cap whatever its framing.
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    const qint64 cap = request.maxBytes;
    const auto refuse = [reply, body, tooLarge] {
        *tooLarge = true;
        *body = QByteArray();
        reply->abort();
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, cap, refuse] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > cap) refuse();
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, body, tooLarge, cap, refuse] {
        if (*tooLarge) return;
        if (body->size() + reply->bytesAvailable() > cap) return refuse();
        *body += reply->readAll();
    });
    auto overDeadline = std::make_shared<bool>(false);
    if (request.deadlineMs > 0)
        QTimer::singleShot(request.deadlineMs, reply, [reply, overDeadline] {
            if (!reply->isRunning()) return;
            *overDeadline = true;
            reply->abort();
        });
    const int idle = request.timeoutMs;
    const int deadline = request.deadlineMs;
    connect(reply, &QNetworkReply::finished, context, [reply, done, idle, deadline, overDeadline, body, tooLarge, cap] {
        HttpResponse response;
        if (!*tooLarge && reply->bytesAvailable() > 0) {
            *tooLarge = body->size() + reply->bytesAvailable() > cap;
            if (!*tooLarge) *body += reply->readAll();
        }
        if (*overDeadline)
            response.transportError = failure(timedOutCode, tr("The server did not answer within %1 seconds.")
                                                                .arg(deadline / 1000.0));
        else if (*tooLarge)
            response.transportError = failure(
                tooLargeCode, tr("The reply was too large: more than %1.")
                                  .arg(QLocale::c().formattedDataSize(cap, 0, QLocale::DataSizeTraditionalFormat)));
        else if (const auto status = statusOf(reply); status && !cutShort(reply, *status)) {
            response.status = *status;
            response.body = std::move(*body);
        } else {
            response.transportError = transportFailure(reply, idle);
        }
        done(std::move(response));
    });
}

void HttpClient::download(const QUrl& url, const QString& folder, const DownloadPolicy& policy, QObject* context,
                          std::function<void(DownloadResult)> done) {
    auto job = std::make_shared<Download>();
    job->client = this;
    job->folder = folder;
    job->policy = policy;
    job->context = context;
    job->done = std::move(done);
    // Nobody waits for the file once the caller is gone: the transfer stops.
    job->contextGone = connect(context, &QObject::destroyed, this, [job] { job->complete(); });
    // Nothing starts inside the caller: even a refusal is heard later.
    QMetaObject::invokeMethod(this, [this, job, url] {
        if (!job->context) return;
        // Downloads land in the profile's media folders: the user's private data.
        if (!AtomicFile::makeFolder(job->folder))
            return job->fail(failure(cannotWriteFileCode, tr("The folder “%1” could not be created.").arg(job->folder)));
        // The body goes to a hidden temporary file beside its destination, so
        // the final move is one rename on one file system.
        job->file = std::make_unique<QTemporaryFile>(QDir(job->folder).filePath(QStringLiteral(".download-XXXXXX")));
        if (!job->file->open()) return job->fail(failure(cannotWriteFileCode, job->file->errorString()));
        job->deadline = new QTimer(this);
        job->deadline->setSingleShot(true);
        connect(job->deadline, &QTimer::timeout, this, [job] {
            job->fail(failure(timedOutCode, tr("The download did not finish within %1 seconds.")
                                                .arg(job->policy.deadlineMs / 1000.0)));
        });
        job->deadline->start(job->policy.deadlineMs);
        startHop(job, url);
    }, Qt::QueuedConnection);
}

void HttpClient::startHop(const std::shared_ptr<Download>& job, const QUrl& url) {
    const DownloadPolicy& policy = job->policy;
    const bool downgrade = job->previous.scheme().toLower() == QLatin1String("https") &&
                           url.scheme().toLower() != QLatin1String("https");
    if (!isWebAddress(url) || downgrade || (policy.allowURL && !policy.allowURL(url)))
        return job->fail(failure(badURLCode, tr("This address cannot be downloaded: only http and https are allowed.")));

    QNetworkRequest request(url);
    for (const auto& [name, value] : policy.headers) request.setRawHeader(name, value);
    if (sameOrigin(url, policy.origin))
        for (const auto& [name, value] : policy.originHeaders) request.setRawHeader(name, value);
    request.setTransferTimeout(policy.idleTimeoutMs);
    // Redirects are followed here, one by one, so every hop meets the rules.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = m_network->get(request);
    // Only what the file has taken is read from the peer: the body never
    // gathers in memory, however fast it comes.
    limitReadAhead(reply);
    job->reply = reply;
    job->previous = url;

    auto tooLarge = [job] {
        job->fail(failure(tooLargeCode, tr("The file is larger than the download limit of %1 bytes.")
                                            .arg(job->policy.maxBytes)));
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [job, reply, tooLarge] {
        if (job->over || !isSuccess(statusOf(reply))) return;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > job->policy.maxBytes) tooLarge();
    });
    connect(reply, &QNetworkReply::readyRead, this, [job, reply, tooLarge] {
        if (job->over) return;
        const auto status = statusOf(reply);
        const QByteArray chunk = reply->readAll();
        if (!isSuccess(status)) {
            if (isRedirect(reply, status)) return;
            job->result.errorBody += chunk.left(errorBodyLimit - job->result.errorBody.size());
            // An error page has said enough once the start of it is here.
            if (job->result.errorBody.size() >= errorBodyLimit) {
                job->result.status = *status;
                job->fail(failure(badStatusCode, tr("The server answered with status %1.").arg(*status)));
            }
            return;
        }
        job->received += chunk.size();
        if (job->received > job->policy.maxBytes) return tooLarge();
        if (job->file->write(chunk) != chunk.size()) job->fail(failure(cannotWriteFileCode, job->file->errorString()));
    });
    connect(reply, &QNetworkReply::finished, this, [this, job, reply] {
        if (job->over) return;
        if (!job->context) return job->complete();
        const auto status = statusOf(reply);
        if (!status) return job->fail(transportFailure(reply, job->policy.idleTimeoutMs));
        job->result.status = *status;
        if (isRedirect(reply, status)) {
            if (++job->hops > maxRedirects) return job->fail(failure(tooManyRedirectsCode, tr("Too many redirects.")));
            const QUrl next = reply->url().resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
            reply->disconnect(this);
            reply->deleteLater();
            job->received = 0;
            job->file->resize(0);
            job->file->seek(0);
            return startHop(job, next);
        }
        if (!isSuccess(status)) {
            job->result.errorBody += reply->readAll().left(errorBodyLimit - job->result.errorBody.size());
            return job->fail(failure(badStatusCode, tr("The server answered with status %1.").arg(*status)));
        }
        if (reply->error() != QNetworkReply::NoError)
            return job->fail(transportFailure(reply, job->policy.idleTimeoutMs));
        const QByteArray rest = reply->readAll();
        job->received += rest.size();
        if (job->received > job->policy.maxBytes)
            return job->fail(failure(tooLargeCode, tr("The file is larger than the download limit of %1 bytes.")
                                                       .arg(job->policy.maxBytes)));
        if (job->file->write(rest) != rest.size() || !job->file->flush())
            return job->fail(failure(cannotWriteFileCode, job->file->errorString()));
        if (job->policy.accept && !job->policy.accept(job->file->fileName()))
            return job->fail(failure(notAcceptedCode, tr("The downloaded file is not of the expected kind.")));

        job->result.name = fileNameFor(suggestedFileName(reply->rawHeader("Content-Disposition")), reply->url(),
                                       job->policy.fallbackName);
        const QString name = job->policy.savedName.isEmpty() ? uniqueFileName(job->result.name)
                                                             : safeFileName(job->policy.savedName);
        if (name.isEmpty()) return job->fail(failure(cannotWriteFileCode, tr("The file name is not usable.")));
        const QString destination = QDir(job->folder).absoluteFilePath(name);
        job->file->close();
        // rename(2) puts the whole file in place in one step, replacing a file of that name.
        if (std::rename(QFile::encodeName(job->file->fileName()).constData(),
                        QFile::encodeName(destination).constData()) != 0)
            return job->fail(failure(cannotWriteFileCode,
                                     tr("The downloaded file could not be moved into %1.").arg(job->folder)));
        job->file->setAutoRemove(false);
        job->result.path = destination;
        job->complete();
    });
}

}  // namespace nubo
