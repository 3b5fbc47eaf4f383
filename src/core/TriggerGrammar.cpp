/*
 * Converts codes between their stored form, with a leading "/", and their shown form, with a
 * leading "\", and recognises or removes the suffixes at their end. Suffix matching rests on
 * endsWithSuffix, so the type suffixes and the style suffixes follow the same rules on letter case
 * and character boundaries. collectionTrigger and untypableCodeReason normalise the code first,
 * while parseStyledTrigger takes the trigger as typed. Nothing is kept between calls.
 */
#include "core/TriggerGrammar.h"

#include <QTextBoundaryFinder>

#include <array>

namespace nubo {

namespace {

constexpr std::array<QLatin1StringView, 6> typeSuffixes{
    QLatin1StringView(".media"), QLatin1StringView(".app"), QLatin1StringView(".ai"),
    QLatin1StringView(".web"),   QLatin1StringView(".gif"), QLatin1StringView(".e")};

struct CollectionSuffix {
    QLatin1StringView collection;
    QLatin1StringView suffix;
};
// The collection names must be in lower case here, because collectionTrigger lowers the name it is
// given before comparing.
constexpr std::array<CollectionSuffix, 6> collectionSuffixes{{
    {QLatin1StringView("applications"), QLatin1StringView(".app")},
    {QLatin1StringView("ai engines"), QLatin1StringView(".ai")},
    {QLatin1StringView("websites & urls"), QLatin1StringView(".web")},
    {QLatin1StringView("media files"), QLatin1StringView(".media")},
    {QLatin1StringView("emoticons"), QLatin1StringView(".e")},
    {QLatin1StringView("gifs"), QLatin1StringView(".gif")},
}};

struct StyleSuffix {
    QLatin1StringView suffix;
    void (*apply)(ShortcutTextStyle&);
};
const std::array<StyleSuffix, 6> styleSuffixes{{
    {QLatin1StringView("-medium"), [](ShortcutTextStyle& s) { s.size = 18; }},
    {QLatin1StringView("-high"), [](ShortcutTextStyle& s) { s.size = 24; }},
    {QLatin1StringView("-low"), [](ShortcutTextStyle& s) { s.size = 12; }},
    {QLatin1StringView("-b"), [](ShortcutTextStyle& s) { s.bold = true; }},
    {QLatin1StringView("-i"), [](ShortcutTextStyle& s) { s.italic = true; }},
    {QLatin1StringView("-u"), [](ShortcutTextStyle& s) { s.underline = true; }},
}};

char16_t asciiLower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

// A "/" followed by U+0301 forms one character with it, so it does not count as starting with "/".
bool startsWithCharacter(QStringView text, char16_t c) {
    return !text.isEmpty() && text.front() == c && isCharacterBoundary(text, 1);
}

}  // namespace

bool isCharacterBoundary(QStringView text, qsizetype position) {
    // Both ends of the text count as boundaries, and this test also keeps the two reads below in
    // range.
    if (position <= 0 || position >= text.size())
        return true;
    const char16_t before = text[position - 1].unicode();
    const char16_t after = text[position].unicode();
    // Below U+0300 nothing extends a cluster, and below U+0600 nothing is
    // prepended to one; only CR LF joins there. Everything else asks ICU's rules.
    if (after < 0x300 && before < 0x600)
        return !(before == u'\r' && after == u'\n');
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    finder.setPosition(position);
    return finder.isAtBoundary();
}

bool endsWithSuffix(QStringView text, QLatin1StringView suffix) {
    const qsizetype n = suffix.size();
    if (text.size() < n)
        return false;
    const qsizetype start = text.size() - n;
    // The suffixes are ASCII, and no other character lower-cases to one of
    // their letters on its own, so an ASCII comparison is the full one.
    for (qsizetype i = 0; i < n; ++i) {
        if (asciiLower(text[start + i].unicode()) != char16_t(suffix[i].unicode()))
            return false;
    }
    // A character such as U+0600 joins what follows it, so a ".e" right after one does not start a
    // character and is no suffix.
    return isCharacterBoundary(text, start);
}

qsizetype typeSuffixLength(QStringView code) {
    for (QLatin1StringView suffix : typeSuffixes) {
        if (endsWithSuffix(code, suffix))
            return suffix.size();
    }
    return 0;
}

// " \sig " and "sig" both become "/sig", and an empty code becomes "/", so the result always has
// at least one unit.
QString normalizedTrigger(const QString& code) {
    const QString trimmed = code.trimmed();
    if (startsWithCharacter(trimmed, u'\\')) {
        QString stored = trimmed;
        stored[0] = u'/';
        return stored;
    }
    // A leading "/" unit counts even when a mark joins it, so that a stored
    // code such as "/" + U+0301 stays as it is when normalised again.
    if (trimmed.startsWith(u'/'))
        return trimmed;
    return u'/' + trimmed;
}

QString displayTrigger(const QString& code) {
    if (startsWithCharacter(code, u'/')) {
        QString shown = code;
        shown[0] = u'\\';
        return shown;
    }
    return code;
}

// One old suffix is removed at most, and it goes even when the collection has none of its own:
// "x.app" placed in "Work" gives "/x", and "x.web.app" placed in "GIFs" gives "/x.web.gif".
QString collectionTrigger(const QString& code, const QString& collection) {
    QString stored = normalizedTrigger(code);
    // The order of collectionTrigger's own table; no suffix ends another, so it
    // finds the same one as typeSuffixLength would.
    for (QLatin1StringView suffix : {QLatin1StringView(".app"), QLatin1StringView(".ai"),
                                     QLatin1StringView(".web"), QLatin1StringView(".media"),
                                     QLatin1StringView(".gif"), QLatin1StringView(".e")}) {
        if (endsWithSuffix(stored, suffix)) {
            stored.chop(suffix.size());
            break;
        }
    }
    const QString lowered = collection.toLower();
    for (const CollectionSuffix& entry : collectionSuffixes) {
        if (lowered == entry.collection) {
            stored += entry.suffix;
            break;
        }
    }
    return stored;
}

StyledTrigger parseStyledTrigger(const QString& trigger) {
    StyledTrigger result{trigger, {}};
    bool found = true;
    // Each pass removes one suffix and starts the table again, so the loop ends when none is left.
    // Suffixes are applied from the end inwards, so the leftmost size wins: "sig-low-high" sets
    // 24, then 12, and leaves "sig".
    while (found) {
        found = false;
        for (const StyleSuffix& entry : styleSuffixes) {
            if (endsWithSuffix(result.base, entry.suffix)) {
                result.base.chop(entry.suffix.size());
                entry.apply(result.style);
                found = true;
                break;
            }
        }
    }
    return result;
}

QString untypableCodeReason(const QString& code) {
    const QString stored = normalizedTrigger(code);
    // normalizedTrigger guarantees the leading "/", so dropping one unit is valid even for an
    // empty code. For "/.web" the body is ".web", and taking off its four units leaves nothing to
    // type.
    QStringView body = QStringView(stored).mid(1);
    body.chop(typeSuffixLength(body));
    if (body.isEmpty()) return QStringLiteral("has nothing to type after the trigger character");
    for (const char32_t c : body.toUcs4()) {
        // Spaces are tested before control characters, so a tab, which is both, is reported as a
        // space.
        if (QChar::isSpace(c)) return QStringLiteral("contains a space, which ends a trigger");
        const auto category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            return QStringLiteral("contains a control character");
    }
    return {};
}

// Repeated characters at the ends go too, while inner ones stay: "//a/b\" gives "a/b". A code made
// of nothing else gives an empty text, since the two positions stop where they meet.
QString withoutTriggerCharacters(const QString& code) {
    const auto isTrigger = [](QChar c) { return c == u'/' || c == u'\\'; };
    qsizetype first = 0;
    qsizetype last = code.size();
    while (first < last && isTrigger(code.at(first))) ++first;
    while (last > first && isTrigger(code.at(last - 1))) --last;
    return code.mid(first, last - first);
}

}  // namespace nubo
