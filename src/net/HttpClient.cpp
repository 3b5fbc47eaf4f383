#include "net/HttpClient.h"

#include "core/AtomicFile.h"
#include "core/CountText.h"
#include "core/PasswordHash.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkReply>
#include <QPointer>
#include <QTemporaryFile>
#include <QThreadPool>
#include <QUuid>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <linux/tcp.h>   // tcp_info with the bytes received, which glibc's lacks
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nubo {

namespace {

// How often a running transfer looks at its time limits and at cancellation.
constexpr int checkEveryMs = 100;

bool isSuccess(int status) { return status >= 200 && status <= 299; }

// Scheme, host and port equal, a missing port counting as the scheme's own.
bool sameOrigin(const QUrl& a, const QUrl& b) {
    const auto port = [](const QUrl& u) { return u.port(u.scheme().toLower() == QLatin1String("https") ? 443 : 80); };
    return a.isValid() && b.isValid() && a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

// What the server said before the body.
struct Head {
    int status = -1;
    qint64 contentLength = -1;   // as announced; -1 without one
    QByteArray location;
    QByteArray contentDisposition;

    bool isRedirect() const { return status >= 300 && status <= 399 && !location.isEmpty(); }
};

// One request and its answer; a redirect is answered, not followed.
struct Hop {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    int idleMs = 0;   // 0: no idle limit
    QDeadlineTimer deadline{QDeadlineTimer::Forever};
    const std::atomic<bool>* cancelled = nullptr;
    // The final answer's head once it is whole, then its body as it comes,
    // decoded; false from either stops the transfer at once.
    std::function<bool(const Head&)> onHead;
    std::function<bool(const Head&, QByteArrayView)> onBody;
};

enum class Ending { complete, stopped, idle, deadline, cancelled, failed };

struct HopOutcome {
    Ending ending = Ending::failed;
    Head head;
    bool gotHead = false;
    CURLcode code = CURLE_OK;
    QString error;   // curl's own words when it failed
};

// What curl's callbacks share with the loop that drives the transfer.
struct HopState {
    const Hop* hop = nullptr;
    CURL* easy = nullptr;
    Head head;
    bool gotHead = false;
    bool stopped = false;
    qint64 received = 0;   // every byte handed to the callbacks
    std::vector<curl_socket_t> sockets;   // open, for the bytes that came before curl hands them on
};

int noteSocket(void* user, curl_socket_t socket, curlsocktype) {
    static_cast<HopState*>(user)->sockets.push_back(socket);
    return CURL_SOCKOPT_OK;
}

int closeSocket(void* user, curl_socket_t socket) {
    std::erase(static_cast<HopState*>(user)->sockets, socket);
    return ::close(socket);
}

// What the connection's sockets took in, counted by the kernel as it arrives:
// curl hands a header line on only once it is whole, so a head that trickles
// in would otherwise look like silence.
qint64 bytesIn(const HopState& state) {
    qint64 total = 0;
    for (const curl_socket_t socket : state.sockets) {
        tcp_info info{};
        socklen_t size = sizeof info;
        if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 &&
            size >= socklen_t(offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received))
            total += qint64(info.tcpi_bytes_received);
    }
    return total;
}

size_t takeHeaderLine(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<HopState*>(user);
    const size_t length = size * count;
    state->received += qint64(length);
    const QByteArray line = QByteArray(data, qsizetype(length)).trimmed();
    if (line.startsWith("HTTP/")) {   // a new answer: an interim one came before
        state->head = Head{};
        state->gotHead = false;
        return length;
    }
    if (line.isEmpty()) {
        if (state->gotHead) return length;   // the end of trailers
        long status = 0;
        curl_easy_getinfo(state->easy, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200) return length;   // "100 Continue" and the like; the answer follows
        state->head.status = int(status);
        state->gotHead = true;
        if (state->hop->onHead && !state->hop->onHead(state->head)) {
            state->stopped = true;
            return 0;
        }
        return length;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) return length;
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (name == "content-length") {
        bool ok = false;
        const qint64 announced = value.toLongLong(&ok);
        if (ok) state->head.contentLength = announced;
    } else if (name == "location") {
        state->head.location = value;
    } else if (name == "content-disposition") {
        state->head.contentDisposition = value;
    }
    return length;
}

size_t takeBody(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<HopState*>(user);
    const size_t length = size * count;
    state->received += qint64(length);
    if (state->hop->onBody && !state->hop->onBody(state->head, QByteArrayView(data, qsizetype(length)))) {
        state->stopped = true;
        return 0;   // fewer bytes than offered: curl ends the transfer
    }
    return length;
}

// Runs one hop on the calling thread until it ends, the receiver stops it or
// a limit ends it. Every byte passes the receiver as it arrives, so nothing
// beyond what it keeps gathers in memory, however the reply is framed.
HopOutcome perform(const Hop& hop) {
    static const bool ready = [] {
        startCryptoLibrary();   // before curl's TLS starts it with the exit-time cleanup
        return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    }();
    HopOutcome outcome;
    if (!ready) {
        outcome.error = QStringLiteral("The network library could not start.");
        return outcome;
    }
    CURL* easy = curl_easy_init();
    HopState state;
    state.hop = &hop;
    state.easy = easy;
    char errors[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : hop.headers)   // "Name;" is curl's way to send an empty value
        headers = curl_slist_append(headers, (name + (value.isEmpty() ? QByteArray(";") : ": " + value)).constData());
    // The body goes at once: waiting for "100 Continue" only costs a second.
    headers = curl_slist_append(headers, "Expect:");
    const QByteArray url = hop.url.toEncoded();
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");   // decoded before the receiver counts
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Mozilla/5.0");           // a header of the caller's wins
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errors);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, takeHeaderLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &state);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, takeBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, noteSocket);
    curl_easy_setopt(easy, CURLOPT_SOCKOPTDATA, &state);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, closeSocket);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, &state);
    if (hop.method == "GET" && hop.body.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (hop.method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(hop.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, hop.body.constData());
        if (hop.method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, hop.method.constData());
    }

    CURLM* multi = curl_multi_init();
    curl_multi_add_handle(multi, easy);
    QDeadlineTimer idle(hop.idleMs > 0 ? hop.idleMs : -1);
    qint64 moved = 0;
    outcome.code = CURLE_FAILED_INIT;   // unless curl reports the transfer done
    std::optional<Ending> endedEarly;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK || running == 0) break;
        curl_off_t sent = 0;
        curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &sent);
        // Any byte in either direction keeps the exchange alive.
        if (const qint64 now = state.received + bytesIn(state) + qint64(sent); now != moved) {
            moved = now;
            if (hop.idleMs > 0) idle.setRemainingTime(hop.idleMs);
        }
        if (hop.cancelled && *hop.cancelled) endedEarly = Ending::cancelled;
        else if (hop.deadline.hasExpired()) endedEarly = Ending::deadline;
        else if (idle.hasExpired()) endedEarly = Ending::idle;
        if (endedEarly) break;
        const qint64 remaining = hop.deadline.remainingTime();   // -1: none
        const qint64 wait = remaining < 0 ? checkEveryMs : std::clamp<qint64>(remaining, 1, checkEveryMs);
        curl_multi_poll(multi, nullptr, 0, int(wait), nullptr);
    }
    if (!endedEarly) {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left))
            if (message->msg == CURLMSG_DONE) outcome.code = message->data.result;
    }
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    curl_slist_free_all(headers);

    outcome.head = state.head;
    outcome.gotHead = state.gotHead;
    if (endedEarly) outcome.ending = *endedEarly;
    else if (state.stopped) outcome.ending = Ending::stopped;
    else if (outcome.code == CURLE_OK) outcome.ending = Ending::complete;
    else outcome.error = QString::fromUtf8(errors[0] ? errors : curl_easy_strerror(outcome.code)).trimmed();
    return outcome;
}

