/*
 * Turns a builder command into text and back. Composing joins quoted values and a format code with
 * "-", and splitting undoes the joining in one pass that tracks quotes and escapes. The two must
 * agree on which characters are special, or a value would not survive the trip. Reading a format
 * code accepts more spellings than writing one produces, such as "wa" beside "whatsapp".
 */
#include "builder/commands/BuilderCommandSyntax.h"

namespace nubo {

QStringList splitBuilderCommand(const QString& body) {
    QStringList result;
    QString current;
    bool inQuotes = false;
    bool escapeNext = false;
    // A backslash escapes only inside quotes and is literal outside them. A quote left open runs
    // to the end, so x-"a-b gives x and a-b.
    for (const QChar c : body) {
        if (escapeNext) {
            current += c;
            escapeNext = false;
        } else if (c == u'\\' && inQuotes) {
            escapeNext = true;
        } else if (c == u'"') {
            inQuotes = !inQuotes;
        } else if (c == u'-' && !inQuotes) {
            result.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last value has no "-" after it, so it is added here; "a-" gives "a" and an empty value.
    result.append(current);
    return result;
}

QString quoteBuilderValue(const QString& value) {
    // A quote or backslash left bare would open a quote or escape when the
    // command is split again, so such values are quoted too.
    const bool needsQuotes = value.contains(u'-') || value.contains(u' ') || value.contains(u'"')
                             || value.contains(u'\\');
    if (!needsQuotes) return value;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : value) {
        if (c == u'"' || c == u'\\') quoted += u'\\';
        quoted += c;
    }
    return quoted + u'"';
}

QString builderFormatCode(const QString& format) {
    const QString name = format.toLower();
    if (name == u"image" || name == u"img") return QStringLiteral("img");
    for (const char* same : {"pdf", "whatsapp", "email", "html", "video"}) {
        if (name == QLatin1String(same)) return name;
    }
    return QStringLiteral("text");
}

std::optional<QString> builderFormatForCode(const QString& code) {
    struct Entry {
        const char* code;
        const char* format;
    };
    static constexpr Entry table[] = {
        {"img", "Image"},     {"image", "Image"}, {"pdf", "PDF"},   {"text", "Text"},
        {"txt", "Text"},      {"whatsapp", "WhatsApp"}, {"wa", "WhatsApp"}, {"email", "Email"},
        {"mail", "Email"},    {"html", "HTML"},   {"web", "HTML"},  {"video", "Video"},
        {"vid", "Video"},
    };
    const QString lowered = code.toLower();
    for (const Entry& entry : table) {
        if (lowered == QLatin1String(entry.code)) return QString::fromLatin1(entry.format);
    }
    return std::nullopt;
}

QString composeBuilderCommand(const QString& prefix, const QStringList& slotValues, const QString& format) {
    // The prefix goes in unquoted. Prefix bill with the values Ram and A-1 and the format Image
    // gives \bill-Ram-"A-1"-img.
    QString command = u'\\' + prefix;
    // Without slots there is no value to join: a second "-" would add an empty
    // value and the command would never be recognised.
    for (const QString& value : slotValues) command += u'-' + quoteBuilderValue(value);
    return command + u'-' + builderFormatCode(format);
}

QStringList builderNameList(const QString& text) {
    QStringList names;
    for (const QString& piece : text.split(u',', Qt::SkipEmptyParts)) {
        const QString name = piece.trimmed();
        // Pieces made only of blanks pass the split and turn empty only after trimming.
        if (!name.isEmpty()) names.append(name);
    }
    return names;
}

}  // namespace nubo
