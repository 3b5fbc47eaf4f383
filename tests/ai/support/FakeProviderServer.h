#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTest>

#include <functional>
#include <optional>

namespace nubo::test {

struct RecordedRequest {
    QByteArray method;
    QByteArray target;                    // path and query, as sent
    QHash<QByteArray, QByteArray> headers;   // names lower-cased
    QByteArray body;

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    bool hasHeader(const QByteArray& name) const { return headers.contains(name.toLower()); }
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
    QList<std::pair<QByteArray, QByteArray>> headers;

    static FakeResponse json(const QByteArray& body, int status = 200) { return {status, body}; }
};

// A tiny HTTP/1.1 server on 127.0.0.1 standing in for the AI providers: it
// records every request and answers through `handler` (200 "{}" without one).
class FakeProviderServer : public QObject {
    Q_OBJECT
public:
    FakeProviderServer();

    QString baseURL() const;
    void reset();

    std::function<FakeResponse(const RecordedRequest&)> handler;
    QList<RecordedRequest> requests;

private:
    void serve(QTcpSocket* socket);
    QTcpServer m_server;
};

// The one server of the test program. The provider base addresses point at it
// (set before any client reads them), so every test shares it.
FakeProviderServer& providerServer();

// Runs an asynchronous client call and waits for its result on the main thread.
template <typename T>
Result<T> await(const std::function<void(QObject*, std::function<void(Result<T>)>)>& start, int timeoutMs = 15000) {
    QObject context;
    std::optional<Result<T>> out;
    start(&context, [&out](Result<T> result) { out.emplace(std::move(result)); });
    (void)QTest::qWaitFor([&] { return out.has_value(); }, timeoutMs);
    if (!out) return Failure{QStringLiteral("test"), -99, QStringLiteral("timed out")};
    return std::move(*out);
}

}  // namespace nubo::test
