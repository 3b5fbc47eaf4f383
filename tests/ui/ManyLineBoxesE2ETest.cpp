// Pasting into many-line boxes on a real X display. With no program owning
// the clipboard or the selection (every new login until something is copied)
// each paste gesture leaves the box as it was and the program alive; with
// text there, the same gestures paste it.
#include "ui/ManyLineBoxes.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace nubo {
namespace {
namespace many_line_paste {

// QPlainTextEdit and QTextEdit share no base class with toPlainText and moveCursor, so closures
// over each give the loops below one shape. They hold bare pointers to the boxes and are valid
// only while the window lives.
struct Box {
    const char* kind;
    std::function<QString()> text;
    // A keyboard paste goes in at the text cursor, so it must stand at the end for the pasted
    // words to follow the old ones.
    std::function<void()> toEnd;
    QWidget* widget;
    // The viewport of the scroll area: mouse events go there, while keys go to the box itself.
    QWidget* textArea;
};

struct Gesture {
    const char* name;
    std::function<void(const Box&)> make;
};

TEST(ManyLineBoxesE2E, APasteWithNothingToPasteLeavesTheBoxAsItWasAndOneWithTextPastesIt) {
    installManyLineBoxes();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* plain = new QPlainTextEdit(QStringLiteral("Before"), &window);
    auto* rich = new QTextEdit(&window);
    rich->setPlainText(QStringLiteral("Before"));
    column->addWidget(plain);
    column->addWidget(rich);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "the fault only shows with X's clipboard";

    const QList<Box> boxes{
        {"plain", [plain] { return plain->toPlainText(); }, [plain] { plain->moveCursor(QTextCursor::End); }, plain,
         plain->viewport()},
        {"rich", [rich] { return rich->toPlainText(); }, [rich] { rich->moveCursor(QTextCursor::End); }, rich,
         rich->viewport()},
    };
    const QList<Gesture> gestures{
        {"Ctrl+V", [](const Box& box) { QTest::keyClick(box.widget, Qt::Key_V, Qt::ControlModifier); }},
        {"Shift+Insert", [](const Box& box) { QTest::keyClick(box.widget, Qt::Key_Insert, Qt::ShiftModifier); }},
        {"middle click", [](const Box& box) {
             // A middle click pastes where it lands, not at the old cursor. Near the bottom right
             // corner, past the short text, that is the end of the document.
             QTest::mouseClick(box.textArea, Qt::MiddleButton, {}, box.textArea->rect().bottomRight() - QPoint(4, 4));
         }},
    };

    QClipboard* clipboard = QGuiApplication::clipboard();
    // Clipboard and selection are two separate buffers on X, and the first round means something
    // only if both are empty.
    ASSERT_TRUE(clipboard->text().isEmpty() && clipboard->text(QClipboard::Selection).isEmpty())
        << "a program owns the clipboard or the selection on this display";
    for (const Box& box : boxes)
        for (const Gesture& gesture : gestures) {
            box.toEnd();
            gesture.make(box);
            EXPECT_EQ(box.text(), QStringLiteral("Before")) << box.kind << " box, " << gesture.name;
        }

    // Different words in the two buffers show which one a gesture read.
    clipboard->setText(QStringLiteral(" pasted"));
    clipboard->setText(QStringLiteral(" chosen"), QClipboard::Selection);
    for (const Box& box : boxes)
        for (const Gesture& gesture : gestures) {
            // Read afresh each time because the pastes add up: "Before", then "Before pasted",
            // "Before pasted pasted" and "Before pasted pasted chosen".
            const QString before = box.text();
            box.toEnd();
            gesture.make(box);
            // The std::string makes this compare characters; two char pointers would compare
            // addresses.
            const QString added = gesture.name == std::string("middle click") ? QStringLiteral(" chosen")
                                                                              : QStringLiteral(" pasted");
            EXPECT_EQ(box.text(), before + added) << box.kind << " box, " << gesture.name;
        }
}

}  // namespace many_line_paste
}  // namespace
}  // namespace nubo
