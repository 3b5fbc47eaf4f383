// Qt's active window against X's keyboard focus on a real desktop: when Qt
// is told the window lost the focus and no FocusIn follows, while X's focus
// stays on the window, the window still takes keys again, with the keyboard
// where it was.
#include "support/TestTime.h"
#include "support/WindowActivation.h"
#include "ui/FocusInSight.h"

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

// After Qt's headers: Xlib's macros would rename Qt's own words.
#include <X11/Xlib.h>

namespace nubo {
namespace {
namespace x_focus_agreement {

::Window xFocus(Display* display) {
    ::Window focused = 0;
    int revertTo = 0;
    XGetInputFocus(display, &focused, &revertTo);
    return focused;
}

TEST(XFocusAgreementE2E, AWindowXKeepsTheFocusOfIsActiveAgainAfterAFocusOutNoFocusInFollowed) {
    installFocusInSight();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Focus owner"));
    auto* column = new QVBoxLayout(&window);
    column->addWidget(new QPushButton(QStringLiteral("First"), &window));
    auto* second = new QPushButton(QStringLiteral("Second"), &window);
    column->addWidget(second);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(test::waitUntilActiveItself(&window));
    second->setFocus(Qt::TabFocusReason);

    // Our own connection to X, as another client would have.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const ::Window own = window.windowHandle()->winId();
    ASSERT_TRUE(test::waitFor([&] { return xFocus(display) == own; }));

    // The FocusOut Qt counts for a window it destroyed, which X never follows
    // with a FocusIn: its focus never left.
    bool lost = false;
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &window, [&](QWindow* now) { lost = lost || !now; });
    XEvent focusOut{};
    focusOut.xfocus.type = FocusOut;
    focusOut.xfocus.window = own;
    focusOut.xfocus.mode = NotifyNormal;
    focusOut.xfocus.detail = NotifyNonlinear;
    XSendEvent(display, own, False, FocusChangeMask, &focusOut);
    XFlush(display);
    ASSERT_TRUE(test::waitFor([&] { return lost; })) << "Qt never counted the window inactive";

    EXPECT_TRUE(test::waitFor([&] { return QApplication::activeWindow() == &window; }))
        << "the window never took keys again";
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_EQ(xFocus(display), own);
    XCloseDisplay(display);
}

}  // namespace x_focus_agreement
}  // namespace
}  // namespace nubo
