/*
 * Turns typed arithmetic into a double, or into nothing when part of the text does not fit. The
 * text is split into user-perceived characters, and a recursive descent reads them left to right
 * through the shared `index`: sums, then products, signs, powers, and last numbers, names and
 * brackets, whose contents start again at sums. Each level that succeeds leaves `index` just past
 * what it took; a failure is passed straight up without rewinding, ending the evaluation. Inner
 * levels may hand up infinity or NaN, since evaluate() makes the final checks for leftover text
 * and a finite value.
 */
#include "core/MathExpression.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <numbers>
#include <vector>

namespace nubo {

namespace {

// Trims, then drops one leading trigger character ("\" or "/").
QString prepared(const QString& text) {
    QString s = text.trimmed();
    // Trimming comes first so that spaces before the trigger do not hide it. A second trigger
    // stays: "//2" becomes "/2", which does not parse.
    if (s.startsWith(u'\\') || s.startsWith(u'/')) s.remove(0, 1);
    return s;
}

// Gives 0 for an empty string, which is neither space, number nor letter. An unpaired surrogate
// comes back as it is and fits none of those classes either.
char32_t firstCodePoint(const QString& s) {
    if (s.isEmpty()) return 0;
    if (s.size() > 1 && s.at(0).isHighSurrogate() && s.at(1).isLowSurrogate())
        return QChar::surrogateToUcs4(s.at(0), s.at(1));
    return s.at(0).unicode();
}

// A character is classified by its first code point, as the user sees one
// character even when combining marks follow.
bool isSpaceChar(const QString& c) { return QChar::isSpace(firstCodePoint(c)); }
bool isNumberChar(const QString& c) { return QChar::isNumber(firstCodePoint(c)); }
bool isLetterChar(const QString& c) { return QChar::isLetter(firstCodePoint(c)); }

// A "+" with a combining mark after it becomes one entry of two code units, so peekIs() does not
// take it for an operator.
QStringList graphemes(const QString& s) {
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (end > start) out.append(s.mid(start, end - start));
        start = end;
    }
    return out;
}

// The C locale, so numbers read and print with "." whatever LC_NUMERIC the process runs with.
locale_t cLocale() {
    // Made once and kept for the life of the process, as both the parsing and the printing borrow
    // it.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

// A decimal literal; digits other than ASCII ones do not convert.
std::optional<double> parseDecimal(const QString& text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= '0' && u <= '9') || u == '.' || u == 'e' || u == 'E' || u == '+' || u == '-';
        if (!allowed) return std::nullopt;   // other numeric characters do not convert
    }
    const QByteArray bytes = text.toLatin1();
    // strtod_l would convert nothing here and leave `end` at the start, which is also the end of
    // an empty text, so the check below would accept it as 0.
    if (bytes.isEmpty()) return std::nullopt;
    char* end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, cLocale());
    // The whole text has to convert: a lone "." stops at its start and fails. A literal too large,
    // such as 1e999, does convert, to infinity.
    if (end != bytes.constData() + bytes.size()) return std::nullopt;
    return value;
}

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
double roundHalfAway(double x) { return std::round(x); }

}  // namespace

MathExpression::MathExpression(const QString& text) : chars(graphemes(prepared(text))), index(0) {}

bool MathExpression::peekIs(char c) const {
    // The end test has to come first, because peek() indexes `chars` without checking.
    return !atEnd() && peek().size() == 1 && peek().at(0) == QLatin1Char(c);
}

void MathExpression::skipSpaces() {
    while (!atEnd() && isSpaceChar(peek())) ++index;
}

std::optional<double> MathExpression::evaluate(const QString& text) {
    MathExpression parser(text);
    const auto value = parser.expression();
    if (!value) return std::nullopt;
    parser.skipSpaces();
    // expression() stops at the first thing it cannot use and still succeeds: "2 3" yields 2 with
    // the "3" unread, and is refused here.
    if (!parser.atEnd()) return std::nullopt;
    // Catches what the operations let through, such as 10^400 (infinity) or (-8)^0.5 (NaN).
    if (!std::isfinite(*value)) return std::nullopt;
    return value;
}

