#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace nubo::test {

// Puts the keyboard on `control` with a real Tab from the stop before it: a
// window learns that the keyboard is what moves about in it from Tab keys, not
// from a focus set by the program with a Tab reason.
inline void tabInto(QWidget* control) {
    control->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(control, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
}

}  // namespace nubo::test
