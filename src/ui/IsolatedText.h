#pragma once

#include <QString>

namespace nubo {

// Text from outside the program (a name, a code, a title, a file name) set
// apart from the text around it, so its own direction marks (a right-to-left
// override, an embedding) turn only itself and never the rest of a row, a
// tool tip or a sentence it is put in. The marks a stranger's text ends
// early (a lone U+2069) are dropped, so it cannot end its own isolation.
QString isolatedText(const QString& text);

}  // namespace nubo
