/*
 * Turns one file name into another by a rule chosen by its label, with no disk access.
 * splitFileName parts the extension from the base, renamedBase changes the base alone, and
 * joinFileName reverses the split. The labels in `modes` are compared as exact text here, so a
 * label changed there must change here too; an unknown one leaves the name as it is.
 */
#include "studio/renamer/RenameRules.h"

#include "core/TextCharacters.h"

#include <QRegularExpression>

namespace nubo::renamer {

namespace {

QString nfc(const QString& text) { return text.normalized(QString::NormalizationForm_C); }

// The text without its first `count` characters (graphemes).
QString withoutLeading(const QString& text, qsizetype count) { return text.mid(leftCharacters(text, count).size()); }

// Whitespace alone starts a word: "my photo-ALBUM" becomes "My Photo-album", the letter after the
// hyphen staying small.
QString titleCased(const QString& text) {
    QString result;
    bool wordStart = true;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029) ||
            c == QChar(0x85) || c == u'\v' || c == u'\f') {
            result.append(c);
            wordStart = true;
            ++i;
            continue;
        }
        // A surrogate pair is cased as one unit, since half of one has no case mapping.
        const qsizetype length = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString unit = text.mid(i, length);
        result.append(wordStart ? unit.toUpper() : unit.toLower());
        wordStart = false;
        i += length;
    }
    return result;
}

// The pattern turns away what toLongLong would let through, such as spaces around the digits.
// Digits beyond 64 bits pass the pattern but fail the conversion, so they give no value either.
std::optional<qint64> startNumber(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^[+-]?[0-9]+$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

}  // namespace

QStringList fieldLabels(const QString& mode) {
    if (mode == u"Add prefix") return {QStringLiteral("Prefix to add")};
    if (mode == u"Add suffix") return {QStringLiteral("Suffix to add")};
    if (mode == u"Replace prefix") return {QStringLiteral("Prefix to replace"), QStringLiteral("Replace with")};
    if (mode == u"Replace suffix") return {QStringLiteral("Suffix to replace"), QStringLiteral("Replace with")};
    if (mode == u"Find & replace") return {QStringLiteral("Text to find"), QStringLiteral("Replace with")};
    if (mode == u"Sequential numbering") return {QStringLiteral("Starting number")};
    return {};
}

// Holds for the first five entries of `modes`, so it depends on their order; an unknown mode has
// index -1 and needs nothing.
bool needsValue(const QString& mode) { return modes.indexOf(mode) >= 0 && modes.indexOf(mode) <= 4; }

// "a.tar.gz" gives "a.tar" and "gz". A name ending in a dot stays whole, because joinFileName adds
// no dot for an empty extension and would lose it.
NameParts splitFileName(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot <= 0 || dot == fileName.size() - 1)
        return {fileName, {}};
    return {fileName.left(dot), fileName.mid(dot + 1)};
}

QString joinFileName(const QString& base, const QString& extension) {
    return extension.isEmpty() ? base : base + u'.' + extension;
}

std::optional<QString> renamedBase(const RuleInputs& in, const QString& base, qsizetype index) {
    const QString& mode = in.mode;
    if (mode == u"Add prefix") return in.value + base;
    if (mode == u"Add suffix") return base + in.value;
    if (mode == u"Replace prefix") {
        // Both sides are composed first, so an accent typed as one code point matches one stored
        // as letter plus mark. Without a match the base goes back uncomposed, exactly as it came.
        const QString b = nfc(base);
        const QString v = nfc(in.value);
        return b.startsWith(v) ? in.replacement + withoutLeading(b, characterCount(v)) : base;
    }
    if (mode == u"Replace suffix") {
        const QString b = nfc(base);
        const QString v = nfc(in.value);
        if (!b.endsWith(v))
            return base;
        // Counted in whole characters, so the cut never falls inside one: "trip_old" less "_old"
        // keeps 8 - 4 = 4, "trip".
        const qsizetype keep = characterCount(b) - characterCount(v);
        return leftCharacters(b, keep) + in.replacement;
    }
    if (mode == u"Find & replace") {
        // An empty search text would match between all characters and insert the replacement at
        // each place.
        if (in.value.isEmpty())
            return base;
        return nfc(base).replace(nfc(in.value), in.replacement, Qt::CaseInsensitive);
    }
    if (mode == u"Lowercase") return base.toLower();
    if (mode == u"UPPERCASE") return base.toUpper();
    if (mode == u"Title Case") return titleCased(base);
    if (mode == u"Spaces to hyphens") {
        // A run of whitespace becomes one hyphen, and the Unicode option lets no-break spaces
        // count too.
        static const QRegularExpression spaces(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
        return QString(base).replace(spaces, QStringLiteral("-"));
    }
    if (mode == u"Sequential numbering") {
        // An unusable start counts as 1. From "5", the file at index 2 gets "-7".
        const qint64 start = startNumber(in.numberingStart).value_or(1);
        qint64 number = 0;
        if (__builtin_add_overflow(start, qint64(index), &number))
            return std::nullopt;
        return base + u'-' + QString::number(number);
    }
    return base;
}

// The extension is compared in lower case, so "A.JPG" is a photo; a name without one falls through
// to "doc".
QString iconFor(const QString& fileName) {
    const QString extension = splitFileName(fileName).extension.toLower();
    static const QStringList photos{"png", "jpg", "jpeg", "gif", "webp", "heic"};
    static const QStringList films{"mp4", "mov", "m4v", "avi"};
    static const QStringList sounds{"mp3", "m4a", "wav", "aac"};
    if (photos.contains(extension)) return QStringLiteral("photo");
    if (films.contains(extension)) return QStringLiteral("film");
    if (sounds.contains(extension)) return QStringLiteral("waveform");
    return QStringLiteral("doc");
}

}  // namespace nubo::renamer