// Accepts a known function name with its bracket, or a number-like start with an operator
// anywhere. A leading sign counts as that operator, so "-5" passes and "5" does not. Passing
// promises no value: "2+" passes here and fails in evaluate().
bool MathExpression::looksLikeExpression(const QString& text) {
    const QString s = prepared(text);
    if (s.isEmpty()) return false;
    static const std::array<const char*, 24> prefixes = {
        "sqrt(", "abs(", "sin(", "cos(", "tan(", "asin(", "acos(", "atan(",
        "log(", "log10(", "ln(", "exp(", "floor(", "ceil(", "round(", "min(",
        "max(", "sum(", "avg(", "average(", "mean(", "median(", "pow(", "root("};
    const QString lower = s.toLower();
    for (const char* prefix : prefixes)
        if (lower.startsWith(QLatin1String(prefix))) return true;
    const char16_t f = s.at(0).unicode();
    if (!(QChar::isNumber(firstCodePoint(s)) || f == '.' || f == '(' || f == '+' || f == '-')) return false;
    for (QChar c : s)
        if (QStringLiteral("+-*/%^()").contains(c)) return true;
    return false;
}

QString MathExpression::formatted(double value) {
    // printf itself, switched to the C locale for this thread only; Qt's own
    // formatting would drop the sign of a negative zero.
    char buffer[64];
    const locale_t previous = uselocale(cLocale());
    // Twelve significant digits hide binary rounding noise, so 0.1+0.2 prints as 0.3. The longest
    // finite result is 19 characters, well within the buffer.
    std::snprintf(buffer, sizeof buffer, "%.12g", value);
    uselocale(previous);
    return QString::fromLatin1(buffer);
}

// Folds from the left as it reads, so 8-3-2 is 5 and then 3. Each operand is a whole term(), which
// makes products bind tighter.
std::optional<double> MathExpression::expression() {
    auto value = term();
    if (!value) return std::nullopt;
    for (;;) {
        skipSpaces();
        if (peekIs('+') || peekIs('-')) {
            const bool plus = peekIs('+');
            ++index;
            const auto right = term();
            if (!right) return std::nullopt;
            *value = plus ? *value + *right : *value - *right;
        } else {
            return value;
        }
    }
}

std::optional<double> MathExpression::term() {
    auto value = unary();
    if (!value) return std::nullopt;
    for (;;) {
        skipSpaces();
        if (peekIs('*')) {
            ++index;
            const auto right = unary();
            if (!right) return std::nullopt;
            *value *= *right;
        } else if (peekIs('/')) {
            ++index;
            const auto right = unary();
            // Refused at once rather than left to the finite check in evaluate(): 1/(1/0) would
            // pass through infinity and end as a plausible 0.
            if (!right || *right == 0) return std::nullopt;
            *value /= *right;
        } else if (peekIs('%')) {
            ++index;
            skipSpaces();
            // Decides between remainder and percent sign by what comes next. "10%3" is the
            // remainder 1. A sign does not count as an operand, so "50%-3" is 0.5 and then minus
            // 3, giving -2.5.
            const bool operandFollows =
                !atEnd() && (isNumberChar(peek()) || peekIs('.') || peekIs('(') || isLetterChar(peek()));
            if (!operandFollows) {
                *value /= 100;   // a percent sign: 200*10% is 20
                continue;
            }
            const auto right = unary();
            if (!right || *right == 0) return std::nullopt;
            *value = std::fmod(*value, *right);
        } else {
            return value;
        }
    }
}

