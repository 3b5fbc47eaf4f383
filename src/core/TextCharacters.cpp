/*
 * Counts and cuts text by grapheme cluster, with a short path for plain ASCII, where one UTF-16
 * unit is one character.
 */
#include "core/TextCharacters.h"

#include <QTextBoundaryFinder>

namespace nubo {

namespace {

bool isPlainAscii(QStringView text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80 || c == u'\r') return false;   // "\r\n" is one character
    return true;
}

}  // namespace

qsizetype characterCount(QStringView text) {
    if (isPlainAscii(text)) return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.toString());
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

QString leftCharacters(const QString& text, qsizetype count) {
    // No character takes less than one unit, so a text of at most `count` units is returned whole.
    if (text.size() <= count) return text;
    if (isPlainAscii(text)) return text.left(count);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype taken = 0;
    while (taken < count && finder.toNextBoundary() != -1) ++taken;
    // The position is -1 once the finder has run past the end.
    return finder.position() == -1 ? text : text.left(finder.position());
}

}  // namespace nubo