// Callers know a failed transfer by Qt's network error domain and codes; curl's
// codes are told in those terms, with curl's words.
Failure transportFailure(const HopOutcome& outcome) {
    QNetworkReply::NetworkError error = QNetworkReply::UnknownNetworkError;
    switch (outcome.code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: error = QNetworkReply::ProtocolUnknownError; break;
    case CURLE_COULDNT_RESOLVE_PROXY: error = QNetworkReply::ProxyNotFoundError; break;
    case CURLE_COULDNT_RESOLVE_HOST: error = QNetworkReply::HostNotFoundError; break;
    case CURLE_COULDNT_CONNECT: error = QNetworkReply::ConnectionRefusedError; break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE: error = QNetworkReply::SslHandshakeFailedError; break;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE: error = QNetworkReply::RemoteHostClosedError; break;
    case CURLE_BAD_CONTENT_ENCODING: error = QNetworkReply::UnknownContentError; break;
    default: break;
    }
    return {QStringLiteral("QNetworkReply"), int(error), outcome.error};
}

Failure tooManyRedirects() {
    return HttpClient::failure(HttpClient::tooManyRedirectsCode, HttpClient::tr("Too many redirects."));
}

Failure idleFailure(int idleMs) {
    return HttpClient::failure(HttpClient::timedOutCode,
                               HttpClient::tr("The server sent nothing for %1.").arg(countText(idleMs / 1000, QStringLiteral("second"))));
}

