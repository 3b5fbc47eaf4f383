/*
 * Streams one web response into a temporary file inside the destination folder and, once the body
 * is complete, renames it to a unique final name. The handlers of a request share that file and
 * two stop flags through shared pointers, so parallel downloads don't mix. A handler that must
 * stop early sets its flag and aborts the reply; the finished handler then turns flags, status and
 * errors into one result.
 */
#include "transfer/MediaDownloader.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QTimer>
#include <QUuid>

#include <memory>

namespace nubo {

namespace {

enum FailureCode { notWebAddress = 1, transport = 2, httpStatus = 3, tooLarge = 4, fileError = 5 };

Failure failure(int code, const QString& message) { return Failure{MediaDownloader::domain, code, message}; }

// Backslashes count as separators too, so "a\b.png" gives "b.png". A name ending in a separator
// gives an empty string, which sends fileNameFor on to its next choice.
QString lastComponent(QString name) {
    name.replace(u'\\', u'/');
    name = name.section(u'/', -1).trimmed();
    name.remove(QChar(u'\0'));
    if (name == u"." || name == u"..") return {};
    return name;
}

}  // namespace

MediaDownloader::MediaDownloader(QObject* parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

bool MediaDownloader::isWebAddress(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

// For `attachment; filename="a.png"` this gives a.png. The extended form "filename*=" doesn't
// match the prefix and is passed over.
QString MediaDownloader::suggestedFileName(const QByteArray& contentDisposition) {
    for (QByteArray part : contentDisposition.split(';')) {
        part = part.trimmed();
        if (!part.toLower().startsWith("filename=")) continue;
        // sizeof counts the closing zero byte, so one is taken off to land just after the "=".
        QByteArray value = part.mid(int(sizeof("filename=")) - 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) value = value.mid(1, value.size() - 2);
        return QString::fromUtf8(value);
    }
    return {};
}

QString MediaDownloader::fileNameFor(const QString& suggested, const QUrl& url) {
    QString name = lastComponent(suggested);
    if (name.isEmpty()) name = lastComponent(url.path());
    return name.isEmpty() ? fallbackName : name;
}

void MediaDownloader::download(const QUrl& url, const QString& folder, std::function<void(Result<QString>)> completion) {
    // The exchange empties the held completion before calling it, so calling the same copy again
    // does nothing.
    auto finish = [completion = std::move(completion)](Result<QString> result) mutable {
        if (completion) std::exchange(completion, nullptr)(std::move(result));
    };
    if (!isWebAddress(url.toString())) {
        // The zero timer waits for the event loop, which keeps the completion from running inside
        // this call.
        QTimer::singleShot(0, this, [finish]() mutable { finish(failure(notWebAddress, tr("Only http and https addresses can be downloaded."))); });
        return;
    }
    // The body goes to a hidden temporary file in the destination folder, so the
    // final move is a rename on the same file system.
    auto temporary = std::make_shared<QTemporaryFile>(QDir(folder).filePath(QStringLiteral(".download-XXXXXX")));
    // The file removes itself when its last shared pointer goes, so the failure paths below need
    // no cleanup.
    if (!temporary->open()) {
        const QString message = temporary->errorString();
        QTimer::singleShot(0, this, [finish, message]() mutable { finish(failure(fileError, message)); });
        return;
    }

    QNetworkRequest request(url);
    // This limits the time without any bytes moving, not the whole download.
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = m_network->get(request);
    auto oversize = std::make_shared<bool>(false);
    auto writeError = std::make_shared<bool>(false);
    // Copied, so a later setMaxBytes doesn't affect a running request.
    const qint64 cap = m_maxBytes;

    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, oversize, cap] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // Stops before the body when the announced length is too large; a missing or understated
        // length is caught by the count in readyRead.
        if (length.isValid() && length.toLongLong() > cap) {
            *oversize = true;
            // The flag has to be set first, because abort() brings on finished, whose handler
            // reads it.
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, temporary, oversize, writeError, cap] {
        const QByteArray chunk = reply->readAll();
        // With a cap of 100, 90 bytes stored and 20 arriving make 110, so the chunk is dropped
        // unwritten.
        if (temporary->size() + chunk.size() > cap) {
            *oversize = true;
            reply->abort();
            return;
        }
        if (temporary->write(chunk) != chunk.size()) {
            *writeError = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, temporary, oversize, writeError, url, folder, cap, finish]() mutable {
        reply->deleteLater();
        // The flags come before the reply's error, since an aborted reply carries one too; the
        // status comes before it so that a 404 is reported by its number.
        if (*oversize) return finish(failure(tooLarge, tr("The file is larger than the download limit.")));
        if (*writeError) return finish(failure(fileError, temporary->errorString()));
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
            return finish(failure(httpStatus, tr("The server answered with status %1.").arg(status.toInt())));
        if (reply->error() != QNetworkReply::NoError) return finish(failure(transport, reply->errorString()));
        // Bytes not yet taken by readyRead are still counted against the cap.
        const QByteArray rest = reply->readAll();
        if (temporary->size() + rest.size() > cap)
            return finish(failure(tooLarge, tr("The file is larger than the download limit.")));
        if (temporary->write(rest) != rest.size() || !temporary->flush())
            return finish(failure(fileError, temporary->errorString()));

        const QString name = fileNameFor(suggestedFileName(reply->rawHeader("Content-Disposition")), url);
        const QString destination =
            QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u'-' + name);
        temporary->close();
        if (!QFile::rename(temporary->fileName(), destination))
            return finish(failure(fileError, tr("The downloaded file could not be moved into the media folder.")));
        // Reached only after a successful rename; until then the temporary file must stay
        // removable.
        temporary->setAutoRemove(false);
        finish(QDir(destination).absolutePath());
    });
}

}  // namespace nubo
