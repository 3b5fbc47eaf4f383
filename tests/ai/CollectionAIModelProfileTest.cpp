/*
 * Checks the built-in model profiles, their cost estimates, the pricing text and the JSON form.
 * The tests read the shared rows through curated() and starter() and change only copies. Rows are
 * picked by position, so reordering the list breaks these expectations.
 */
#include "ai/CollectionAIModelProfile.h"

#include <gtest/gtest.h>

namespace nubo {
namespace {

const QString variesLine =
    QStringLiteral("Provider pricing varies. Open the provider billing page for current rates.");

TEST(CollectionAIModelProfile, BuiltInRowsStartWithTheStarterAndCarryTheXAIBase) {
    const auto& rows = CollectionAIModelProfile::curated();
    ASSERT_EQ(rows.size(), 9);
    EXPECT_EQ(rows.front(), CollectionAIModelProfile::starter());
    EXPECT_EQ(CollectionAIModelProfile::starter().id, "openai-default");
    EXPECT_EQ(rows.last().id, "xai-grok");
    EXPECT_EQ(rows.last().baseURL, QStringLiteral("https://api.x.ai/v1"));
    for (const auto& row : rows) EXPECT_EQ(row.model, row.model.toLower()) << row.id.toStdString();
}

TEST(CollectionAIModelProfile, EstimatesCostFromBothRates) {
    const auto& starter = CollectionAIModelProfile::starter();
    EXPECT_DOUBLE_EQ(*starter.estimateUSD(0), 0.0016004);     // zero characters still count one token
    // 4000 characters count as 1000 tokens, so the input costs 1000 * 0.4 / 1e6 = 0.0004. The
    // default output allowance adds the other 0.0016.
    EXPECT_DOUBLE_EQ(*starter.estimateUSD(4000), 0.002);
    // Five characters round up to two tokens, and zero output tokens leave only the input cost.
    EXPECT_DOUBLE_EQ(*starter.estimateUSD(5, 0), 0.4 * 2 / 1e6);

    CollectionAIModelProfile onlyInput = starter;
    // One missing rate is enough to lose both the estimate and the concrete price text.
    onlyInput.outputRateUSD.reset();
    EXPECT_FALSE(onlyInput.estimateUSD(100));
    EXPECT_EQ(onlyInput.pricingHelp(), variesLine);
}

TEST(CollectionAIModelProfile, PricingHelpWritesShortestRatesAndTheNote) {
    const auto& rows = CollectionAIModelProfile::curated();
    EXPECT_EQ(rows[1].pricingHelp(),
              "Approximate API rates: $2.0 per 1M input tokens and $8.0 per 1M output tokens. "
              "Rates can change; see provider pricing.");
    EXPECT_EQ(rows[4].pricingHelp(),
              "Approximate API rates: $0.75 per 1M input tokens and $3.75 per 1M output tokens. "
              "Introductory rate through Dec 31, 2026; provider pricing may change.");
    EXPECT_EQ(rows[2].pricingHelp(), variesLine);
    EXPECT_EQ(formatRate(0.4), "0.4");
    EXPECT_EQ(formatRate(10), "10.0");
    // The sum is not exactly 0.3 as a double, so the shortest text that reads back unchanged needs
    // all these digits.
    EXPECT_EQ(formatRate(0.1 + 0.2), "0.30000000000000004");
}

TEST(CollectionAIModelProfile, JsonLeavesAbsentOptionalsOutAndRoundTrips) {
    const auto& grok = CollectionAIModelProfile::curated().last();
    const QJsonObject json = toJson(grok);
    EXPECT_FALSE(json.contains("pricingNote"));
    EXPECT_TRUE(json.value("inputRateUSD").isDouble());
    EXPECT_EQ(*collectionAIModelProfileFromJson(json), grok);

    QJsonObject missing = json;
    missing.remove("keyAccount");
    EXPECT_FALSE(collectionAIModelProfileFromJson(missing));
    QJsonObject mistyped = json;
    // A number held in a string is refused, whereas an unknown key or a null optional below is
    // accepted.
    mistyped["inputRateUSD"] = "2";
    EXPECT_FALSE(collectionAIModelProfileFromJson(mistyped));
    QJsonObject extra = json;
    extra["unknown"] = 1;
    extra["pricingNote"] = QJsonValue::Null;
    EXPECT_EQ(*collectionAIModelProfileFromJson(extra), grok);
}

}  // namespace
}  // namespace nubo
