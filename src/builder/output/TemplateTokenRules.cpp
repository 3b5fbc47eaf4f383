/*
 * Decides which {{token}} fields a template may hold. allowedTemplateTokens() gathers the names
 * from the app's variables, calculations and collection slots plus the built-in ones;
 * restrictTemplateTokens() rewrites a text to fit that list, while invalidTemplateTokens() only
 * reports what does not fit. Both look a token up by its builderTokenKey() form and let world
 * clock tokens through by their prefix, since the part after the colon varies.
 */
#include "builder/output/TemplateTokenRules.h"

#include "builder/commands/BuilderFormulas.h"

#include <QRegularExpression>
#include <QSet>

namespace nubo {

namespace {

// The inner part needs at least one character and cannot contain "}", so "{{}}" stays ordinary
// text and a match never spans two tokens.
const QRegularExpression& tokenPattern() {
    static const QRegularExpression token(QStringLiteral("\\{\\{([^}]+)\\}\\}"));
    return token;
}

bool isWorldClock(const QString& inner) {
    return inner.toLower().startsWith(QLatin1String("worldclock:"));
}

QSet<QString> slugs(const QStringList& names) {
    QSet<QString> out;
    for (const QString& name : names) {
        const QString slug = builderTokenKey(name);
        // Names that reduce to nothing are left out, so an empty slug never counts as an input.
        if (!slug.isEmpty()) out.insert(slug);
    }
    return out;
}

// "due_date" -> "Due Date": the runs of letters and digits, each capitalised.
QString plainWords(const QString& inner) {
    static const QRegularExpression word(QStringLiteral("[\\p{L}\\p{N}]+"));
    QStringList words;
    for (const auto& match : word.globalMatch(inner)) {
        const QString w = match.captured();
        words << w.left(1).toUpper() + w.mid(1).toLower();
    }
    return words.join(u' ');
}

// Replaces every match of `pattern` from the last to the first, so earlier
// positions stay valid while later text changes length.
template <typename Replace>
QString replaceBackwards(const QString& text, const QRegularExpression& pattern, Replace replace) {
    // The matches are collected first because the match iterator only runs forwards.
    QList<QRegularExpressionMatch> matches;
    for (const auto& match : pattern.globalMatch(text)) matches << match;
    QString out = text;
    for (auto it = matches.crbegin(); it != matches.crend(); ++it)
        out.replace(it->capturedStart(), it->capturedLength(), replace(it->captured(1), it->captured()));
    return out;
}

}  // namespace

const QStringList& builtInTemplateTokens() {
    static const QStringList tokens{"details", "collections", "date",  "time", "datetime", "timestamp",
                                    "weekday", "month",       "year", "unix", "uuid",     "clipboard"};
    return tokens;
}

QStringList allowedTemplateTokens(const TemplateTokenScope& scope) {
    QStringList allowed;
    // The first entry wins, so a variable named like a built-in token is listed once, at the
    // variable's place.
    auto add = [&](const QString& name) {
        if (!name.isEmpty() && !allowed.contains(name)) allowed << name;
    };
    for (const QString& variable : scope.variables) add(builderTokenKey(variable));
    for (const QString& calculation : builderCalculationNames(scope.formulaRules)) add(calculation);
    int collections = 0;
    // Only collection slots raise the number: with "Variable: A", "Collection: X", "Collection:
    // Y", X is collection1 and Y is collection2.
    for (const QString& slot : scope.slotOrder)
        if (slot.startsWith(QLatin1String("Collection: "))) add(QStringLiteral("collection%1").arg(++collections));
    for (const QString& token : builtInTemplateTokens()) add(token);
    return allowed;
}

QString restrictTemplateTokens(const QString& text, const TemplateTokenScope& scope) {
    const QStringList allowedList = allowedTemplateTokens(scope);
    const QSet<QString> allowed(allowedList.begin(), allowedList.end());
    // First pass: an unknown token loses its braces but keeps its words, so the sentence around it
    // still reads.
    const QString kept = replaceBackwards(text, tokenPattern(), [&](const QString& inner, const QString& whole) {
        return allowed.contains(builderTokenKey(inner)) || isWorldClock(inner) ? whole : plainWords(inner);
    });
    // Narrower than the built-in list: "details", "collections" and "timestamp" in square brackets
    // do not become tokens.
    static const QSet<QString> bracketLiveTokens{"date", "time",  "datetime", "weekday",  "month",
                                                 "year", "unix",  "uuid",     "clipboard"};
    const QSet<QString> inputs = slugs(scope.variables);
    static const QRegularExpression bracket(QStringLiteral("\\[([^\\]]+)\\]"));
    // Second pass: a bracket naming an input or a live token becomes a {{token}}, and any other is
    // removed with its text. "[date]" turns into "{{date}}", while "[your logo]" vanishes unless a
    // variable has that name.
    return replaceBackwards(kept, bracket, [&](const QString& inner, const QString&) {
        const QString slug = builderTokenKey(inner);
        return inputs.contains(slug) || bracketLiveTokens.contains(slug) ? QStringLiteral("{{%1}}").arg(slug)
                                                                          : QString();
    });
}

QStringList invalidTemplateTokens(const QString& text, const TemplateTokenScope& scope) {
    const QStringList allowedList = allowedTemplateTokens(scope);
    const QSet<QString> allowed(allowedList.begin(), allowedList.end());
    QStringList invalid;
    for (const auto& match : tokenPattern().globalMatch(text)) {
        // Kept as typed, so the message shows the user's own spelling; a token used twice is
        // listed twice.
        const QString inner = match.captured(1);
        if (!allowed.contains(builderTokenKey(inner)) && !isWorldClock(inner)) invalid << inner;
    }
    return invalid;
}

}  // namespace nubo
