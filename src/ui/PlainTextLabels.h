#pragma once

namespace nubo {

// Every label shows its text as the characters it holds, unless the code that
// made it asked for rich text (and so escaped what it put in the markup).
// Qt reads a label's, a tool tip's or a message box's text as HTML whenever it
// looks like some, and rich text loads whatever its pictures and style sheets
// name (a file, a data: URL) through Qt's own decoders on the window's thread,
// before any resource handler of the program is asked. Names, titles, file
// names and replies come from other people. Installed once, on the
// application, before the first window is built.
void installPlainTextLabels();

}  // namespace nubo
