/*
 * Checks arithmetic typed as text, from recognising it to evaluating it and printing the result.
 * evaluate() returns an optional double that is empty for text it cannot work out; formatted() and
 * looksLikeExpression() are checked separately, the first from doubles and the second from text.
 * Most tests walk a table and print the failing row's text. No state passes between tests, except
 * that the locale test changes process-wide settings and must put them back.
 */
#include "core/MathExpression.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <clocale>
#include <cmath>
#include <string>

using nubo::MathExpression;

namespace {

struct ValueCase {
    const char* text;
    double value;
};

}  // namespace

// One leading backslash or slash is skipped, so "/2+2" is 4. Powers group from the right, 2^3^2
// being 2^9 = 512, and bind tighter than a leading minus, so -2^2 is -4. Subtraction groups from
// the left: 2024-01-01 is 2024 - 1 - 1 = 2022.
TEST(MathExpression, EvaluatesArithmeticWithPrecedenceAndSigns) {
    const ValueCase cases[] = {
        {"\\2+2", 4}, {"/2+2", 4}, {"  \\2+2 \n", 4}, {"(12+8)*3", 60},
        {"2^3^2", 512}, {"-2^2", -4}, {"2^-1", 0.5}, {"10 % 2^3", 2},
        {"8-3-2", 3}, {"16/4/2", 2}, {"2*-3", -6}, {"--3", 3}, {"+4", 4},
        {".5+5.", 5.5}, {"1e3+1", 1001}, {"1E-2*100", 1}, {"2e+2", 200},
        {"\t3 *\u00A04", 12},   // any Unicode space separates tokens
        {"2024-01-01", 2022},
    };
    for (const auto& c : cases) {
        const auto v = MathExpression::evaluate(QString::fromUtf8(c.text));
        // An empty optional must not be dereferenced, so this has to be an ASSERT; it also ends
        // the test at the first bad row, leaving later rows unchecked.
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_DOUBLE_EQ(*v, c.value) << c.text;
    }
}

// What follows the % decides its meaning. Before a number, a parenthesis or a function it is a
// remainder, so 10%3 is 1; at the end or before a sign it divides by 100, so 5%-2 is 0.05 - 2 =
// -1.95.
TEST(MathExpression, TellsPercentSignFromRemainder) {
    const ValueCase cases[] = {
        {"50%", 0.5}, {"200*10%", 20}, {"10%3", 1}, {"10 % 3", 1}, {"5%-2", -1.95},
        {"50% + 10", 10.5}, {"7.5%2", 1.5}, {"-7%3", -1}, {"10%(4)", 2}, {"10%.5", 0},
        {"10 % sqrt(9)", 1},
    };
    for (const auto& c : cases) {
        const auto v = MathExpression::evaluate(QString::fromUtf8(c.text));
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_DOUBLE_EQ(*v, c.value) << c.text;
    }
}

// An even count takes the mean of the middle two: median(4,1,3,2) sorts to 1,2,3,4 and gives 2.5.
// Halves round away from zero, and negative digits round left of the point, 1234.5 to 1200.
TEST(MathExpression, AppliesFunctionsAndConstantsInAnyCase) {
    const ValueCase cases[] = {
        {"sqrt(81)", 9}, {"SQRT(81)", 9}, {"sqrt (81)", 9}, {"root(27,3)", 3},
        {"median(3,1,2)", 2}, {"median(4,1,3,2)", 2.5}, {"avg(2,4)", 3}, {"Average(1,2,3,6)", 3},
        {"mean(5)", 5}, {"round(3.14159, 2)", 3.14}, {"round(2.5)", 3}, {"round(-2.5)", -3},
        {"round(1234.5,-2)", 1200}, {"min(3,-1,2)", -1}, {"MAX(3, 7 ,2)", 7}, {"sum(1,2,3)", 6},
        {"pow(2,10)", 1024}, {"abs(-4)", 4}, {"floor(-1.5)", -2}, {"ceil(1.2)", 2},
        {"log(1000)", 3}, {"log10(100)", 2}, {"ln(e)", 1}, {"exp(0)", 1}, {"cos(0)", 1},
        {"sin(0)+tan(0)+asin(0)+atan(0)", 0}, {"acos(1)", 0}, {"pi*2", 2 * 3.141592653589793},
        {"PI", 3.141592653589793}, {"2^sqrt(4)^2", 16}, {"sum((1+2)*3, -1)", 8},
    };
    for (const auto& c : cases) {
        const auto v = MathExpression::evaluate(QString::fromUtf8(c.text));
        ASSERT_TRUE(v.has_value()) << c.text;
        // Functions such as root and log may miss the exact double by a few last bits, hence a
        // tolerance here.
        EXPECT_NEAR(*v, c.value, 1e-12) << c.text;
    }
}