QDeadlineTimer deadlineIn(int ms) { return ms > 0 ? QDeadlineTimer(ms) : QDeadlineTimer(QDeadlineTimer::Forever); }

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

// The whole answer to a request held in memory, redirects followed on the origin.
HttpResponse exchange(const HttpRequest& request, QDeadlineTimer deadline, const std::atomic<bool>& cancelled) {
    const qint64 cap = request.maxBytes;
    HttpResponse response;
    Hop hop;
    hop.method = request.method;
    hop.url = request.url;
    hop.headers = request.headers;
    hop.body = request.body;
    hop.idleMs = request.timeoutMs;
    hop.deadline = deadline;
    hop.cancelled = &cancelled;
    for (int redirects = 0;; ++redirects) {
        QByteArray body;
        bool tooLarge = false;
        hop.onHead = [&](const Head& head) {
            // A redirect is followed from its head: its body, however long, is nobody's answer.
            if (head.isRedirect()) return false;
            return !(tooLarge = head.contentLength > cap);
        };
        hop.onBody = [&](const Head&, QByteArrayView bytes) {
            if ((tooLarge = body.size() + bytes.size() > cap)) return false;
            body.append(bytes);
            return true;
        };
        const HopOutcome outcome = perform(hop);
        if (tooLarge) {
            response.transportError = HttpClient::failure(
                HttpClient::tooLargeCode,
                HttpClient::tr("The reply was too large: more than %1.")
                    .arg(QLocale::c().formattedDataSize(cap, 0, QLocale::DataSizeTraditionalFormat)));
            return response;
        }
        switch (outcome.ending) {
        case Ending::cancelled: return response;   // nobody hears it
        case Ending::deadline:
            // Whether the head came says what was too slow: the answer, or the rest of it.
            response.transportError = HttpClient::failure(
                HttpClient::timedOutCode,
                (outcome.gotHead ? HttpClient::tr("The server did not finish answering within %1 seconds.")
                                 : HttpClient::tr("The server did not answer within %1 seconds."))
                    .arg(request.deadlineMs / 1000.0));
            return response;
        case Ending::idle: response.transportError = idleFailure(request.timeoutMs); return response;
        case Ending::failed:
            // A body cut short is no answer; an error status says its own failure, with its body.
            if (!outcome.gotHead || outcome.head.status < 400) {
                response.transportError = transportFailure(outcome);
                return response;
            }
            break;
        case Ending::stopped:
        case Ending::complete: break;
        }
        if (outcome.head.isRedirect()) {
            if (redirects >= HttpClient::maxRedirects) {
                response.transportError = tooManyRedirects();
                return response;
            }
            const QUrl next = hop.url.resolved(QUrl::fromEncoded(outcome.head.location));
            // A redirect never takes the headers (a key, say) to another host.
            if (!sameOrigin(next, request.url)) {
                response.transportError = Failure{QStringLiteral("QNetworkReply"), int(QNetworkReply::InsecureRedirectError),
                                                  HttpClient::tr("Insecure redirect")};
                return response;
            }
            // As browsers do: only 307 and 308 repeat the method and its body.
            const int status = outcome.head.status;
            if (status != 307 && status != 308 && hop.method != "HEAD") {
                hop.method = "GET";
                hop.body.clear();
            }
            hop.url = next;
            continue;
        }
        response.status = outcome.head.status;
        response.body = std::move(body);
        return response;
    }
}

// A finished download's temporary file: it goes away unless it took its name.
// Its lock stays held until then, so a sweep of unfinished files passes it by.
struct PendingFile {
    QString path;
    int lock = -1;
    PendingFile() = default;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile() {
        if (!path.isEmpty()) QFile::remove(path);
        if (!unfinished.isEmpty()) AtomicFile::forgetUnfinished(unfinished);   // renamed or removed by now
        if (lock >= 0) ::close(lock);
    }
    QString unfinished;   // the name it had while unfinished
};

struct Fetched {
    DownloadResult result;
    std::shared_ptr<PendingFile> file;   // set when the body is whole
};

