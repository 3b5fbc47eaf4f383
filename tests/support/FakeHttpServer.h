/*
 * Listens on a loopback port and plays the web service for a client under test. Bytes of a
 * connection gather in a buffer until the head and the announced body are there; then the request
 * is recorded, the handler picks a response, and that is written at once or byte by byte before
 * the connection closes. It all runs on the event loop of the thread that owns the server, so a
 * test has to keep that loop turning while it waits. Set the handler before the client sends, and
 * read the requests afterwards.
 */
#pragma once

// A tiny HTTP/1.1 server on 127.0.0.1 for tests of web clients. Header-only so
// that any test program can use it without linking it into all of them.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

namespace nubo::test {

struct RecordedRequest {
    QByteArray method;
    QByteArray target;                       // path and query, as sent
    QHash<QByteArray, QByteArray> headers;   // names lower-cased
    QByteArray body;

    // Lower-cases the name to match the stored keys. A missing header and an empty one both give
    // an empty value; hasHeader tells them apart.
    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    bool hasHeader(const QByteArray& name) const { return headers.contains(name.toLower()); }
    // A body that is no JSON object, an array included, gives an empty object instead of an error.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

struct FakeResponse {
    FakeResponse() = default;
    FakeResponse(int status, QByteArray body, QByteArray contentType = "application/json",
                 QList<std::pair<QByteArray, QByteArray>> headers = {})
        : status(status), body(std::move(body)), contentType(std::move(contentType)), headers(std::move(headers)) {}

    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    // A list of pairs rather than a hash, so the order is kept and a name such as Set-Cookie can
    // be sent twice.
    QList<std::pair<QByteArray, QByteArray>> headers;
    // Without a Content-Length the body ends where the connection closes.
    bool sendContentLength = true;
    // Above 0: the body goes out one byte per this many milliseconds.
    int trickleMs = 0;
    // With trickleMs: the head goes out that way too.
    bool trickleHead = false;

    static FakeResponse json(const QByteArray& body, int status = 200) { return {status, body}; }
};

// Records every request and answers through `handler` (200 "{}" without one),
// one request per connection.
class FakeHttpServer : public QObject {
public:
    FakeHttpServer() {
        // With no port given the system picks a free one, so test programs running side by side
        // don't collide; baseURL reads it back.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) serve(socket);
        });
    }

    QString baseURL() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    // Keeps listening on the same port, so a baseURL handed out earlier stays valid.
    void reset() {
        handler = nullptr;
        requests.clear();
    }

    // Called after the request was appended to `requests`, so a handler can answer by count: it
    // sees a size of 1 on the first call.
    std::function<FakeResponse(const RecordedRequest&)> handler;
    QList<RecordedRequest> requests;

private:
    static QByteArray reason(int status) {
        switch (status) {
        case 200: return "OK";
        case 302: return "Found";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
        }
    }

    void serve(QTcpSocket* socket) {
        // One request may arrive in several reads, so the buffer has to outlive each call; the
        // connected lambda keeps it alive.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0) return;
            RecordedRequest request;
            const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            request.method = requestLine.value(0);
            request.target = requestLine.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            const qsizetype length = request.headers.value("content-length", "0").toLongLong();
            // The 4 is the blank line that ends the head: a head of 120 bytes with a
            // Content-Length of 10 waits for 134 bytes. Until then nothing is recorded, and the
            // next read parses again from the start.
            if (buffer->size() < headerEnd + 4 + length) return;
            request.body = buffer->mid(headerEnd + 4, length);
            // Takes the request out of the buffer, so later bytes on this connection don't record
            // it a second time.
            buffer->remove(0, headerEnd + 4 + length);

            requests.append(request);
            const FakeResponse response = handler ? handler(request) : FakeResponse::json("{}");
            QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) +
                             "\r\nContent-Type: " + response.contentType + "\r\nConnection: close\r\n";
            if (response.sendContentLength)
                out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
            for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
            out += "\r\n";
            if (response.trickleMs > 0) {
                if (!response.trickleHead) socket->write(out);
                trickle(socket, response.trickleHead ? out + response.body : response.body, response.trickleMs);
                return;
            }
            socket->write(out + response.body);
            // Qt sends what is still queued before it closes, so the response isn't cut short.
            socket->disconnectFromHost();
        });
    }

    static void trickle(QTcpSocket* socket, const QByteArray& body, int intervalMs) {
        // The socket owns the timer, so a client that hangs up early ends the trickle with it.
        auto* timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        connect(timer, &QTimer::timeout, socket, [socket, timer, body, sent] {
            // Closes one tick after the last byte: 3 bytes at 10 ms go out at about 10, 20 and 30
            // ms, and the connection closes at 40. An empty body closes on the first tick.
            if (*sent >= body.size()) {
                timer->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(body.mid((*sent)++, 1));
        });
        timer->start(intervalMs);
    }

    QTcpServer m_server;
};

}  // namespace nubo::test
