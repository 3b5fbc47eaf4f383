#include "platform/x11/SyntheticKeyLedger.h"

#include <gtest/gtest.h>

using namespace nubo;
using namespace std::chrono_literals;

namespace {
const SyntheticKeyLedger::Clock::time_point t0{};
}

TEST(SyntheticKeyLedger, EachNoteHidesExactlyOnePressOfItsKeyAfterItWasSent) {
    SyntheticKeyLedger ledger;
    ledger.expect(22, t0);
    ledger.expect(22, t0);
    EXPECT_FALSE(ledger.consume(23, t0 + 1ms));   // another key
    EXPECT_TRUE(ledger.consume(22, t0 + 1ms));
    EXPECT_TRUE(ledger.consume(22, t0 + 2ms));
    EXPECT_FALSE(ledger.consume(22, t0 + 3ms));   // the user's own BackSpace
    EXPECT_EQ(ledger.pending(22), 0);
}

TEST(SyntheticKeyLedger, UsersPressesAreNeverTakenForOurs) {
    SyntheticKeyLedger ledger;
    // Seen before we sent anything, though handled after our note.
    ledger.expect(36, t0 + 10ms);
    EXPECT_FALSE(ledger.consume(36, t0 + 5ms));
    EXPECT_TRUE(ledger.consume(36, t0 + 11ms));

    // A note that nothing matched (the observer was off) expires.
    ledger.expect(36, t0);
    EXPECT_FALSE(ledger.consume(36, t0 + SyntheticKeyLedger::lifetime + 1ms));
    EXPECT_EQ(ledger.pending(36), 0);

    // Keycodes outside the X range are ignored, not stored.
    ledger.expect(4096, t0);
    EXPECT_FALSE(ledger.consume(4096, t0));
}