// Streams `url` into a hidden temporary file inside `folder`, following
// redirects one by one so that every hop meets the rules.
Fetched fetch(QUrl url, const QString& folder, const DownloadPolicy& policy, QDeadlineTimer deadline,
              const std::atomic<bool>& cancelled) {
    Fetched fetched;
    DownloadResult& result = fetched.result;
    const auto fail = [&](Failure failure) {
        result.failure = std::move(failure);
        return std::move(fetched);
    };
    const auto tooLarge = [&] {
        return fail(HttpClient::failure(HttpClient::tooLargeCode,
                                        HttpClient::tr("The file is larger than the download limit of %1 bytes.")
                                            .arg(policy.maxBytes)));
    };
    // Downloads land in the profile's media folders: the user's private data.
    if (!AtomicFile::makeFolder(folder))
        return fail(HttpClient::failure(HttpClient::cannotWriteFileCode,
                                        HttpClient::tr("The folder “%1” could not be created.").arg(folder)));
    // The body goes to a hidden temporary file beside its destination, so
    // the final move is one rename on one file system. What a killed process
    // left there is removed at the next start (AtomicFile::removeUnfinished).
    QString notCreated;
    const std::unique_ptr<AtomicFile::UnfinishedFile> created = AtomicFile::createUnfinished(folder, &notCreated);
    if (!created) return fail(HttpClient::failure(HttpClient::cannotWriteFileCode, notCreated));
    AtomicFile::UnfinishedFile& file = *created;

    QUrl previous;
    for (int redirects = 0;; ++redirects) {
        const bool downgrade = previous.scheme().toLower() == QLatin1String("https") &&
                               url.scheme().toLower() != QLatin1String("https");
        if (!HttpClient::isWebAddress(url) || downgrade || (policy.allowURL && !policy.allowURL(url)))
            return fail(HttpClient::failure(
                HttpClient::badURLCode, HttpClient::tr("This address cannot be downloaded: only http and https are allowed.")));
        Hop hop;
        hop.url = url;
        hop.headers = policy.headers;
        if (sameOrigin(url, policy.origin)) hop.headers += policy.originHeaders;
        hop.idleMs = policy.idleTimeoutMs;
        hop.deadline = deadline;
        hop.cancelled = &cancelled;
        file.resize(0);
        file.seek(0);
        result.errorBody.clear();
        qint64 received = 0;
        bool over = false;
        bool writeFailed = false;
        hop.onHead = [&](const Head& head) {
            if (head.isRedirect()) return false;   // followed from its head; its body is no file
            return !(over = isSuccess(head.status) && head.contentLength > policy.maxBytes);
        };
        hop.onBody = [&](const Head& head, QByteArrayView bytes) {
            if (!isSuccess(head.status)) {
                result.errorBody.append(bytes.first(std::min(bytes.size(), HttpClient::errorBodyLimit - result.errorBody.size())));
                // An error page has said enough once the start of it is here.
                return result.errorBody.size() < HttpClient::errorBodyLimit;
            }
            received += bytes.size();
            if ((over = received > policy.maxBytes)) return false;
            return !(writeFailed = file.write(bytes.data(), bytes.size()) != bytes.size());
        };
        const HopOutcome outcome = perform(hop);
        previous = url;
        if (outcome.gotHead) result.status = outcome.head.status;
        if (over) return tooLarge();
        if (writeFailed) return fail(HttpClient::failure(HttpClient::cannotWriteFileCode, file.errorString()));
        switch (outcome.ending) {
        case Ending::cancelled: return fail(HttpClient::failure(HttpClient::timedOutCode, {}));   // nobody hears it
        case Ending::deadline:
            return fail(HttpClient::failure(HttpClient::timedOutCode,
                                            HttpClient::tr("The download did not finish within %1 seconds.")
                                                .arg(policy.deadlineMs / 1000.0)));
        case Ending::idle: return fail(idleFailure(policy.idleTimeoutMs));
        default: break;
        }
        if (!outcome.gotHead) return fail(transportFailure(outcome));
        if (outcome.head.isRedirect()) {
            if (redirects >= HttpClient::maxRedirects) return fail(tooManyRedirects());
            url = url.resolved(QUrl::fromEncoded(outcome.head.location));
            continue;
        }
        if (!isSuccess(outcome.head.status))
            return fail(HttpClient::failure(HttpClient::badStatusCode,
                                            HttpClient::tr("The server answered with status %1.").arg(outcome.head.status)));
        if (outcome.ending != Ending::complete) return fail(transportFailure(outcome));
        if (!file.flush()) return fail(HttpClient::failure(HttpClient::cannotWriteFileCode, file.errorString()));
        result.name = HttpClient::fileNameFor(HttpClient::suggestedFileName(outcome.head.contentDisposition), url,
                                              policy.fallbackName);
        fetched.file = std::make_shared<PendingFile>();
        fetched.file->lock = ::fcntl(file.handle(), F_DUPFD_CLOEXEC, 0);
        file.close();
        file.setAutoRemove(false);
        fetched.file->path = file.fileName();
        fetched.file->unfinished = fetched.file->path;
        return fetched;
    }
}

}  // namespace

