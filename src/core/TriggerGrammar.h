#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <optional>

namespace nubo {

// How a code's style suffixes ask for its text to be pasted. Lives for one
// expansion only; never stored or compared.
struct ShortcutTextStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::optional<double> size;   // points; no value = the standard font size

    bool isEmpty() const { return !bold && !italic && !underline && !size; }
};

// A typed trigger split into its code and the style its suffixes ask for.
struct StyledTrigger {
    QString base;
    ShortcutTextStyle style{};
};

// The stored form of a code: trimmed, with a leading "/" ("\" becomes "/").
QString normalizedTrigger(const QString& code);
// The shown form: a leading "/" becomes "\"; anything else is returned as is.
QString displayTrigger(const QString& code);
// The stored form carrying the type suffix of the collection it is placed in
// (".app", ".ai", ".web", ".media", ".e", ".gif"), replacing any it had.
QString collectionTrigger(const QString& code, const QString& collection);
// Why `code` cannot be typed as a trigger: nothing left to type after the
// trigger character and the type suffix ("/", "\", "/.web"), or a space or
// control character, which ends or breaks the typing. Empty when it can be typed.
QString untypableCodeReason(const QString& code);
// `code` without the "/" and "\\" at either end.
QString withoutTriggerCharacters(const QString& code);
// Peels "-medium", "-high", "-low", "-b", "-i", "-u" off the end, any number
// and in any order; the base keeps its letter case and its leading "\" or "/".
StyledTrigger parseStyledTrigger(const QString& trigger);

// Building blocks shared by the grammar's parsers. Codes are compared by
// user-perceived characters (grapheme clusters), so a suffix only counts when
// it starts on a character boundary.
bool isCharacterBoundary(QStringView text, qsizetype position);
// True when `text` ends with the ASCII `suffix`, ignoring ASCII case.
bool endsWithSuffix(QStringView text, QLatin1StringView suffix);
// Length of the type suffix at the end of a code (".media", ".app", ".ai",
// ".web", ".gif", ".e", ignoring case), or 0 when it has none.
qsizetype typeSuffixLength(QStringView code);

}  // namespace nubo
