/*
 * Checks how usage counts are stored per account and how they add up. The tests record through
 * UsageMetrics and read the raw entries back from the fixture's defaults, where "abc" is the
 * account signed in at the start.
 */
#include "trigger/UsageMetrics.h"

#include "trigger/support/WindowFixture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace nubo;

TEST(UsageMetrics, CountersLiveUnderTheAccountsOwnKeys) {
    WindowFixture f;
    UsageMetrics metrics(*f.window);
    EXPECT_EQ(metrics.metricStorageKey(UsageMetrics::backslashInvocations), "wexa.stats.abc.backslashInvocations");

    for (int i = 0; i < 3; ++i) metrics.recordMetric(UsageMetrics::backslashInvocations, 1);
    metrics.recordMetric(UsageMetrics::sharePackages, 5);
    EXPECT_EQ(f.defaults.intValue("wexa.stats.abc.backslashInvocations"), 3);
    EXPECT_EQ(f.defaults.intValue("wexa.stats.abc.sharePackages"), 5);
    EXPECT_EQ(f.window->metricsRevision(), 4);   // one per call, whatever the amount

    // Another account starts from nothing; the first keeps its values.
    f.signIn("other");
    EXPECT_EQ(metrics.value(UsageMetrics::backslashInvocations), 0);
    metrics.recordMetric(UsageMetrics::shortcutsUsed, 1);
    EXPECT_EQ(f.defaults.intValue("wexa.stats.other.shortcutsUsed"), 1);
    // `metrics` was built on the window rather than on an account, so one object follows each
    // sign-in without being made anew.
    f.signIn("abc");
    EXPECT_EQ(metrics.value(UsageMetrics::backslashInvocations), 3);
}

TEST(UsageMetrics, AValueOfAnotherTypeCountsAsAbsentAndTheCountNeverWraps) {
    WindowFixture f;
    UsageMetrics metrics(*f.window);
    // Text sits where a number belongs, so the add starts from zero and stores 1.
    f.defaults.setString("wexa.stats.abc.liveOutputs", "seven");
    metrics.recordMetric(UsageMetrics::liveOutputs, 1);
    EXPECT_EQ(f.defaults.intValue("wexa.stats.abc.liveOutputs"), 1);

    // One below the maximum plus 5 would overflow, so the count stops at the maximum.
    f.defaults.setInt("wexa.stats.abc.liveOutputs", std::numeric_limits<qint64>::max() - 1);
    metrics.recordMetric(UsageMetrics::liveOutputs, 5);
    EXPECT_EQ(f.defaults.intValue("wexa.stats.abc.liveOutputs"), std::numeric_limits<qint64>::max());
}
