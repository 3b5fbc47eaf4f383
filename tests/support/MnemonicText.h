#pragma once

#include <QKeySequence>
#include <QString>

namespace nubo {

// What a button, menu entry or buddy label shows for `text`: "&&" is one "&",
// a single "&" only marks the mnemonic letter.
inline QString shownText(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return shown;
}

// True when `text` is shown exactly as `name` and makes no keyboard mnemonic.
inline bool showsLiterally(const QString& text, const QString& name) {
    return shownText(text) == name && QKeySequence::mnemonic(text).isEmpty();
}

}  // namespace nubo
