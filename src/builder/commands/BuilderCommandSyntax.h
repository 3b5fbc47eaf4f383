#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The text form of a builder command: "\" + prefix, then "-"-separated values
// (quoted when they hold "-" or blanks) and an optional format code.
namespace nubo {

// Splits the part after the prefix and its "-" into raw values. Inside double
// quotes "-" is literal and a backslash escapes the next character; quotes are
// dropped. Values are not trimmed; an empty body gives one empty value.
QStringList splitBuilderCommand(const QString& body);

// One value as written into a composed command, so that splitting gives it back.
QString quoteBuilderValue(const QString& value);

// The code written for a format name ("Image" -> "img"); "text" for anything unknown.
QString builderFormatCode(const QString& format);

// The format name of a typed code, compared after lower-casing; nothing when
// the text is no format code.
std::optional<QString> builderFormatForCode(const QString& code);

// The command the picker's card sends: "\" + prefix, each slot value quoted,
// and the chosen format's code, all joined by "-".
QString composeBuilderCommand(const QString& prefix, const QStringList& slotValues, const QString& format);

// A stored list of names ("a, b,c"): split at ",", each piece trimmed, empty pieces dropped.
QStringList builderNameList(const QString& text);

}  // namespace nubo
