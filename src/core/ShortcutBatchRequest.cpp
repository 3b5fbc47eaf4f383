#include "core/ShortcutBatchRequest.h"

#include "core/TriggerGrammar.h"

#include <QChar>
#include <QStringView>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <limits>
#include <vector>

namespace nubo {

namespace {

constexpr qint64 maxInteger = std::numeric_limits<qint64>::max();

// The text's characters (grapheme clusters) as views into it.
std::vector<QStringView> characters(QStringView text) {
    std::vector<QStringView> out;
    out.reserve(text.size());
    const bool simple = std::all_of(text.begin(), text.end(),
                                    [](QChar c) { return c.unicode() < 0x300 && c != u'\r'; });
    if (simple) {
        for (qsizetype i = 0; i < text.size(); ++i)
            out.push_back(text.mid(i, 1));
        return out;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        out.push_back(text.mid(start, end - start));
        start = end;
    }
    return out;
}

using Chars = std::vector<QStringView>;

bool isChar(QStringView c, char16_t wanted) {
    return c.size() == 1 && c.front() == wanted;
}

bool isSeparator(QStringView c) {
    return isChar(c, u'!') || isChar(c, u'&') || isChar(c, u'%');
}

// A decimal digit of any script that stands alone as one character.
bool isDecimalDigit(QStringView c) {
    if (c.size() == 1)
        return c.front().isDigit();
    if (c.size() == 2 && c[0].isHighSurrogate() && c[1].isLowSurrogate())
        return QChar::isDigit(QChar::surrogateToUcs4(c[0], c[1]));
    return false;
}

// The view of text spanning the characters [from, to).
QStringView span(QStringView text, const Chars& chars, size_t from, size_t to) {
    if (from >= to)
        return {};
    const qsizetype begin = chars[from].data() - text.data();
    const qsizetype end = chars[to - 1].data() + chars[to - 1].size() - text.data();
    return text.mid(begin, end - begin);
}

// Index where the trailing run of decimal digits of chars[0, end) begins.
size_t digitRunStart(const Chars& chars, size_t end) {
    size_t start = end;
    while (start > 0 && isDecimalDigit(chars[start - 1]))
        --start;
    return start;
}

// Reads an integer the way a strict parser does: ASCII digits only, an
// optional sign when allowed, and no value on overflow.
std::optional<qint64> readInteger(QStringView text, bool allowSign) {
    qsizetype i = 0;
    bool negative = false;
    if (allowSign && !text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        i = 1;
    }
    if (i == text.size())
        return std::nullopt;
    // Accumulate negatively so the smallest value reads too.
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == std::numeric_limits<qint64>::min())
            return std::nullopt;
        return -value;
    }
    return value;
}

// Codes "/" + prefix + number for `count` numbers from `first`. The caller
// keeps first + count - 1 within range, so the loop never overflows.
QStringList numberedKeys(QStringView prefix, qint64 first, qint64 count) {
    QStringList keys;
    keys.reserve(count);
    for (qint64 i = 0; i < count; ++i)
        keys.append(u'/' + prefix.toString() + QString::number(first + i));
    return keys;
}

// "ps!" asks for ps1 to ps10, "ps44!" for ps44 to ps53 and "ps2!" for ps2 to ps20.
std::optional<ShortcutBatchRequest> parseSeries(QStringView s, const Chars& chars) {
    const size_t stemEnd = chars.size() - 1;
    const size_t runStart = digitRunStart(chars, stemEnd);
    const QStringView stem = span(s, chars, 0, stemEnd);
    QStringView prefix = span(s, chars, 0, runStart);
    qint64 first = 1;
    const std::optional<qint64> number =
        runStart < stemEnd ? readInteger(span(s, chars, runStart, stemEnd), false) : std::nullopt;
    if (number) {
        first = *number;
    } else {
        prefix = stem;
    }
    if (first < 1 || prefix.isEmpty())
        return std::nullopt;
    const qint64 wanted = first == 2 ? 18 : 9;
    const qint64 extra = std::min(wanted, maxInteger - first);   // capped at the largest integer
    return ShortcutBatchRequest{numberedKeys(prefix, first, extra + 1), QStringLiteral("\r\n")};
}

// "ps3..7" asks for ps3 to ps7, at most ten codes.
std::optional<ShortcutBatchRequest> parseRange(QStringView s, const Chars& chars, size_t dots) {
    const std::optional<qint64> last = readInteger(span(s, chars, dots + 2, chars.size()), true);
    if (!last)
        return std::nullopt;
    const size_t runStart = digitRunStart(chars, dots);
    if (runStart == dots)
        return std::nullopt;
    const std::optional<qint64> first = readInteger(span(s, chars, runStart, dots), false);
    const QStringView prefix = span(s, chars, 0, runStart);
    if (!first || *first < 1 || *last < *first || prefix.isEmpty())
        return std::nullopt;
    const qint64 extra = std::min<qint64>(*last - *first, 9);   // last >= first >= 1: no overflow
    return ShortcutBatchRequest{numberedKeys(prefix, *first, extra + 1), QStringLiteral("\r\n")};
}

struct NumericParts {
    QString prefix;
    QString suffix;
};

// "/ps1.app" gives ("/ps", ".app"), so that "2" in "ps1.app&2" reads as "/ps2.app".
std::optional<NumericParts> numericPrefixAndSuffix(const QString& key) {
    const qsizetype suffixLength = typeSuffixLength(key);
    const QStringView rest = QStringView(key).chopped(suffixLength);
    const Chars chars = characters(rest);
    const size_t runStart = digitRunStart(chars, chars.size());
    if (runStart == chars.size() || runStart == 0)
        return std::nullopt;
    return NumericParts{span(rest, chars, 0, runStart).toString(),
                        QStringView(key).last(suffixLength).toString().toLower()};
}

