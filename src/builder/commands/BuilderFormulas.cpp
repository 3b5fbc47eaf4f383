/*
 * Reads formula text line by line and computes each line's value from the command's inputs. A line
 * is parsed into a name and an expression, known names in the expression are replaced by their
 * numbers, and MathExpression evaluates what results. Each result joins the working values at
 * once, so a line can use the results above it but not those below. A line that does not parse or
 * evaluate is passed over and the rest still run.
 */
#include "builder/commands/BuilderFormulas.h"

#include "core/MathExpression.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace nubo {
namespace {

constexpr auto unicode = QRegularExpression::UseUnicodePropertiesOption;

bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Every line break character ends a line, so CR LF leaves an empty line between.
QStringList formulaLines(const QString& formulas) {
    QStringList lines;
    QString current;
    for (const QChar c : formulas) {
        if (isLineBreak(c)) {
            lines.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    lines.append(current);
    return lines;
}

// The number an input stands for once currency signs, separators and letters are
// stripped ("₹1,250.50" -> 1250.5), or nothing when what is left is no single number.
std::optional<double> inputNumber(const QString& value) {
    std::string cleaned;
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        // The letter e stays because it can be an exponent: 1e3 is read as 1000.
        if ((u >= '0' && u <= '9') || u == 'e' || u == 'E' || u == '+' || u == '.' || u == '-') cleaned += char(u);
    }
    const char* first = cleaned.data();
    const char* last = first + cleaned.size();
    // A sign may lead; from_chars takes "-" but not "+".
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-' && first[1] != '+') ++first;
    double number = 0;
    const auto [end, ec] = std::from_chars(first, last, number, std::chars_format::general);
    // The number must use up the whole text: "2024-05" stops at the sign and gives nothing rather
    // than 2024. A value beyond the range of a double gives nothing too.
    if (ec != std::errc() || end != last || first == last || !std::isfinite(number)) return std::nullopt;
    return number;
}

}  // namespace

QString builderTokenKey(const QString& name) {
    static const QRegularExpression other(QStringLiteral("[^a-z0-9]+"), unicode);
    // A name without any Latin letter or digit gives an empty key, so callers test for that before
    // using it.
    return name.toLower().remove(other);
}

QString formattedBuilderNumber(double value) {
    char buffer[400];   // room for the largest double in fixed notation
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    if (ec != std::errc()) return {};
    return QString::fromLatin1(buffer, end - buffer);
}

std::optional<std::pair<QString, QString>> parseBuilderCalculation(const QString& line) {
    const QString trimmed = line.trimmed();
    // The first "=" decides. A line that has one is not tried as a percent line, even when one of
    // its sides is empty.
    if (const auto equals = trimmed.indexOf(u'='); equals >= 0) {
        const QString name = trimmed.left(equals).trimmed();
        const QString expression = trimmed.mid(equals + 1).trimmed();
        if (name.isEmpty() || expression.isEmpty()) return std::nullopt;
        return std::pair{name, expression};
    }
    // Takes the shortest part ending in "%" that is followed by only letters and spaces: "Amount *
    // 18% GST" gives the expression "Amount * 18%" and the name "GST".
    static const QRegularExpression percent(QStringLiteral("^(.+?%)\\s+([A-Za-z][A-Za-z ]*)$"), unicode);
    const auto match = percent.match(trimmed);
    if (!match.hasMatch()) return std::nullopt;
    const QString expression = match.captured(1).trimmed();
    const QString name = match.captured(2).trimmed();
    if (name.isEmpty() || expression.isEmpty()) return std::nullopt;
    return std::pair{name, expression};
}

QStringList builderCalculationNames(const QString& formulas) {
    QStringList names;
    for (const QString& line : formulaLines(formulas)) {
        if (const auto parsed = parseBuilderCalculation(line)) {
            const QString key = builderTokenKey(parsed->first);
            if (!key.isEmpty()) names.append(key);
        }
    }
    return names;
}

BuilderCalculationResult resolveBuilderCalculations(const QString& formulas, const QMap<QString, QString>& values) {
    static const QRegularExpression trailingName(QStringLiteral("%\\s+[A-Za-z][A-Za-z ]*$"), unicode);
    QMap<QString, QString> working = values;
    QStringList summary;
    for (const QString& line : formulaLines(formulas)) {
        const auto parsed = parseBuilderCalculation(line);
        if (!parsed) continue;
        const QString& name = parsed->first;
        QString expression = parsed->second;
        // In "Tax = Amount * 18% GST" the word after "%" is only a label. It is cut before names
        // are replaced, so an input called GST cannot put a number there. The match begins at the
        // "%", which is therefore added back.
        if (const auto match = trailingName.match(expression); match.hasMatch()) {
            expression = expression.left(match.capturedStart()) + u'%';
        }

        // Longer names first, so "Rate Total" is replaced whole before "Rate".
        QList<QString> names = working.keys();
        std::stable_sort(names.begin(), names.end(),
                         [](const QString& a, const QString& b) { return a.size() > b.size(); });
        for (const QString& input : names) {
            // Earlier results are read back from their two-decimal text: 1.5 * 1.25 is kept as
            // 1.88, so a later line multiplying it by 100 gives 188.00, not 187.50. A value that
            // is no number leaves its name in the expression.
            const auto number = inputNumber(working.value(input));
            if (!number || input.isEmpty()) continue;
            // The word boundaries keep "Rate" from matching inside "Rates", and escaping keeps
            // punctuation in a name from acting as a pattern.
            const QRegularExpression word(QStringLiteral("\\b") + QRegularExpression::escape(input) + QStringLiteral("\\b"),
                                          unicode | QRegularExpression::CaseInsensitiveOption);
            if (!word.isValid()) continue;
            expression.replace(word, MathExpression::formatted(*number));
        }

        const auto result = MathExpression::evaluate(expression);
        if (!result) continue;
        const QString text = formattedBuilderNumber(*result);
        // Stored under the name as written and under its token key, so "Grand Total" is also found
        // as "grandtotal". A result replaces an input of the same name.
        working.insert(name, text);
        if (const QString key = builderTokenKey(name); !key.isEmpty()) working.insert(key, text);
        summary.append(name + QStringLiteral(": ") + text);
    }
    return {working, summary.join(QStringLiteral("   ·   "))};
}

}  // namespace nubo