// Multiplication is never implied (2pi, 2(3)) and a comma only separates arguments, so 1,000
// fails. 10^400 exceeds the range of a double. asin(2) is NaN, and the long median must fail as a
// whole although its other eighteen arguments are valid.
TEST(MathExpression, FailsOnInvalidOrNonFiniteText) {
    const char* cases[] = {
        "1/0", "1/-0", "1%0", "0/0", "sqrt(-1)", "ln(0)", "log(-5)", "round(1,13)", "min(3)",
        "pow(2)", "sum()", "foo(1)", "sqrt", "pi(2)", "2e", "2e+", "2pi", "2(3)", "1,000", "1.2.3",
        "(1+2", "1+", "", "\\", "/", "   ", "10^400", "asin(2)", "root(-8,3)", "root(8,0)",
        "max(1 2)", "sum(1,)", "e2", ".", "3 4", "1)",
        "\xd9\xa3+1",           // Arabic-Indic three is a number character but does not convert
        "1e\xd9\xa3",
        "median(asin(2),1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18)",
    };
    for (const char* text : cases)
        EXPECT_FALSE(MathExpression::evaluate(QString::fromUtf8(text)).has_value()) << text;
}

TEST(MathExpression, RejectsNestingBeyondTheBoundInsteadOfOverflowing) {
    const int limit = MathExpression::maxDepth;
    // nested(2) gives "((1))".
    const auto nested = [](int depth) {
        return QString(depth, u'(') + u'1' + QString(depth, u')');
    };
    // Comparing the optional with a plain number also fails when it is empty, so no separate
    // has_value() check is needed.
    EXPECT_EQ(MathExpression::evaluate(nested(limit - 2)), 1.0);
    EXPECT_FALSE(MathExpression::evaluate(nested(limit + 1)).has_value());
    // Far beyond the bound, every recursive road fails cleanly.
    const int deep = 200000;
    EXPECT_FALSE(MathExpression::evaluate(nested(deep)).has_value());
    // Signs, chained powers and function calls can each recurse without a single bare parenthesis,
    // so each needs the bound too.
    EXPECT_FALSE(MathExpression::evaluate(QString(deep, u'-') + u'1').has_value());
    EXPECT_FALSE(MathExpression::evaluate(QStringLiteral("2^").repeated(deep) + u'1').has_value());
    EXPECT_FALSE(MathExpression::evaluate(QStringLiteral("abs(").repeated(deep) + u'1').has_value());
    // Long flat sums do not recurse and stay valid.
    EXPECT_EQ(MathExpression::evaluate(QStringLiteral("1+").repeated(deep) + u'1'), deep + 1.0);
}

// Trailing zeros are dropped, so 0.1 + 0.2 prints as 0.3. A thirteenth integer digit forces an
// exponent: 1234567890123 becomes 1.23456789012e+12. Small values switch between 0.0001 and 1e-05.
TEST(MathExpression, FormatsWithTwelveSignificantDigits) {
    struct Case { double value; const char* text; };
    const Case cases[] = {
        {4, "4"}, {1.0 / 3, "0.333333333333"}, {0.1 + 0.2, "0.3"}, {3.141592653589793, "3.14159265359"},
        {123456789012, "123456789012"}, {1234567890123, "1.23456789012e+12"}, {1e15, "1e+15"},
        {0.00001, "1e-05"}, {0.0001, "0.0001"}, {-1.95, "-1.95"}, {-0.0, "-0"}, {1234567.5, "1234567.5"}, {2.5e-300, "2.5e-300"},
    };
    for (const auto& c : cases) EXPECT_EQ(MathExpression::formatted(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(MathExpression, FormattingAndParsingIgnoreTheUsersLocale) {
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const char* previousC = std::setlocale(LC_NUMERIC, nullptr);
    // A later setlocale() call may overwrite the string it returned earlier, so the name is copied
    // before the locale changes.
    const std::string saved = previousC ? previousC : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");   // may be missing; the check still holds then
    // German writes 1234,5. These checks are EXPECTs because an ASSERT would return early and
    // leave the German locale set for later tests.
    EXPECT_EQ(MathExpression::formatted(1234.5), QStringLiteral("1234.5"));
    EXPECT_EQ(MathExpression::evaluate(QStringLiteral("1.5*2")), 3.0);
    std::setlocale(LC_NUMERIC, saved.c_str());
    QLocale::setDefault(previous);
}

// Recognition is looser than evaluation in one direction and stricter in the other: an unfinished
// "(3" counts, while "pi*2" does not although it evaluates. A function name needs its parenthesis,
// so "sqrt 9" is plain text.
TEST(MathExpression, RecognisesTypedCalculations) {
    struct Case { const char* text; bool looks; };
    const Case cases[] = {
        {"2+2", true}, {"-5", true}, {"(3", true}, {"5%", true}, {"sqrt(9)", true},
        {"\\SQRT(9", true}, {"2024-01-01", true}, {"/log10(", true}, {"+", true},
        {"5", false}, {".5", false}, {"pi*2", false}, {"thanks", false}, {"", false},
        {"\\", false}, {"sqrt 9", false}, {"ps1..3", false}, {"a+b", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MathExpression::looksLikeExpression(QString::fromUtf8(c.text)), c.looks) << c.text;
}