std::optional<double> MathExpression::unary() {
    // Every nested construct passes through here, so this one counter bounds the recursion.
    if (m_depth >= maxDepth) return std::nullopt;
    // Every path from here has to reach the decrement below, so a branch sets `value` instead of
    // returning; otherwise depth would leak and a long flat sum could hit the limit.
    ++m_depth;
    std::optional<double> value;
    skipSpaces();
    if (peekIs('+')) {
        ++index;
        value = unary();
    } else if (peekIs('-')) {
        ++index;
        value = unary();
        if (value) *value = -*value;
    } else {
        // Signs are applied after the power is read, so -2^2 is -(2^2), which is -4.
        value = power();
    }
    --m_depth;
    return value;
}

std::optional<double> MathExpression::power() {
    const auto base = primary();
    if (!base) return std::nullopt;
    skipSpaces();
    if (!peekIs('^')) return base;
    ++index;
    // Reading the exponent through unary() allows a sign, as in 2^-1 = 0.5, and groups to the
    // right: 2^3^2 is 2^9 = 512.
    const auto exponent = unary();
    if (!exponent) return std::nullopt;
    return std::pow(*base, *exponent);
}

std::optional<double> MathExpression::primary() {
    skipSpaces();
    if (atEnd()) return std::nullopt;
    if (peekIs('(')) {
        ++index;
        const auto value = expression();
        if (!value) return std::nullopt;
        skipSpaces();
        if (!peekIs(')')) return std::nullopt;
        ++index;
        return value;
    }
    if (isNumberChar(peek()) || peekIs('.')) return number();
    if (isLetterChar(peek()) || peekIs('_')) {
        QString name;
        // Digits are taken after the first character so that "log10" stays one name.
        while (!atEnd() && (isLetterChar(peek()) || isNumberChar(peek()) || peekIs('_'))) {
            name += peek();
            ++index;
        }
        name = name.toLower();
        // The constants return before call() is tried, so a bracket after one is left unread.
        // There is no implied multiplication: "2pi" reads 2 and then fails as leftover text.
        if (name == QLatin1String("pi")) return std::numbers::pi;
        if (name == QLatin1String("e")) return std::numbers::e;
        return call(name);
    }
    return std::nullopt;
}

// Gathers the text of a literal and leaves its conversion to parseDecimal(). A second point ends
// it, so "1.2.3" reads 1.2 and leaves ".3". Number characters outside ASCII are gathered too, and
// then make the conversion fail.
std::optional<double> MathExpression::number() {
    QString text;
    bool seenPoint = false;
    while (!atEnd()) {
        if (isNumberChar(peek())) {
            text += peek();
        } else if (peekIs('.') && !seenPoint) {
            seenPoint = true;
            text += peek();
        } else {
            break;
        }
        ++index;
    }
    if (peekIs('e') || peekIs('E')) {
        // The exponent is collected apart from `text` until a digit is seen, so "2e+" can step
        // back to the "e" with `text` still "2".
        const int mark = index;
        QString exponent = peek();
        ++index;
        if (peekIs('+') || peekIs('-')) {
            exponent += peek();
            ++index;
        }
        bool digits = false;
        while (!atEnd() && isNumberChar(peek())) {
            exponent += peek();
            ++index;
            digits = true;
        }
        if (digits)
            text += exponent;
        else
            index = mark;   // "2e" is the number 2 followed by a stray "e"
    }
    return parseDecimal(text);
}

