/*
 * Sends wheel events to controls inside a scrolling page and checks who reacts: the control when
 * it has the focus, otherwise the page. The fixture builds and activates the page with the focus
 * on a plain line edit, and wheelOver imitates the window system's delivery. Each test first turns
 * the wheel without focus, then gives the control the focus and turns it again.
 */
#include "ui/WheelGuard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace nubo;

namespace {

// A page that scrolls, holding value controls and an editor of many lines.
struct WheelGuardPage : ::testing::Test {
    WheelGuardPage() {
        installWheelGuard();
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        combo->addItems({QStringLiteral("CreateImage"), QStringLiteral("Invoices"), QStringLiteral("Notes")});
        slider->setRange(0, 100);
        slider->setValue(50);
        spin->setValue(5);
        QStringList lines;
        for (int i = 0; i < 200; ++i) lines << QStringLiteral("line %1").arg(i);
        editor->setPlainText(lines.join(u'\n'));
        editor->setFixedHeight(120);
        // The layout and setWidget below hand these widgets to the page, which deletes them; the
        // raw member pointers own nothing once this is done.
        for (QWidget* widget : std::initializer_list<QWidget*>{other, combo, spin, slider, editor}) column->addWidget(widget);
        // Makes the content far taller than the 300-pixel page, so a wheel event that reaches the
        // page has room to scroll it.
        column->addSpacing(2000);
        page.setWidget(content);
        page.setWidgetResizable(true);
        page.resize(400, 300);
        page.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
        page.activateWindow();
        // A widget gets the keyboard focus only in an active window, so setFocus has to wait for
        // this.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&page));
        // The pointer is over them, the typing goes elsewhere.
        other->setFocus();
        EXPECT_TRUE(other->hasFocus());
    }
    // One notch of the wheel, downwards, over `widget`, as the window system
    // delivers it: to the widget under the pointer, then up its parents while ignored.
    void wheelOver(QWidget* widget) {
        const QPoint at = widget->rect().center();
        // An angle delta of -120 is one standard notch, eighths of a degree for 15 degrees, and
        // negative means downwards.
        QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        for (QWidget* receiver = widget; receiver; receiver = receiver->parentWidget()) {
            // A receiver that ignores the event clears the flag, so it is set again before each
            // parent is tried. Otherwise a parent that handles the event without touching the flag
            // would look as if it had ignored it.
            event.setAccepted(true);
            if (QApplication::sendEvent(receiver, &event) && event.isAccepted()) return;
            // Wheel events do not climb out of a window into its parent window.
            if (receiver->isWindow()) return;
        }
    }
    int pageScroll() const { return page.verticalScrollBar()->value(); }

    QScrollArea page;
    QLineEdit* other = new QLineEdit;
    QComboBox* combo = new QComboBox;
    QSpinBox* spin = new QSpinBox;
    QSlider* slider = new QSlider(Qt::Horizontal);
    QPlainTextEdit* editor = new QPlainTextEdit;
};

}  // namespace

TEST_F(WheelGuardPage, AValueControlTakesTheWheelOnlyWithTheFocus) {
    // StrongFocus takes in Tab and click but not the wheel. With WheelFocus, turning the wheel
    // over a control would give it the focus and so let it change its value.
    for (QWidget* control : std::initializer_list<QWidget*>{combo, spin, slider})
        EXPECT_EQ(control->focusPolicy(), Qt::StrongFocus) << control->metaObject()->className();

    // Unfocused: the values stay and the page scrolls.
    int scrolled = pageScroll();
    wheelOver(combo);
    EXPECT_EQ(combo->currentText(), "CreateImage");
    EXPECT_GT(pageScroll(), scrolled);
    // The pointer over a spin box is really over its inner line edit, so the event starts there
    // and climbs to the spin box.
    wheelOver(spin->findChild<QLineEdit*>());
    EXPECT_EQ(spin->value(), 5);
    wheelOver(slider);
    EXPECT_EQ(slider->value(), 50);
    EXPECT_FALSE(combo->hasFocus() || spin->hasFocus() || slider->hasFocus());

    // Focused: the wheel changes the value, and the page stays where it is.
    page.verticalScrollBar()->setValue(0);
    combo->setFocus();
    ASSERT_TRUE(combo->hasFocus());
    // Read again after the focus has moved, so that only the wheel's own effect is compared.
    scrolled = pageScroll();
    wheelOver(combo);
    EXPECT_EQ(combo->currentText(), "Invoices");
    EXPECT_EQ(pageScroll(), scrolled);
}

TEST_F(WheelGuardPage, AnEditorInAScrollingPageScrollsOnlyWithTheFocus) {
    QScrollBar* lines = editor->verticalScrollBar();
    // 200 lines do not fit in a height of 120 pixels; without a range to scroll, the check for 0
    // below would prove nothing.
    ASSERT_GT(lines->maximum(), 0);
    const int scrolled = pageScroll();
    // The viewport, not the editor itself, is the widget under the pointer in a scroll area.
    wheelOver(editor->viewport());
    EXPECT_EQ(lines->value(), 0);
    EXPECT_GT(pageScroll(), scrolled);

    editor->setFocus();
    ASSERT_TRUE(editor->hasFocus());
    const int pageBefore = pageScroll();
    wheelOver(editor->viewport());
    EXPECT_GT(lines->value(), 0);
    EXPECT_EQ(pageScroll(), pageBefore);
}
