/*
 * Turns a language model's reply into shortcut drafts, and reviewed drafts into clips. parseDrafts
 * cuts the JSON out of the reply, checks its shape and gives each usable entry a code through
 * entryCode, which either derives one with phraseShortcut or takes the model's proposal. Codes
 * already handed out in the same reply are kept in a set that starts empty on each call, so
 * nothing carries over between calls. Text is walked as UTF-16 but cut by whole characters, so
 * surrogate pairs and combining marks are not split. The smaller functions clean what a person
 * types: prefix, suffix, code and price.
 */
#include "collection_builder/CollectionDrafts.h"

#include "core/TextCharacters.h"
#include "core/TriggerGrammar.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QUrl>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace nubo::collection_drafts {

namespace {

// Words too common to name anything; compared only with words of their length.
bool isStopWord(QStringView word) {
    using namespace Qt::Literals::StringLiterals;
    // The words are lower case, so the caller has to lower its text first, as phraseShortcut does.
    static constexpr QLatin1StringView words[] = {
        "the"_L1,  "and"_L1,   "for"_L1,    "with"_L1,  "from"_L1,   "into"_L1,    "that"_L1,    "this"_L1,
        "are"_L1,  "was"_L1,   "were"_L1,   "has"_L1,   "have"_L1,   "how"_L1,     "what"_L1,    "when"_L1,
        "where"_L1, "why"_L1,  "your"_L1,   "their"_L1, "about"_L1,  "using"_L1,   "each"_L1,    "which"_L1,
        "will"_L1, "can"_L1,   "should"_L1, "must"_L1,  "not"_L1,    "only"_L1,    "include"_L1, "create"_L1,
        "provide"_L1, "explain"_L1, "describe"_L1};
    // These bounds are the shortest and longest lengths in the list. A word outside 3 to 8 letters
    // may be added only if they are widened too; otherwise it would never match.
    if (word.size() < 3 || word.size() > 8) return false;
    for (QLatin1StringView stop : words)
        if (stop.size() == word.size() && word == stop) return true;
    return false;
}

// ASCII is answered without a Unicode lookup. Marks count as part of a word, so a vowel sign or
// accent does not split it; an underscore or hyphen does.
bool isWordCodePoint(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

// Runs of letters, marks and numbers, read one at a time from UTF-16
// without copying the text code point by code point.
class WordScanner {
public:
    // Holds only a view, so the text must outlive the scanner.
    explicit WordScanner(QStringView text) : m_text(text) {}

    // The next run as (position, length); false at the end.
    bool next(qsizetype& at, qsizetype& length) {
        while (m_at < m_text.size() && !isWordCodePoint(codePoint())) m_at += m_width;
        // Only separators were left, so the end is reported without touching the caller's position
        // and length.
        if (m_at >= m_text.size()) return false;
        at = m_at;
        while (m_at < m_text.size() && isWordCodePoint(codePoint())) m_at += m_width;
        length = m_at - at;
        return true;
    }

private:
    // Also sets m_width, which both loops in next() add right after calling this. A surrogate pair
    // is two units wide; a lone surrogate is returned as it is, counts as no letter and so ends a
    // word.
    char32_t codePoint() {
        const QChar c = m_text[m_at];
        m_width = 1;
        if (c.isHighSurrogate() && m_at + 1 < m_text.size() && m_text[m_at + 1].isLowSurrogate()) {
            m_width = 2;
            return QChar::surrogateToUcs4(c, m_text[m_at + 1]);
        }
        return c.unicode();
    }

    QStringView m_text;
    qsizetype m_at = 0;
    qsizetype m_width = 1;
};

// Positions and lengths are in UTF-16 units of the given text, ready for mid().
template <typename Take>
void forEachWord(QStringView text, Take take) {
    WordScanner scanner(text);
    qsizetype at = 0, length = 0;
    while (scanner.next(at, length)) take(at, length);
}

// Letters and numbers of any script; marks stay with the letter they belong to.
QString lettersAndNumbers(const QString& text) {
    QString out;
    forEachWord(text, [&](qsizetype at, qsizetype length) { out += QStringView(text).mid(at, length); });
    return out;
}

bool isAscii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Characters as a person counts them; plain ASCII needs no boundary search.
qsizetype countCharacters(QStringView text) { return isAscii(text) ? text.size() : characterCount(text); }
QString firstCharacters(const QString& text, qsizetype count) {
    // A text never has more characters than UTF-16 units, so one this short needs no cut.
    if (text.size() <= count) return text;
    return isAscii(text) ? text.left(count) : leftCharacters(text, count);
}

// Drops everything but a-z and 0-9 after lowering, so "Pay-Now" gives "paynow". The result can be
// empty or very short; entryCode checks its length.
QString asciiCode(const QString& proposed) {
    QString out;
    for (QChar c : proposed.toLower())
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            out.append(c);
    return out.left(longestCode);
}

QString firstCharacter(const QString& word) { return firstCharacters(word, 1); }

const QString notShortcutJSON =
    QStringLiteral("The model response was not valid shortcut JSON. Try a shorter request or another model.");

}  // namespace

// Removes one matching pair only, so quotes nested inside stay. Space is trimmed both outside and
// inside the pair.
QString removeWrappingQuotes(const QString& text) {
    const QString trimmed = text.trimmed();
    static const std::pair<QChar, QChar> pairs[] = {
        {u'"', u'"'}, {u'\'', u'\''}, {u'\u201C', u'\u201D'}, {u'\u2018', u'\u2019'}};
    // A lone quote mark would match as both opening and closing quote; here it is kept as text.
    if (trimmed.size() < 2) return trimmed;
    for (const auto& [open, close] : pairs)
        if (trimmed.startsWith(open) && trimmed.endsWith(close)) return trimmed.mid(1, trimmed.size() - 2).trimmed();
    return trimmed;
}

// Tries, in order: the start of each important word, the initials, then the base code with a
// number. For "Invoice payment reminder" the first choice is "invoic"; if that is used, "paymen",
// then "remind", and after the initials "invoi2". The index matters only when every number is used
// up as well.
QString phraseShortcut(const QString& name, const QString& phrase, int index, const QSet<QString>& used) {
    // Candidates are taken from the words one at a time: most codes are
    // decided by the first word, and a long phrase need not be split whole.
    const QString text = (name + QLatin1Char(' ') + phrase).toLower();
    QStringList words;   // the first six important words; more are only counted
    qsizetype wordCount = 0;
    WordScanner scanner(text);
    QSet<quint64> offeredASCII;   // short ASCII candidates packed into a number: no allocation per word
    QSet<QString> offered;
    // Continues where the last call stopped, and fills words and wordCount on the way. Candidates
    // already offered are skipped, so "invoice invoices" offers "invoic" once.
    const auto nextWordCandidate = [&]() -> std::optional<QString> {
        qsizetype at = 0, length = 0;
        while (scanner.next(at, length)) {
            const QStringView word = QStringView(text).mid(at, length);
            if (isStopWord(word)) continue;
            if (++wordCount <= longestCode) words.append(word.toString());
            // A word too short to be a code has already been counted above, so it still lends its
            // initial.
            if (word.size() < shortestCode) continue;
            if (isAscii(word)) {
                const QStringView candidate = word.left(longestCode);
                quint64 key = 0;
                // Eight bits for each letter: six take 48 of the 64 bits. A longestCode above
                // eight would push the first letters out and make different candidates look equal.
                for (QChar c : candidate) key = (key << 8) | c.unicode();
                if (offeredASCII.contains(key)) continue;
                offeredASCII.insert(key);
                return candidate.toString();
            }
            // The earlier check counted UTF-16 units; with marks or surrogate pairs the word can
            // hold fewer characters than that.
            if (characterCount(word) < shortestCode) continue;
            const QString candidate = leftCharacters(word.toString(), longestCode);
            if (offered.contains(candidate)) continue;
            offered.insert(candidate);
            return candidate;
        }
        return std::nullopt;
    };
    // The initials of the first six words, once every word has been read.
    const auto initials = [&]() -> std::optional<QString> {
        if (wordCount < 2) return std::nullopt;
        QString out;
        for (qsizetype i = 0; i < std::min<qsizetype>(words.size(), longestCode); ++i) out += firstCharacter(words[i]);
        if (countCharacters(out) < shortestCode) return std::nullopt;
        return out;
    };

    std::optional<QString> first = nextWordCandidate();
    const bool fromWords = first.has_value();
    if (!first) first = initials();
    // The last resort when no word qualifies, for example when all are stop words: the name "the"
    // with the phrase "why" gives "thewhy".
    QString base = first ? *first : firstCharacters(lettersAndNumbers((name + phrase).toLower()), longestCode);
    // A base of up to two characters is filled up from "item"; an empty one, from text without
    // letters or numbers, becomes the start of "item".
    base = countCharacters(base) <= 2 ? firstCharacters(base + QStringLiteral("item"), shortestCode)
                                      : firstCharacters(base, longestCode);
    if (!used.contains(base)) return base;
    // If the base did not come from a word, the scanner is already at its end and the initials
    // have been tried, so only numbering is left.
    if (fromWords) {
        while (const std::optional<QString> candidate = nextWordCandidate())
            if (!used.contains(*candidate)) return *candidate;
        if (const std::optional<QString> last = initials(); last && !used.contains(*last)) return *last;
    }
    for (int n = 2; n <= 999; ++n) {
        const QString number = QString::number(n);
        // The stem gives way to the number so that the digits survive the cut: "invoic" becomes
        // "invoi2", and with two digits "invo10".
        const QString stem = firstCharacters(base, std::max<qsizetype>(shortestCode, longestCode - number.size()));
        const QString code = firstCharacters(stem + number, longestCode);
        if (!used.contains(code)) return code;
    }
    return QStringLiteral("item%1").arg(index + 1).left(longestCode);
}

QString safePrefix(const QString& prefix) {
    return firstCharacters(lettersAndNumbers(prefix.trimmed()), longestPrefix);
}

// The result is empty or starts with a dot, and the dot counts towards longestSuffix. "IN" becomes
// ".in"; ".in" stays as it is.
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

// With deriveFromPhrase on, the model's proposal is ignored. Otherwise it is used if enough of it
// is left after cleaning, and if not, a code is made from the text alone, without the name.
QString entryCode(const DraftCodeRules& rules, const QString& name, const QString& text, const QString& proposed,
                  int index, const QSet<QString>& used) {
    if (rules.deriveFromPhrase) return phraseShortcut(name, text, index, used);
    const QString cleaned = asciiCode(proposed);
    if (cleaned.size() >= shortestCode) return cleaned;
    return phraseShortcut(QString(), text, index, {});
}

// The scheme check also turns away an empty address and relative ones, which have no scheme.
bool isWebSource(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

DraftParse parseDrafts(const QString& replyText, const QStringList& replySources, int requestedCount,
                       const DraftCodeRules& rules) {
    const QString text = replyText.trimmed();
    // Cutting from the first to the last brace drops any prose or code fence the model put around
    // the JSON.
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
    // One entry that is not an object refuses the whole reply, while an empty object or a blank
    // phrase further down only skips that entry.
    for (const QJsonValue& entry : entries)
        if (!entry.isObject()) return {{}, notShortcutJSON};

    const QString prefix = safePrefix(rules.prefix);
    const QString suffix = cleanSuffix(rules.suffix);
    QSet<QString> used;
    DraftParse out;
    // Limits the entries read, not the drafts made: with 20 requested and 3 of the first 20
    // unusable, the result is 17 drafts even if more entries follow. A negative count reads none.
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
        // Sources of the whole reply go to every draft, after its own and without repeating an
        // address.
        for (const QString& source : replySources)
            if (!sources.contains(source)) sources.append(source);

        const QString draftText = removeWrappingQuotes(phrase.toString());
        const QJsonValue proposed = entry.value(QLatin1String("shortcut"));
        const QString proposedCode = proposed.isString() ? proposed.toString().trimmed() : QString();
        // Numbered by position in the reply, so skipped entries leave gaps in the numbers.
        const QString entryName = QStringLiteral("Entry ") + QString::number(i + 1);
        QString draftName = removeWrappingQuotes(name.value_or(entryName));
        const QString code = entryCode(rules, draftName, draftText, proposedCode, int(i), used);
        // Holds bare codes; prefix and suffix are the same for all drafts of a reply, so they make
        // no difference to the comparison.
        used.insert(code);
        // Filled in after the code is chosen, so for a blank name the code comes from the phrase
        // and not from the word "Entry".
        if (draftName.isEmpty()) draftName = entryName;
        out.drafts.append({QUuid::createUuid(), prefix + code + suffix, draftName, draftText, sources});
    }
    if (out.drafts.isEmpty())
        out.failure = QStringLiteral("No usable shortcuts were returned. Try a more specific topic or another model.");
    return out;
}

// Makes one clip per draft, in the same order. Sources become part of the clip's text when
// included, and the trimmed title becomes the group of every clip.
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

// Keeps letters, marks and numbers of any script plus dots: "gst rate.in!" becomes "gstrate.in".
QString filterDraftCode(const QString& typed) {
    QString out;
    // End of the last word copied; the dots between it and the next word are picked up from that
    // gap.
    qsizetype end = 0;
    forEachWord(typed, [&](qsizetype at, qsizetype length) {
        for (qsizetype i = end; i < at; ++i)
            if (typed[i] == QLatin1Char('.')) out += QLatin1Char('.');
        out += QStringView(typed).mid(at, length);
        end = at + length;
    });
    // Dots after the last word belong to no gap before a word, so they are copied here; with no
    // word at all, this loop covers the whole text.
    for (qsizetype i = end; i < typed.size(); ++i)
        if (typed[i] == QLatin1Char('.')) out += QLatin1Char('.');
    return out;
}

std::optional<double> priceValue(const QString& typed) {
    // Commas are dropped wherever they stand, so "1,499.50" reads as 1499.5. A sign after the "+"
    // keeps it in place, and "+-5" is then refused.
    QByteArray text = QString(typed).remove(QLatin1Char(',')).toUtf8();
    // A leading "+" reads as the C conversion reads it; from_chars does not take one.
    if (text.startsWith('+') && text.size() > 1 && text[1] != '-' && text[1] != '+') text.remove(0, 1);
    if (text.isEmpty()) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.constData(), text.constData() + text.size(), value);
    // The number must take up the whole text, so "12 rs" or a leading space gives nothing, as does
    // a value too large for a double. from_chars also reads "inf" and "nan", which the last test
    // turns away. Negative numbers pass.
    if (error != std::errc() || end != text.constData() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace nubo::collection_drafts
