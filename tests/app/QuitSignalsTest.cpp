#include "app/QuitSignals.h"

#include "support/TestTime.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

using namespace nubo;

// Without the handlers any of them would end this test program. A second
// signal while quitting hurries the quit rather than ending the process on the
// spot (see QuitSequenceTest), so the handler stays until the end.
TEST(QuitSignals, TermIntAndHangupBecomeAQuitRequestAndTheDefaultsComeBack) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        {
            QuitSignals signals_;
            std::optional<int> received;
            QObject::connect(&signals_, &QuitSignals::received, [&](int number) { received = number; });
            ASSERT_EQ(::raise(signal), 0);
            EXPECT_TRUE(test::waitFor([&] { return received.has_value(); }, 5000)) << signal;
            EXPECT_EQ(received, signal);
            EXPECT_FALSE(QuitSignals::repeated());
            struct sigaction now = {};
            ::sigaction(signal, nullptr, &now);
            EXPECT_NE(now.sa_handler, SIG_DFL);
        }
        struct sigaction after = {};
        ::sigaction(signal, nullptr, &after);
        EXPECT_EQ(after.sa_handler, SIG_DFL);
    }
}
