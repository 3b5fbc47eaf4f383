/*
 * Creates one fake provider server for the whole run and points the three provider base URL
 * variables at it; a global test environment starts it before the first test.
 */
#include "FakeProviderServer.h"

#include <gtest/gtest.h>

namespace nubo::test {

namespace {

class ServerEnvironment : public ::testing::Environment {
public:
    void SetUp() override { providerServer(); }
};

[[maybe_unused]] const auto* registered = ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

}  // namespace

FakeProviderServer& providerServer() {
    // Built on the first call and kept until the process ends.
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
