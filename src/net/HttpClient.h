#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>

class QThreadPool;

namespace nubo {

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct HttpRequest {
    // Far above any real answer of a web service or a text model; a larger
    // reply is refused while it arrives instead of filling the memory.
    static constexpr qint64 replyLimit = 8 * 1024 * 1024;

    QByteArray method = "POST";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    int timeoutMs = 180'000;   // idle: the reply may not stall longer than this
    int deadlineMs = 0;        // the whole exchange; 0 for none beyond the idle limit
    qint64 maxBytes = replyLimit;   // of the reply's body; exactly this size still passes
};

struct HttpResponse {
    int status = -1;   // -1 when no HTTP response arrived
    QByteArray body;
    std::optional<Failure> transportError;

    bool isSuccess() const { return !transportError && status >= 200 && status <= 299; }
};

// The rules one download follows. Every caller states its limits; the defaults
// are those of media picked by the user.
struct DownloadPolicy {
    qint64 maxBytes = 524'288'000;   // exactly this size still passes
    int idleTimeoutMs = 120'000;     // no byte for this long ends the download
    int deadlineMs = 900'000;        // the whole download, redirects included
    HttpHeaders headers;             // sent to every address
    // Headers that carry a secret go only to addresses of this origin.
    HttpHeaders originHeaders;
    QUrl origin;
    // A further test of every address, redirects included (for example https only).
    std::function<bool(const QUrl&)> allowURL;
    // The saved file's name, chosen by the caller; empty: a new UUID, "-" and
    // the served or addressed name made safe.
    QString savedName;
    // The name when neither the server nor the address gives one; empty: fallbackName.
    QString fallbackName;
    // Looks at the finished file before it takes its name; false refuses it.
    // Runs on the download's own thread, so it may read the whole file.
    std::function<bool(const QString& path)> accept;
};

struct DownloadResult {
    QString path;            // the saved file, absolute; empty on failure
    QString name;            // the served or addressed name made safe, without our prefix
    int status = -1;         // the last HTTP status; -1 when no answer came
    QByteArray errorBody;    // the start of the body of an answer outside 2xx
    std::optional<Failure> failure;

    bool ok() const { return !failure; }
};

// The application's one road to the web. Each exchange runs on a worker
// thread of its own and reads through a callback that counts every byte, so a
// reply ends at its cap whatever its framing (one endless chunk included).
// Answers are delivered on the main thread to a context object (nothing is
// delivered once it is gone, and the transfer stops). Downloads follow one set
// of rules: http and https only on every hop, an answer outside 2xx is a
// failure, the size cap is counted while streaming and refused early on an
// announced length, the file is named by us inside the folder and appears only
// when complete, and an overall deadline holds besides the idle time-out.
class HttpClient : public QObject {
    Q_OBJECT
public:
    static inline const QString errorDomain = QStringLiteral("URLError");
    static constexpr int badURLCode = -1000;
    static constexpr int timedOutCode = -1001;
    static constexpr int tooManyRedirectsCode = -1007;
    static constexpr int badStatusCode = -1011;
    static constexpr int notAcceptedCode = -1016;
    static constexpr int tooLargeCode = -1103;
    static constexpr int cannotWriteFileCode = -3003;
    static constexpr int maxRedirects = 5;
    static constexpr qint64 errorBodyLimit = 64 * 1024;
    static constexpr qsizetype maxNameBytes = 180;
    static inline const QString fallbackName = QStringLiteral("downloaded-media");

    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;

    // The application's client, made on first use on the main thread.
    static HttpClient& shared();

    // One request with the whole answer in memory, at most request.maxBytes of
    // it (else a tooLargeCode failure). Redirects stay on the origin.
    void send(const HttpRequest& request, QObject* context, std::function<void(HttpResponse)> done);

    // GET `url` into `folder` under the policy. `done` runs exactly once, on
    // the main thread, after this returns, unless `context` is gone by then.
    void download(const QUrl& url, const QString& folder, const DownloadPolicy& policy, QObject* context,
                  std::function<void(DownloadResult)> done);

    // True for a valid URL with the scheme http or https and a host.
    static bool isWebAddress(const QUrl& url);
    static bool isWebAddress(const QString& text);
    // The file name a Content-Disposition header suggests: filename*= first,
    // then filename=; empty when none. Not yet made safe.
    static QString suggestedFileName(const QByteArray& contentDisposition);
    // One plain path component: folder parts, control characters, "." and ".."
    // removed, at most maxNameBytes of UTF-8 (the extension kept); empty when
    // nothing is left.
    static QString safeFileName(const QString& name);
    // The safe suggested name, else the safe last part of the address's path,
    // else `fallback` (fallbackName when empty).
    static QString fileNameFor(const QString& suggested, const QUrl& url, const QString& fallback = {});
    // A new upper-case UUID, "-" and `name`.
    static QString uniqueFileName(const QString& name);

    static Failure failure(int code, const QString& message) { return {errorDomain, code, message}; }

private:
    struct Exchange;
    std::shared_ptr<Exchange> begin(QObject* context);
    // Runs `work` on a worker; what it returns runs on the main thread, unless
    // the context is gone by then.
    void run(const std::shared_ptr<Exchange>& exchange, std::function<std::function<void()>()> work);

    QThreadPool* m_pool = nullptr;
    std::set<std::shared_ptr<Exchange>> m_exchanges;   // running, so the destructor can stop them
};

}  // namespace nubo
