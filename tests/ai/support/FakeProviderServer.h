#pragma once

#include "core/Result.h"
#include "support/FakeHttpServer.h"
#include "support/TestTime.h"

#include <QTest>

#include <functional>
#include <optional>

namespace nubo::test {

// The AI providers' stand-in is the shared local HTTP server.
using FakeProviderServer = FakeHttpServer;

// The one server of the test program. The provider base addresses point at it
// (set before any client reads them), so every test shares it.
FakeProviderServer& providerServer();

// Runs an asynchronous client call and waits for its result on the main thread.
template <typename T>
Result<T> await(const std::function<void(QObject*, std::function<void(Result<T>)>)>& start, int timeoutMs = 15000) {
    QObject context;
    std::optional<Result<T>> out;
    start(&context, [&out](Result<T> result) { out.emplace(std::move(result)); });
    (void)nubo::test::waitFor([&] { return out.has_value(); }, timeoutMs);
    if (!out) return Failure{QStringLiteral("test"), -99, QStringLiteral("timed out")};
    return std::move(*out);
}

}  // namespace nubo::test
