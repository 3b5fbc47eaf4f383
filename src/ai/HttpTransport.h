#pragma once

#include "core/Result.h"
#include "core/WhenFinished.h"
#include "net/HttpClient.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

class QObject;

namespace nubo {

// The providers' side of the application's HTTP client: what may carry an API
// key where. Replies are delivered on the main thread to `context` (nothing is
// delivered once it is gone).
class HttpTransport {
public:
    static inline const QString urlErrorDomain = HttpClient::errorDomain;
    static constexpr int badURLCode = HttpClient::badURLCode;
    static constexpr int downloadTooLargeCode = HttpClient::tooLargeCode;
    // The whole exchange of a request that sets no deadline of its own: a
    // reply that trickles a byte now and then never trips the idle limit.
    static constexpr int deadlineMs = 180'000;

    // Refused unless the address may carry an API key and no header holds a
    // line break or another control character. Ends with a timedOutCode
    // failure once the request's deadline, else deadlineMs, has passed.
    static void send(const HttpRequest& request, QObject* context, std::function<void(HttpResponse)> done);

    // GET streamed into `filePath` (written atomically). The download goes over
    // https only (or http to this computer), also across redirects; `keyHeader`
    // is sent only to addresses of the same origin as `keyOrigin`. More than
    // `maxBytes` of body fails with downloadTooLargeCode and leaves no file.
    // An answer outside 2xx comes back as that status with its body.
    static void download(const QUrl& url, const std::pair<QByteArray, QByteArray>& keyHeader,
                         const QUrl& keyOrigin, const QString& filePath, qint64 maxBytes, int timeoutMs,
                         QObject* context, std::function<void(HttpResponse)> done);

    // Runs `read` over a reply on a worker thread (a long reply takes a while
    // to parse) and hands its outcome to `done` on `context`'s thread, unless
    // `context` is gone by then.
    template <typename T>
    static void readInBackground(HttpResponse response, QObject* context,
                                 std::function<Result<T>(const HttpResponse&)> read,
                                 std::function<void(Result<T>)> done) {
        // A future's value must have a default: the optional gives it one.
        whenFinished(QtConcurrent::run([response = std::move(response), read = std::move(read)] {
                         return std::optional<Result<T>>(read(response));
                     }),
                     context, [done = std::move(done)](const std::optional<Result<T>>& outcome) { done(*outcome); });
    }

    // Tests shorten the default deadline; 0 puts deadlineMs back.
    static void setDeadlineForTests(int ms);

    static Failure badURL(const QString& why = {});
    // Calls `done` on the main thread later, never inside the caller.
    static void deliverLater(QObject* context, std::function<void()> done);
};

}  // namespace nubo
