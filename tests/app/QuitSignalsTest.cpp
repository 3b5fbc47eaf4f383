#include "app/QuitSignals.h"

#include "support/TestTime.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

using namespace nubo;

// Without the handlers either signal would end this test program.
TEST(QuitSignals, TermAndIntBecomeAQuitRequestAndTheDefaultsComeBack) {
    for (const int signal : {SIGTERM, SIGINT}) {
        {
            QuitSignals signals_;
            std::optional<int> received;
            QObject::connect(&signals_, &QuitSignals::received, [&](int number) { received = number; });
            ASSERT_EQ(::raise(signal), 0);
            EXPECT_TRUE(test::waitFor([&] { return received.has_value(); }, 5000)) << signal;
            EXPECT_EQ(received, signal);
            // A second one while quitting takes the default way out.
            struct sigaction now = {};
            ::sigaction(signal, nullptr, &now);
            EXPECT_EQ(now.sa_handler, SIG_DFL);
        }
        struct sigaction after = {};
        ::sigaction(SIGTERM, nullptr, &after);
        EXPECT_EQ(after.sa_handler, SIG_DFL);
    }
}
