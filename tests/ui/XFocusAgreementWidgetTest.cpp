// The window the keyboard's focus came back to while a popup was still open
// (a file dialog's path completer, left open as the dialog closed) takes the
// keys once the popup goes: Qt passes over a focus change told in that order.
#include "support/TestTime.h"
#include "support/WindowActivation.h"
#include "ui/FocusInSight.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

namespace nubo {
namespace {
namespace focus_after_popup {

TEST(XFocusAgreement, AWindowFocusedWhileAPopupWasOpenIsActiveOnceThePopupGoes) {
    installFocusInSight();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->addWidget(new QPushButton(QStringLiteral("First"), &window));
    auto* opener = new QPushButton(QStringLiteral("Import CSV…"), &window);
    column->addWidget(opener);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(test::waitUntilActiveItself(&window));
    opener->setFocus(Qt::TabFocusReason);

    // A dialog over the window, with a popup of its own open.
    auto* dialog = new QWidget(&window, Qt::Dialog);
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(test::waitUntilActiveItself(dialog));
    QPointer<QWidget> popup = new QWidget(dialog, Qt::Popup);
    popup->resize(120, 80);
    popup->show();
    ASSERT_EQ(QApplication::activePopupWidget(), popup.data());

    // The dialog closes; the focus comes back to the window while the popup
    // is still open; then the dialog goes, and its popup with it.
    dialog->hide();
    window.windowHandle()->requestActivate();
    ASSERT_TRUE(test::waitFor([&] { return QGuiApplication::focusWindow() == window.windowHandle(); }));
    delete dialog;
    ASSERT_FALSE(popup);

    EXPECT_TRUE(test::waitUntilActiveItself(&window)) << "the window has the focus and takes no keys";
    EXPECT_EQ(QApplication::focusWidget(), opener) << "the keyboard is not back where it was";
}

}  // namespace focus_after_popup
}  // namespace
}  // namespace nubo
