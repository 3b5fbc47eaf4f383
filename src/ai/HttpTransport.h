#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

class QObject;

namespace nubo {

struct HttpRequest {
    QByteArray method = "POST";
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int timeoutMs = 180'000;   // transfer timeout: the reply may not stall longer than this
    bool carriesKey = true;    // refused unless the address may carry an API key
};

struct HttpResponse {
    int status = -1;   // -1 when no HTTP response arrived
    QByteArray body;
    std::optional<Failure> transportError;

    bool isSuccess() const { return !transportError && status >= 200 && status <= 299; }
};

// The providers' HTTP road: one network manager on the main thread, replies
// delivered on the main thread to `context` (nothing is delivered once it is gone).
class HttpTransport {
public:
    static inline const QString urlErrorDomain = QStringLiteral("URLError");
    static constexpr int badURLCode = -1000;
    static constexpr int downloadTooLargeCode = -1103;

    static void send(const HttpRequest& request, QObject* context, std::function<void(HttpResponse)> done);

    // GET streamed into `filePath` (written atomically). The download goes over
    // https only (or http to this computer), also across redirects; `keyHeader`
    // is sent only to addresses of the same origin as `keyOrigin`. More than
    // `maxBytes` of body fails with downloadTooLargeCode and leaves no file.
    static void download(const QUrl& url, const std::pair<QByteArray, QByteArray>& keyHeader,
                         const QUrl& keyOrigin, const QString& filePath, qint64 maxBytes, int timeoutMs,
                         QObject* context, std::function<void(HttpResponse)> done);

    static Failure badURL(const QString& why = {});
    // Calls `done` on the main thread later, never inside the caller.
    static void deliverLater(QObject* context, std::function<void()> done);
};

}  // namespace nubo
