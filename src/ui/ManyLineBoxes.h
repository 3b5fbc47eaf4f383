#pragma once

namespace nubo {

// Every many-line text box lets Tab move on to the next control, as a one-line
// field does (Shift+Tab goes back), rather than writing a tab character the
// keyboard could never leave by; and it is outlined while it has the focus.
// A rich text viewer (QTextBrowser) keeps Tab for walking its links. Installed
// once, on the application, before the first window is built.
void installManyLineBoxes();

}  // namespace nubo
