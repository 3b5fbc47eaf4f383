#pragma once

#include <QString>
#include <QStringView>

namespace nubo {

// "Characters" as a person sees them (grapheme clusters): an emoji, or a letter
// with its accents, is one character however many UTF-16 units it takes. This
// is also what one BackSpace removes in other applications.
qsizetype characterCount(QStringView text);

// The first `count` characters, never splitting one.
QString leftCharacters(const QString& text, qsizetype count);

}  // namespace nubo
