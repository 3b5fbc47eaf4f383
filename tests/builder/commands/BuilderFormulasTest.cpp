/*
 * Checks the small formula language of the builder: lines are parsed into a name and an
 * expression, then evaluated from top to bottom against the input values. Each result is stored
 * for the lines after it and added to a summary with two decimals. A line that cannot be evaluated
 * is dropped without stopping the rest.
 */
#include "builder/commands/BuilderFormulas.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

using namespace nubo;

using Values = QMap<QString, QString>;

// The first equals sign splits the line, and the percent shorthand applies only when there is
// none. So "Tax = 18% GST" is named Tax and keeps "18% GST" as its expression. A shorthand name
// may not begin with a digit.
TEST(BuilderFormulasTest, ParsesAssignmentsAndPercentShorthand) {
    const struct {
        QString line;
        std::optional<std::pair<QString, QString>> parsed;
    } cases[] = {
        {" Total = Amount * 1.18 ", std::pair<QString, QString>{"Total", "Amount * 1.18"}},
        {"18% GST", std::pair<QString, QString>{"GST", "18%"}},
        {"Tax = 18% GST", std::pair<QString, QString>{"Tax", "18% GST"}},
        {"a = b = c", std::pair<QString, QString>{"a", "b = c"}},
        {"₹ = 5", std::pair<QString, QString>{"₹", "5"}},
        {"= 5", std::nullopt},
        {"Total =", std::nullopt},
        {"18% 2GST", std::nullopt},
        {"just words", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseBuilderCalculation(c.line), c.parsed) << c.line.toStdString();
}

TEST(BuilderFormulasTest, NamesAreTokenKeysOfParsingLines) {
    // "₹ = 3" parses, but its key is empty once everything except letters and digits is removed,
    // so it adds no name. Repeated names are kept: "18% GST" and "GST = 1" both give "gst".
    EXPECT_EQ(builderCalculationNames("Grand Total = 5\n18% GST\r\nnothing here\n₹ = 3\nGST = 1"),
              (QStringList{"grandtotal", "gst", "gst"}));
    EXPECT_EQ(builderTokenKey("Grand_Total 2!"), "grandtotal2");
}

TEST(BuilderFormulasTest, LinesSeeInputsAndEarlierLines) {
    const auto result = resolveBuilderCalculations(
        "Subtotal = Amount * Qty\nGST = Subtotal * 18%\nTotal = Subtotal + GST", {{"Amount", "100"}, {"Qty", "2"}});
    EXPECT_EQ(result.summary, QString::fromUtf8("Subtotal: 200.00   ·   GST: 36.00   ·   Total: 236.00"));
    EXPECT_EQ(result.values.value("Subtotal"), "200.00");
    // Results are stored under the name as written and under its token key, so either form finds
    // them. Here 100 * 2 = 200, 18% of that is 36, and the sum is 236.
    EXPECT_EQ(result.values.value("subtotal"), "200.00");
    EXPECT_EQ(result.values.value("gst"), "36.00");
    EXPECT_EQ(result.values.value("total"), "236.00");
    EXPECT_EQ(result.values.value("Amount"), "100");
}

TEST(BuilderFormulasTest, ResolvesEdgeCases) {
    const struct {
        const char* what;
        QString formulas;
        Values inputs;
        QString summary;
    } cases[] = {
        {"percent shorthand", "18% GST", {}, "GST: 0.18"},
        {"percent shorthand after a name", "Tax = 18% GST", {}, "Tax: 0.18"},
        {"missing, empty and later names", "A = Missing + 1\nB = Empty * 2\nC = D + 1\nD = 4\nE = D", {{"Empty", ""}},
         "D: 4.00   ·   E: 4.00"},
        {"longer names first", "X = Rate Total * 2", {{"Rate", "1"}, {"Rate Total", "10"}}, "X: 20.00"},
        {"case-insensitive whole words", "X = amount + 1\nY = Amounts + 1", {{"Amount", "5"}}, "X: 6.00"},
        {"currency and separators", "X = Price * 2", {{"Price", "₹1,250.50"}}, "X: 2501.00"},
        {"a blank before a percent sign", "X = Rate", {{"Rate", "15 %"}}, "X: 15.00"},
        {"letters only are no number", "X = Name + 1", {{"Name", "abc"}}, ""},
        {"two numbers are no number", "X = Range + 1", {{"Range", "5-3"}}, ""},
        {"two equals signs", "a = b = c", {{"b", "1"}, {"c", "1"}}, ""},
        {"division by zero", "X = 1 / 0\nY = 2", {}, "Y: 2.00"},
        {"a formula replaces an input", "Amount = Amount * 2\nX = Amount", {{"Amount", "3"}}, "Amount: 6.00   ·   X: 6.00"},
        {"functions in any case", "X = SUM(1, 2, 3) + round(2.5) + MAX(1, 4)", {}, "X: 13.00"},
        {"names holding pattern characters", "X = a+b * 2", {{"a+b", "3"}}, "X: 6.00"},
        {"negative results", "X = 0 - 1.005", {}, "X: -1.00"},
        {"empty text", "", {{"Amount", "1"}}, ""},
    };
    // Some traces: C fails because D is defined only on the next line, while E comes after D and
    // works. Replacing "Rate" before "Rate Total" would leave "1 Total * 2". An input of "15 %"
    // counts as 15, unlike a percentage in a formula. SUM gives 6, round(2.5) gives 3 and MAX
    // gives 4, hence 13. The result -1.005 prints as -1.00 because its binary value lies just
    // short of the half.
    for (const auto& c : cases) {
        EXPECT_EQ(resolveBuilderCalculations(c.formulas, c.inputs).summary, c.summary) << c.what;
    }
    // With no formulas the inputs come back as they were, without extra token keys.
    EXPECT_EQ(resolveBuilderCalculations("", {{"Amount", "1"}}).values, (Values{{"Amount", "1"}}));
}

TEST(BuilderFormulasTest, NumbersIgnoreTheProcessLocale) {
    // Copied into a string because a later setlocale call may overwrite the buffer behind the
    // returned pointer.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    // German writes a decimal comma, so locale-dependent reading or printing would spoil 1.5 *
    // 1000.5 = 1500.75. The C locale and Qt's default are separate settings, so both are switched.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto result = resolveBuilderCalculations("Total = Amount * 1000.5", {{"Amount", "1.5"}});
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(result.summary, "Total: 1500.75");
    EXPECT_EQ(formattedBuilderNumber(1234567.5), "1234567.50");
}

// A parser that recursed once per bracket without a limit could exhaust the stack at 100000
// levels. The line has to fail like any other bad formula, so that Y is still evaluated.
TEST(BuilderFormulasTest, DeepNestingFailsInsteadOfOverflowing) {
    const QString deep = "X = " + QString(100000, u'(') + "1" + QString(100000, u')') + "\nY = 1";
    EXPECT_EQ(resolveBuilderCalculations(deep, {}).summary, "Y: 1.00");
}