// One running exchange, as the main thread sees it.
struct HttpClient::Exchange {
    QPointer<QObject> context;
    QMetaObject::Connection contextGone;
    std::atomic<bool> cancelled = false;
};

HttpClient::HttpClient(QObject* parent) : QObject(parent), m_pool(new QThreadPool(this)) {
    // A transfer holds its worker for as long as it runs, minutes for a video.
    m_pool->setMaxThreadCount(64);
}

HttpClient::~HttpClient() {
    for (const auto& exchange : m_exchanges) exchange->cancelled = true;
    m_pool->waitForDone();
}

HttpClient& HttpClient::shared() {
    static QPointer<HttpClient> client;
    if (!client) client = new HttpClient(QCoreApplication::instance());
    return *client;
}

std::shared_ptr<HttpClient::Exchange> HttpClient::begin(QObject* context) {
    auto exchange = std::make_shared<Exchange>();
    exchange->context = context;
    // Nobody waits for the answer once the caller is gone: the transfer stops.
    exchange->contextGone = connect(context, &QObject::destroyed, this, [weak = std::weak_ptr<Exchange>(exchange)] {
        if (const auto running = weak.lock()) running->cancelled = true;
    });
    m_exchanges.insert(exchange);
    return exchange;
}

void HttpClient::run(const std::shared_ptr<Exchange>& exchange, std::function<std::function<void()>()> work) {
    m_pool->start([this, exchange, work = std::move(work)] {
        std::function<void()> deliver = work();
        QMetaObject::invokeMethod(this, [this, exchange, deliver = std::move(deliver)] {
            disconnect(exchange->contextGone);
            m_exchanges.erase(exchange);
            if (exchange->context && !exchange->cancelled) deliver();
        }, Qt::QueuedConnection);
    });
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
    const auto running = begin(context);
    const QDeadlineTimer deadline = deadlineIn(request.deadlineMs);
    run(running, [request, deadline, running, done = std::move(done)]() mutable -> std::function<void()> {
        return [response = exchange(request, deadline, running->cancelled), done = std::move(done)] { done(response); };
    });
}

void HttpClient::download(const QUrl& url, const QString& folder, const DownloadPolicy& policy, QObject* context,
                          std::function<void(DownloadResult)> done) {
    const auto running = begin(context);
    const QDeadlineTimer deadline = deadlineIn(policy.deadlineMs);
    run(running, [url, folder, policy, deadline, running, done = std::move(done)]() mutable -> std::function<void()> {
        Fetched fetched = fetch(url, folder, policy, deadline, running->cancelled);
        // The caller's test of the file may read all of it (a picture is
        // decoded), so it runs here rather than on the main thread.
        const bool accepted = !fetched.result.ok() || !policy.accept || running->cancelled ||
                              policy.accept(fetched.file->path);
        // The final rename runs on the main thread, once it is certain someone
        // still waits for the file.
        return [fetched = std::move(fetched), accepted, folder, policy, done = std::move(done)]() mutable {
            DownloadResult& result = fetched.result;
            const auto fail = [&](Failure failure) {
                result.failure = std::move(failure);
                result.path.clear();
                done(std::move(result));
            };
            if (!result.ok()) return done(std::move(result));
            const QString temporary = fetched.file->path;
            if (!accepted) return fail(failure(notAcceptedCode, tr("The downloaded file is not of the expected kind.")));
            const QString name = policy.savedName.isEmpty() ? uniqueFileName(result.name) : safeFileName(policy.savedName);
            if (name.isEmpty()) return fail(failure(cannotWriteFileCode, tr("The file name is not usable.")));
            const QString destination = QDir(folder).absoluteFilePath(name);
            // rename(2) puts the whole file in place in one step, replacing a file of that name.
            if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(destination).constData()) != 0)
                return fail(failure(cannotWriteFileCode, tr("The downloaded file could not be moved into %1.").arg(folder)));
            fetched.file->path.clear();
            result.path = destination;
            done(std::move(result));
        };
    });
}

}  // namespace nubo
