/*
 * Runs text through the two rules for template placeholders: one rewrites a text so that it keeps
 * just the tokens an app knows, the other lists the tokens it does not know. Both take the same
 * scope of variables, slots and formula rules, and both compare names in a reduced form without
 * case, blanks or signs.
 */
#include "builder/output/TemplateTokenRules.h"

#include <gtest/gtest.h>

using namespace nubo;

namespace {

// "Date" and "date" reduce to one token, and "GST %" reduces to "gst".
const TemplateTokenScope scope{.variables = {"Client Name", "Date", "date", "GST %"},
                               .slotOrder = {"Action: invoice", "Collection: Clients", "Variable: Client Name"},
                               .formulaRules = "Total = 10 * 2"};

}  // namespace

TEST(TemplateTokenRules, RestrictsTokensAndBracketsToTheAppsNames) {
    const struct {
        // An unknown token turns into title-cased words, so {{due_date}} reads "Due Date". A
        // bracket turns into a token only for a variable; [Total] goes, although {{total}} stays
        // through the formula rules.
        const char* text;
        const char* restricted;
    } cases[] = {
        {"Dear {{Client Name}}, due {{due_date}}.", "Dear {{Client Name}}, due Due Date."},
        {"{{worldclock:Europe/London}} {{WorldClock:Asia/Tokyo}}", "{{worldclock:Europe/London}} {{WorldClock:Asia/Tokyo}}"},
        {"[Client Name] on [Date]", "{{clientname}} on {{date}}"},
        {"[Timestamp][Details][Signature][ ][Total]", ""},
        {"{{collection1}} {{collection2}}", "{{collection1}} Collection2"},
        {"{{ total }} {{gst}} {{DETAILS}} {{--}}!", "{{ total }} {{gst}} {{DETAILS}} !"},
        {"{{mIXed-CASE words}}", "Mixed Case Words"},
        {"no tokens [here", "no tokens [here"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(restrictTemplateTokens(QString::fromUtf8(c.text), scope), QString::fromUtf8(c.restricted)) << c.text;
}

TEST(TemplateTokenRules, ReportsEveryTokenOutsideTheAllowedSet) {
    const struct {
        const char* text;
        // Tokens come back as written, with their blanks, and once for each time they occur.
        QStringList invalid;
    } cases[] = {
        {"{{Client Name}} {{date}} {{Date}} {{worldclock:Asia/Kolkata}} {{clipboard}}", {}},
        {"{{collection2}} and {{collection2}} then {{ Due_Date }}", {"collection2", "collection2", " Due_Date "}},
        {"[Total] {{total}} {{grandtotal}}", {"grandtotal"}},
        {"plain text", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(invalidTemplateTokens(QString::fromUtf8(c.text), scope), c.invalid) << c.text;

    // Two collection slots allow collection2.
    TemplateTokenScope two = scope;
    two.slotOrder << "Collection: Quotes";
    EXPECT_TRUE(invalidTemplateTokens("{{collection2}}", two).isEmpty());
    EXPECT_EQ(builtInTemplateTokens().size(), 12);
}
