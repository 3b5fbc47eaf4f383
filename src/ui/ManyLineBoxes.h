#pragma once

class QWidget;

namespace nubo {

// Every many-line text box lets Tab move on to the next control, as a one-line
// field does (Shift+Tab goes back), rather than writing a tab character the
// keyboard could never leave by; and it is outlined while it has the focus.
// A rich text viewer (QTextBrowser) keeps Tab for walking its links. Installed
// once, on the application, before the first window is built.
// A paste into one (the paste keys, or a middle click for the selection) when
// the clipboard or selection holds nothing leaves the box as it was.
void installManyLineBoxes();

// Marks `box` (a QPlainTextEdit or QTextEdit) as one whose text is split at
// tabs: there Ctrl+Tab types the tab that Tab no longer does, and the box's
// accessible description says so.
void splitsAtTabs(QWidget* box);

// Sets the room between `box`'s border (a QPlainTextEdit or QTextEdit) and its
// text. It is the document's margin, never a padding of the box: a padding
// lies outside the text area, where a middle click pastes nothing and a click
// places no cursor.
void setTextInset(QWidget* box, int inset);

}  // namespace nubo