// Reads and evaluates the arguments before looking at the name, so `index` is past the closing
// bracket whichever function is chosen. Empty brackets parse, and the argument counts below refuse
// them. After a comma another argument is required, so "sum(1,)" fails.
std::optional<double> MathExpression::call(const QString& name) {
    skipSpaces();
    if (!peekIs('(')) return std::nullopt;
    ++index;
    std::vector<double> args;
    skipSpaces();
    if (peekIs(')')) {
        ++index;
    } else {
        for (;;) {
            const auto arg = expression();
            if (!arg) return std::nullopt;
            args.push_back(*arg);
            skipSpaces();
            if (peekIs(')')) {
                ++index;
                break;
            }
            if (!peekIs(',')) return std::nullopt;
            ++index;
        }
    }

    const auto n = args.size();
    const auto one = [&](auto f) -> std::optional<double> {
        if (n != 1) return std::nullopt;
        return f(args[0]);
    };
    const auto total = [&] {
        double t = 0;
        for (double a : args) t += a;
        return t;
    };

    if (name == QLatin1String("sqrt"))
        return one([](double x) -> std::optional<double> { if (x < 0) return std::nullopt; return std::sqrt(x); });
    if (name == QLatin1String("root")) {
        if (n != 2 || args[1] == 0) return std::nullopt;
        // root(27, 3) is 27 to the power 1/3. A negative first argument with a fractional power
        // gives NaN, which evaluate() refuses.
        return std::pow(args[0], 1.0 / args[1]);
    }
    if (name == QLatin1String("abs")) return one([](double x) { return std::fabs(x); });
    if (name == QLatin1String("sin")) return one([](double x) { return std::sin(x); });
    if (name == QLatin1String("cos")) return one([](double x) { return std::cos(x); });
    if (name == QLatin1String("tan")) return one([](double x) { return std::tan(x); });
    // Outside -1 to 1 this and acos give NaN, left for evaluate() to refuse.
    if (name == QLatin1String("asin")) return one([](double x) { return std::asin(x); });
    if (name == QLatin1String("acos")) return one([](double x) { return std::acos(x); });
    if (name == QLatin1String("atan")) return one([](double x) { return std::atan(x); });
    if (name == QLatin1String("ln"))
        return one([](double x) -> std::optional<double> { if (!(x > 0)) return std::nullopt; return std::log(x); });
    if (name == QLatin1String("log") || name == QLatin1String("log10"))
        return one([](double x) -> std::optional<double> { if (!(x > 0)) return std::nullopt; return std::log10(x); });
    if (name == QLatin1String("exp")) return one([](double x) { return std::exp(x); });
    if (name == QLatin1String("floor")) return one([](double x) { return std::floor(x); });
    if (name == QLatin1String("ceil")) return one([](double x) { return std::ceil(x); });
    if (name == QLatin1String("round")) {
        if (n == 1) return roundHalfAway(args[0]);
        if (n != 2 || std::fabs(args[1]) > 12) return std::nullopt;
        // A negative second argument rounds left of the point: round(1234, -2) scales by 0.01 to
        // 12.34, rounds to 12 and scales back to 1200.
        const double scale = std::pow(10.0, args[1]);
        return roundHalfAway(args[0] * scale) / scale;
    }
    if (name == QLatin1String("pow")) {
        if (n != 2) return std::nullopt;
        return std::pow(args[0], args[1]);
    }
    if (name == QLatin1String("min") || name == QLatin1String("max")) {
        if (n < 2) return std::nullopt;
        return name == QLatin1String("min") ? *std::min_element(args.begin(), args.end())
                                            : *std::max_element(args.begin(), args.end());
    }
    // The functions below need at least one value: an average would divide by zero, and the median
    // would index before the start of `args`.
    if (n < 1) return std::nullopt;
    if (name == QLatin1String("sum")) return total();
    if (name == QLatin1String("avg") || name == QLatin1String("average") || name == QLatin1String("mean"))
        return total() / double(n);
    if (name == QLatin1String("median")) {
        // Sorting with a NaN breaks the ordering sort relies on; the result is not finite anyway.
        if (std::any_of(args.begin(), args.end(), [](double a) { return std::isnan(a); }))
            return std::nullopt;
        std::sort(args.begin(), args.end());
        // With an even count the two middle values are averaged: 1, 2, 3, 10 gives (2 + 3) / 2 =
        // 2.5.
        return n % 2 == 1 ? args[n / 2] : (args[n / 2 - 1] + args[n / 2]) / 2;
    }
    // An unknown name ends here once its arguments have parsed.
    return std::nullopt;
}

}  // namespace nubo
