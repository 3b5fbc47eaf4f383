#pragma once

#include "core/Result.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

namespace nubo {

// Downloads one web address into a folder, one request per call. Only http and
// https are fetched; a body over the cap is cut off and fails; the saved file is
// named by us (a new UUID, "-", the server's or the address's last name part),
// so nothing the server says can place a file outside the folder. Main thread only.
class MediaDownloader : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 defaultMaxBytes = 524'288'000;   // exactly this size still passes
    static constexpr int timeoutMs = 120'000;
    static inline const QString fallbackName = QStringLiteral("downloaded-media");
    static inline const QString domain = QStringLiteral("WexaDownload");

    explicit MediaDownloader(QObject* parent = nullptr);

    // The largest body accepted; tests lower it to reach the cap with small files.
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }
    qint64 maxBytes() const { return m_maxBytes; }

    // `completion` runs exactly once on the main thread, after this returns,
    // with the saved file's absolute path or the reason it failed.
    void download(const QUrl& url, const QString& folder, std::function<void(Result<QString>)> completion);

    // True for a text that parses as a URL with the scheme http or https.
    static bool isWebAddress(const QString& text);
    // The file-name part of `suggested`, else of the address's path, else the
    // fallback; never a folder part, "." or "..".
    static QString fileNameFor(const QString& suggested, const QUrl& url);
    // The filename parameter of a Content-Disposition header; empty when none.
    static QString suggestedFileName(const QByteArray& contentDisposition);

private:
    QNetworkAccessManager* m_network = nullptr;
    qint64 m_maxBytes = defaultMaxBytes;
};

}  // namespace nubo