// "tea&coffee", "ps1!2!3", "tea%coffee": two to ten non-empty parts.
std::optional<ShortcutBatchRequest> parseList(QStringView s, const Chars& chars) {
    std::vector<std::pair<size_t, size_t>> parts;
    bool spaced = false;
    size_t start = 0;
    for (size_t i = 0; i <= chars.size(); ++i) {
        if (i < chars.size() && !isSeparator(chars[i]))
            continue;
        if (i == start)
            return std::nullopt;   // leading, trailing or doubled separator
        parts.emplace_back(start, i);
        if (parts.size() > 10)
            return std::nullopt;
        if (i < chars.size() && isChar(chars[i], u'%'))
            spaced = true;
        start = i + 1;
    }
    if (parts.size() < 2)
        return std::nullopt;

    ShortcutBatchRequest request{{}, spaced ? QStringLiteral(" ") : QStringLiteral("\r\n")};
    const QString firstKey = normalizedTrigger(span(s, chars, parts[0].first, parts[0].second).toString());
    const std::optional<NumericParts> numeric = numericPrefixAndSuffix(firstKey);
    request.keys.append(firstKey);
    for (size_t p = 1; p < parts.size(); ++p) {
        const auto [from, to] = parts[p];
        const QString part = span(s, chars, from, to).toString();
        const bool digitsOnly = std::all_of(chars.begin() + from, chars.begin() + to, isDecimalDigit);
        if (digitsOnly && numeric)
            request.keys.append(numeric->prefix + part + numeric->suffix);
        else
            request.keys.append(normalizedTrigger(part));
    }
    return request;
}

// The part of a code that batch matching compares: without one leading "/"
// or "\" and without one type suffix.
QStringView stem(QStringView code) {
    if (!code.isEmpty() && (code.front() == u'/' || code.front() == u'\\') && isCharacterBoundary(code, 1))
        code = code.mid(1);
    return code.chopped(typeSuffixLength(code));
}

bool hasText(const std::optional<QString>& value) {
    return value && !value->isEmpty();
}

}  // namespace

std::optional<ShortcutBatchRequest> parseBatchTrigger(const QString& text) {
    const QString normalized = normalizedTrigger(text);
    const QStringView s = QStringView(normalized).mid(1);
    const Chars chars = characters(s);
    if (chars.empty())
        return std::nullopt;

    if (isChar(chars.back(), u'!')
        && std::none_of(chars.begin(), chars.end() - 1, isSeparator))
        return parseSeries(s, chars);

    for (size_t i = 0; i + 1 < chars.size(); ++i) {
        if (isChar(chars[i], u'.') && isChar(chars[i + 1], u'.'))
            return parseRange(s, chars, i);   // never read as a list
    }
    return parseList(s, chars);
}

std::vector<const Clip*> resolveBatch(const ShortcutBatchRequest& request,
                                      const std::vector<const Clip*>& clips) {
    std::vector<const Clip*> found;
    std::vector<QStringView> stems;   // of every shortcut's code, made at the first miss
    for (const QString& key : request.keys) {
        // Case-insensitive equality keeps the length, so the size check only
        // skips work.
        const QString wanted = normalizedTrigger(key);
        const auto exact = std::find_if(clips.begin(), clips.end(), [&](const Clip* clip) {
            return clip->key.size() == wanted.size()
                && clip->key.compare(wanted, Qt::CaseInsensitive) == 0;
        });
        if (exact != clips.end()) {
            found.push_back(*exact);
            continue;
        }

        if (stems.empty()) {
            stems.reserve(clips.size());
            for (const Clip* clip : clips)
                stems.push_back(stem(clip->key));
        }
        const QStringView wantedStem = stem(key);
        const bool wantsMedia = endsWithSuffix(key, QLatin1StringView(".media"));
        const bool wantsWeb = endsWithSuffix(key, QLatin1StringView(".web"));
        const bool wantsApp = endsWithSuffix(key, QLatin1StringView(".app"));
        const Clip* firstCandidate = nullptr;
        const Clip* fitting = nullptr;
        for (size_t i = 0; i < clips.size(); ++i) {
            if (stems[i].size() != wantedStem.size()
                || stems[i].compare(wantedStem, Qt::CaseInsensitive) != 0)
                continue;
            const Clip& clip = *clips[i];
            if (!firstCandidate)
                firstCandidate = &clip;
            const bool fits = (wantsMedia && !clip.files.isEmpty())
                || (wantsWeb && hasText(clip.webURL))
                || (wantsApp && (hasText(clip.appBundleIdentifier) || hasText(clip.appPath)));
            if (fits) {
                fitting = &clip;
                break;
            }
            if (!wantsMedia && !wantsWeb && !wantsApp)
                break;   // nothing to prefer: the first candidate it is
        }
        if (const Clip* match = fitting ? fitting : firstCandidate)
            found.push_back(match);
    }
    return found;
}

QList<Clip> resolveBatch(const ShortcutBatchRequest& request, const QList<Clip>& clips) {
    std::vector<const Clip*> all;
    all.reserve(clips.size());
    for (const Clip& clip : clips)
        all.push_back(&clip);
    QList<Clip> found;
    for (const Clip* clip : resolveBatch(request, all))
        found.append(*clip);
    return found;
}

}  // namespace nubo
