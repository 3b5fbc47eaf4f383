#include "FakeProviderServer.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

namespace nubo::test {

namespace {

QByteArray reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

class ServerEnvironment : public ::testing::Environment {
public:
    void SetUp() override { providerServer(); }
};

[[maybe_unused]] const auto* registered = ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

}  // namespace

FakeProviderServer::FakeProviderServer() {
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) serve(socket);
    });
}

QString FakeProviderServer::baseURL() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void FakeProviderServer::reset() {
    handler = nullptr;
    requests.clear();
}

void FakeProviderServer::serve(QTcpSocket* socket) {
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        *buffer += socket->readAll();
        for (;;) {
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
            if (buffer->size() < headerEnd + 4 + length) return;
            request.body = buffer->mid(headerEnd + 4, length);
            buffer->remove(0, headerEnd + 4 + length);

            requests.append(request);
            const FakeResponse response = handler ? handler(request) : FakeResponse::json("{}");
            QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) +
                             "\r\nContent-Type: " + response.contentType +
                             "\r\nContent-Length: " + QByteArray::number(response.body.size()) +
                             "\r\nConnection: close\r\n";
            for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
            out += "\r\n" + response.body;
            socket->write(out);
            socket->disconnectFromHost();
            return;
        }
    });
}

FakeProviderServer& providerServer() {
    static FakeProviderServer* server = [] {
        auto* s = new FakeProviderServer;
        const QByteArray base = s->baseURL().toUtf8();
        qputenv("NUBO_OPENAI_BASE_URL", base);
        qputenv("NUBO_ANTHROPIC_BASE_URL", base);
        qputenv("NUBO_GEMINI_BASE_URL", base);
        return s;
    }();
    return *server;
}

}  // namespace nubo::test
