#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

namespace nubo::test {

// Answers every request with 200 and a body that never ends (`start`, then
// "e" after "e", without a length, in chunks of 64 KB, or as one chunk that
// announces all `limit` bytes at once), from a thread of
// its own, so it keeps sending while the main thread is busy. At `limit`
// bytes it sends `end` and closes; it counts as stalled once the receiver has
// taken nothing for half a second. With a `location`, that endless answer is a
// 302 to it, and a request for any other path gets a short 200 "done".
class EndlessServer {
public:
    enum class Framing { untilClose, chunked, oneChunk };

    explicit EndlessServer(qint64 limit, QByteArray start = {}, QByteArray end = {},
                           Framing framing = Framing::untilClose, QByteArray location = {})
        : m_limit(limit), m_start(std::move(start)), m_end(std::move(end)), m_framing(framing),
          m_location(std::move(location)) {
        std::promise<quint16> port;
        auto ready = port.get_future();
        m_thread = std::thread([this, &port] { run(port); });
        m_port = ready.get();
    }
    ~EndlessServer() {
        m_stop = true;
        m_thread.join();
    }
    EndlessServer(const EndlessServer&) = delete;
    EndlessServer& operator=(const EndlessServer&) = delete;

    QString url() const { return QStringLiteral("http://127.0.0.1:%1/endless").arg(m_port); }
    qint64 written() const { return m_written; }
    bool stalled() const { return m_stalled; }

private:
    void run(std::promise<quint16>& port) {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        port.set_value(server.serverPort());
        while (!m_stop) {
            if (!server.waitForNewConnection(50)) continue;
            std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
            QByteArray request;
            while (!m_stop && !request.contains("\r\n\r\n") && socket->waitForReadyRead(50)) request += socket->readAll();
            if (!m_location.isEmpty() && !request.contains(" /endless ")) {   // where the redirect leads
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\ndone");
                while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(50)) {}
                socket->disconnectFromHost();
                continue;
            }
            const bool chunked = m_framing == Framing::chunked;
            const auto framed = [chunked](const QByteArray& bytes) {
                return !chunked || bytes.isEmpty() ? bytes : QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n";
            };
            socket->write(m_location.isEmpty() ? QByteArray("HTTP/1.1 200 OK\r\n")
                                               : "HTTP/1.1 302 Found\r\nLocation: " + m_location + "\r\n");
            socket->write("Content-Type: application/octet-stream\r\nConnection: close\r\n");
            const bool oneChunk = m_framing == Framing::oneChunk;
            socket->write(chunked || oneChunk ? "Transfer-Encoding: chunked\r\n\r\n" : "\r\n");
            const QByteArray chunk = framed(QByteArray(64 * 1024, 'e'));
            if (oneChunk) {   // the size of what the loop below sends in all
                const qint64 pieces = (qMax<qint64>(0, m_limit - m_start.size()) + chunk.size() - 1) / chunk.size();
                socket->write(QByteArray::number(m_start.size() + pieces * chunk.size() + m_end.size(), 16) + "\r\n");
            }
            qint64 queued = socket->write(framed(m_start));
            m_written = 0;
            m_stalled = false;
            QDeadlineTimer idle(500);
            while (!m_stop && socket->state() == QAbstractSocket::ConnectedState && m_written < m_limit) {
                if (socket->bytesToWrite() < chunk.size()) queued += socket->write(chunk);
                const qint64 before = m_written;
                socket->waitForBytesWritten(20);
                m_written = queued - socket->bytesToWrite();
                if (m_written > before) idle.setRemainingTime(500);
                m_stalled = idle.hasExpired();
            }
            if (m_written >= m_limit)
                socket->write(framed(m_end) + (chunked ? "0\r\n\r\n" : oneChunk ? "\r\n0\r\n\r\n" : ""));
            while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(50)) {}
            socket->disconnectFromHost();
        }
    }

    qint64 m_limit;
    QByteArray m_start;
    QByteArray m_end;
    Framing m_framing;
    QByteArray m_location;
    quint16 m_port = 0;
    std::atomic<bool> m_stop = false;
    std::atomic<qint64> m_written = 0;
    std::atomic<bool> m_stalled = false;
    std::thread m_thread;
};

}  // namespace nubo::test
