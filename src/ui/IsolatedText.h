#pragma once

#include <QString>

namespace nubo {

// Text from outside the program (a name, a code, a title, a file name) set
// apart from the text around it, so its own direction (a right-to-left name,
// an override, an embedding) turns only itself and never the rest of a row, a
// tool tip or a sentence it is put in. Text that turns nothing is returned as
// typed: marks around a plain name would only reach a screen reader's match
// and a braille line. Each paragraph is set apart on its own, since a break
// ends every isolate; the marks a stranger's text ends early (a lone U+2069)
// are dropped, so it cannot end its own isolation. What already lies inside
// isolates the text closes itself counts as set apart, so a sentence whose
// names were set apart is left as it is.
QString isolatedText(const QString& text);

// An embedding, override or isolate mark, or one of the three direction marks:
// what sets or turns the direction of the text around it.
bool isDirectionControl(char32_t c);

}  // namespace nubo
