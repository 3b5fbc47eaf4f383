#include "collection_builder/CollectionDrafts.h"

#include "core/TextCharacters.h"
#include "core/TriggerGrammar.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QUrl>

#include <charconv>
#include <cmath>

namespace nubo::collection_drafts {

namespace {

const QSet<QString>& stopWords() {
    static const QSet<QString> words{
        "the",  "and",   "for",    "with",  "from",   "into",    "that",    "this",    "are",
        "was",  "were",  "has",    "have",  "how",    "what",    "when",    "where",   "why",
        "your", "their", "about",  "using", "each",   "which",   "will",    "can",     "should",
        "must", "not",   "only",   "include", "create", "provide", "explain", "describe"};
    return words;
}

bool isWordCodePoint(char32_t c) {
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

// Letters and numbers of any script; marks stay with the letter they belong to.
QString lettersAndNumbers(const QString& text) {
    QString out;
    for (char32_t c : text.toUcs4())
        if (isWordCodePoint(c)) out.append(QString::fromUcs4(&c, 1));
    return out;
}

QStringList codeWords(const QString& text) {
    QStringList words;
    QString current;
    const auto flush = [&] {
        if (!current.isEmpty() && !stopWords().contains(current)) words.append(current);
        current.clear();
    };
    for (char32_t c : text.toUcs4()) {
        if (isWordCodePoint(c)) current.append(QString::fromUcs4(&c, 1));
        else flush();
    }
    flush();
    return words;
}

QString asciiCode(const QString& proposed) {
    QString out;
    for (QChar c : proposed.toLower())
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            out.append(c);
    return out.left(longestCode);
}

QString firstCharacter(const QString& word) { return leftCharacters(word, 1); }

const QString notShortcutJSON =
    QStringLiteral("The model response was not valid shortcut JSON. Try a shorter request or another model.");

}  // namespace

QString removeWrappingQuotes(const QString& text) {
    const QString trimmed = text.trimmed();
    static const std::pair<QChar, QChar> pairs[] = {
        {u'"', u'"'}, {u'\'', u'\''}, {u'\u201C', u'\u201D'}, {u'\u2018', u'\u2019'}};
    if (trimmed.size() < 2) return trimmed;
    for (const auto& [open, close] : pairs)
        if (trimmed.startsWith(open) && trimmed.endsWith(close)) return trimmed.mid(1, trimmed.size() - 2).trimmed();
    return trimmed;
}

QString phraseShortcut(const QString& name, const QString& phrase, int index, const QSet<QString>& used) {
    const QStringList words = codeWords((name + QLatin1Char(' ') + phrase).toLower());
    QStringList candidates;
    for (const QString& word : words) {
        if (characterCount(word) < shortestCode) continue;
        const QString candidate = leftCharacters(word, longestCode);
        if (!candidates.contains(candidate)) candidates.append(candidate);
    }
    if (words.size() >= 2) {
        QString initials;
        for (qsizetype i = 0; i < std::min<qsizetype>(words.size(), longestCode); ++i)
            initials += firstCharacter(words[i]);
        if (characterCount(initials) >= shortestCode) candidates.append(initials);
    }
    QString base = candidates.isEmpty() ? leftCharacters(lettersAndNumbers((name + phrase).toLower()), longestCode)
                                        : candidates.first();
    base = characterCount(base) <= 2 ? leftCharacters(base + QStringLiteral("item"), shortestCode)
                                     : leftCharacters(base, longestCode);
    if (!used.contains(base)) return base;
    for (qsizetype i = 1; i < candidates.size(); ++i)
        if (!used.contains(candidates[i])) return candidates[i];
    for (int n = 2; n <= 999; ++n) {
        const QString number = QString::number(n);
        const QString stem = leftCharacters(base, std::max<qsizetype>(shortestCode, longestCode - number.size()));
        const QString code = leftCharacters(stem + number, longestCode);
        if (!used.contains(code)) return code;
    }
    return leftCharacters(QStringLiteral("item") + QString::number(index + 1), longestCode);
}

QString safePrefix(const QString& prefix) {
    return leftCharacters(lettersAndNumbers(prefix.trimmed()), longestPrefix);
}

QString cleanSuffix(const QString& suffix) {
    QString kept;
    for (QChar c : suffix.toLower())
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
            c == QLatin1Char('.'))
            kept.append(c);
    if (kept.isEmpty()) return {};
    if (kept.startsWith(QLatin1Char('.'))) return kept.left(longestSuffix);
    return QLatin1Char('.') + kept.left(longestSuffix - 1);
}

QString entryCode(const DraftCodeRules& rules, const QString& name, const QString& text, const QString& proposed,
                  int index, const QSet<QString>& used) {
    if (rules.deriveFromPhrase) return phraseShortcut(name, text, index, used);
    const QString cleaned = asciiCode(proposed);
    if (cleaned.size() >= shortestCode) return cleaned;
    return phraseShortcut(QString(), text, index, {});
}

bool isWebSource(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

DraftParse parseDrafts(const QString& replyText, const QStringList& replySources, int requestedCount,
                       const DraftCodeRules& rules) {
    const QString text = replyText.trimmed();
    const qsizetype open = text.indexOf(QLatin1Char('{'));
    const qsizetype close = text.lastIndexOf(QLatin1Char('}'));
    if (open < 0 || close < 0 || close < open) return {{}, notShortcutJSON};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.mid(open, close - open + 1).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return {{}, QStringLiteral("Could not create the collection: ") + error.errorString()};
    const QJsonValue list = document.object().value(QLatin1String("shortcuts"));
    if (!document.isObject() || !list.isArray()) return {{}, notShortcutJSON};
    const QJsonArray entries = list.toArray();
    for (const QJsonValue& entry : entries)
        if (!entry.isObject()) return {{}, notShortcutJSON};

    const QString prefix = safePrefix(rules.prefix);
    const QString suffix = cleanSuffix(rules.suffix);
    QSet<QString> used;
    DraftParse out;
    const qsizetype limit = std::min<qsizetype>(entries.size(), std::max(requestedCount, 0));
    for (qsizetype i = 0; i < limit; ++i) {
        const QJsonObject entry = entries[i].toObject();
        if (entry.isEmpty()) continue;
        const QJsonValue phrase = entry.value(QLatin1String("phrase"));
        if (!phrase.isString() || phrase.toString().trimmed().isEmpty()) continue;
        const QJsonValue nameValue = entry.value(QLatin1String("name"));
        std::optional<QString> name;
        if (nameValue.isString()) name = nameValue.toString().trimmed();

        QStringList sources;
        for (const QJsonValue& source : entry.value(QLatin1String("sources")).toArray())
            if (source.isString() && isWebSource(source.toString()) && !sources.contains(source.toString()))
                sources.append(source.toString());
        for (const QString& source : replySources)
            if (!sources.contains(source)) sources.append(source);

        const QString draftText = removeWrappingQuotes(phrase.toString());
        const QJsonValue proposed = entry.value(QLatin1String("shortcut"));
        const QString proposedCode = proposed.isString() ? proposed.toString().trimmed() : QString();
        const QString entryName = QStringLiteral("Entry ") + QString::number(i + 1);
        QString draftName = removeWrappingQuotes(name.value_or(entryName));
        const QString code = entryCode(rules, draftName, draftText, proposedCode, int(i), used);
        used.insert(code);
        if (draftName.isEmpty()) draftName = entryName;
        out.drafts.append({QUuid::createUuid(), prefix + code + suffix, draftName, draftText, sources});
    }
    if (out.drafts.isEmpty())
        out.failure = QStringLiteral("No usable shortcuts were returned. Try a more specific topic or another model.");
    return out;
}

QList<Clip> reviewedClips(const QList<AIGeneratedDraft>& drafts, const QString& title, bool includeSources) {
    QList<Clip> clips;
    clips.reserve(drafts.size());
    for (const AIGeneratedDraft& draft : drafts) {
        Clip clip;
        clip.key = normalizedTrigger(QLatin1Char('/') + draft.shortcut);
        clip.name = draft.name;
        clip.text = draft.text;
        if (includeSources && !draft.sources.isEmpty())
            clip.text += QStringLiteral("\n\nSources:\n") + draft.sources.join(QLatin1Char('\n'));
        clip.group = title.trimmed();
        clips.append(std::move(clip));
    }
    return clips;
}

QString filterDraftCode(const QString& typed) {
    QString out;
    for (char32_t c : typed.toUcs4())
        if (isWordCodePoint(c) || c == U'.') out.append(QString::fromUcs4(&c, 1));
    return out;
}

std::optional<double> priceValue(const QString& typed) {
    QByteArray text = QString(typed).remove(QLatin1Char(',')).toUtf8();
    // A leading "+" reads as the C conversion reads it; from_chars does not take one.
    if (text.startsWith('+') && text.size() > 1 && text[1] != '-' && text[1] != '+') text.remove(0, 1);
    if (text.isEmpty()) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.constData(), text.constData() + text.size(), value);
    if (error != std::errc() || end != text.constData() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace nubo::collection_drafts
