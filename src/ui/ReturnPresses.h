#pragma once

#include <QList>

class QLineEdit;
class QPushButton;

namespace nubo {

// Return or keypad Enter in any of `fields` presses `button` while it is
// enabled, and does nothing while it is not: the default button of a form
// that is not a dialog, where Qt gives none (setDefault does nothing there);
// assistive technology reads it as the default button. In a dialog, the
// form's primary button is the dialog's default button instead (setDefault),
// or Return would press it twice.
void pressOnReturn(QPushButton* button, const QList<QLineEdit*>& fields);

// Return or keypad Enter presses the push or tool button that has the focus
// outside a dialog, as Space does; Qt's buttons take neither there. In a
// dialog Qt's own rule stays: Return presses the focused push button or the
// dialog's default button. Installed once, on the application, before the
// first window is built.
void installReturnPresses();

}  // namespace nubo
