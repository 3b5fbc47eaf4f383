#pragma once

class QWidget;

namespace nubo {

// Keeps Qt's idea of the active window in step with X's keyboard focus. Qt
// learns which window is active only from X's focus events, and can lose one:
// a FocusIn that reaches a window while a modal dialog blocks it is passed on
// to the dialog and forgotten, and a FocusOut Qt still counts for a window it
// destroyed (a dialog gone before its last events were read) leaves no window
// active once Qt's short wait for a FocusIn ends. X's focus then rests on the
// window and no further event comes: asking the window manager to activate a
// window that already has the focus changes nothing.

// Asks X where its focus is: when on `window`, shown and blocked by no modal
// dialog, Qt is told again and the answer is true.
bool retellXFocus(QWidget* window);

// From now on, whenever no window of the application is active to Qt while
// X's focus is on one of them, Qt is told again; and whenever a popup, dialog
// or other window of the application goes while Qt's focus window is one of
// them and no window counts active (a focus change told while a popup was
// open, which QApplication passes over), that window is made the active one.
// Called once, at the start.
void keepActiveWindowWithX();

}  // namespace nubo
