#include "ui/ScreenSizedToolTips.h"

#include "support/TestTime.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QLabel>
#include <QScreen>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

QLabel* visibleTipLabel() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->inherits("QTipLabel") && top->isVisible()) return static_cast<QLabel*>(top);
    return nullptr;
}

// How Qt comes to show a tip: made afresh for a widget's own tool tip, or
// the one already shown given another text.
enum class TipRoad { New, Reused };

class ScreenSizedToolTips : public ::testing::Test {
protected:
    void SetUp() override {
        installScreenSizedToolTips();
        owner.resize(300, 200);
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    }
    void TearDown() override {
        QToolTip::hideText();
        EXPECT_TRUE(test::waitFor([] { return !visibleTipLabel(); }));
    }

    // The tip showing `text` for a pointer resting at `pointer`, over the owner.
    QLabel* showTip(const QString& text, QPoint pointer, TipRoad road) {
        QToolTip::hideText();
        if (!test::waitFor([] { return !visibleTipLabel(); })) return nullptr;
        QCursor::setPos(pointer);
        QCoreApplication::processEvents();
        if (road == TipRoad::Reused) {
            QToolTip::showText(pointer, QStringLiteral("Shown first"), &owner);
            if (!visibleTipLabel()) return nullptr;
            QToolTip::showText(pointer, text, &owner);
        } else {
            owner.setToolTip(text);
            QHelpEvent hover(QEvent::ToolTip, owner.mapFromGlobal(pointer), pointer);
            QApplication::sendEvent(&owner, &hover);
        }
        return test::waitFor([] { return visibleTipLabel() != nullptr; }) ? visibleTipLabel() : nullptr;
    }

    QWidget owner;
};

struct TipCase {
    const char* name;
    QString text;
};

}  // namespace

// A stranger's text of thousands of lines, or of one line of 100,000
// characters, made a tip taller or wider than the screen, partly off it: it
// shows what fits beside the pointer, inside the screen and clear of the
// pointer, the last line ending with "…", however Qt came to show it.
TEST_F(ScreenSizedToolTips, ALongTextShowsWhatFitsOnTheScreen) {
    QStringList lines;
    for (int i = 0; i < 5000; ++i) lines << QStringLiteral("line %1").arg(i);
    const TipCase cases[] = {
        {"thousands of short lines", lines.join(u'\n')},
        {"a line of 100,000 characters in words", QStringLiteral("word ").repeated(20'000)},
        {"a line of 100,000 characters without a space", QString(100'000, u'x')},
    };
    const QRect area = owner.screen()->geometry();
    // Low on the screen: the room above the pointer is the larger.
    const QPoint pointer(area.center().x(), area.y() + area.height() * 7 / 10);
    for (const TipCase& c : cases)
        for (const TipRoad road : {TipRoad::New, TipRoad::Reused}) {
            SCOPED_TRACE(std::string(c.name) + (road == TipRoad::New ? ", a new tip" : ", a tip shown again"));
            QLabel* tip = showTip(c.text, pointer, road);
            ASSERT_NE(tip, nullptr);
            const QRect shown = tip->geometry();
            EXPECT_TRUE(area.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
            EXPECT_FALSE(shown.contains(pointer));
            EXPECT_TRUE(tip->text().endsWith(u'…')) << tip->text().right(40).toStdString();
            // As many lines as the room above the pointer holds, not one.
            EXPECT_GT(shown.height(), area.height() / 2);
        }
}

// A tip that fits, wrapped by Qt or not, is left as Qt made it.
TEST_F(ScreenSizedToolTips, ATipThatFitsIsLeftAsItIs) {
    const TipCase cases[] = {
        {"a short tip", QStringLiteral("Include hidden collections")},
        {"a paragraph Qt wraps", QStringLiteral("A sentence of a description that runs on. ").repeated(14)},
    };
    const QRect area = owner.screen()->geometry();
    const QPoint pointer(area.center().x(), area.y() + area.height() / 3);
    for (const TipCase& c : cases)
        for (const TipRoad road : {TipRoad::New, TipRoad::Reused}) {
            SCOPED_TRACE(std::string(c.name) + (road == TipRoad::New ? ", a new tip" : ", a tip shown again"));
            QLabel* tip = showTip(c.text, pointer, road);
            ASSERT_NE(tip, nullptr);
            EXPECT_EQ(tip->text(), c.text);
            EXPECT_GT(tip->y(), pointer.y());
            EXPECT_TRUE(area.contains(tip->geometry()));
        }
}
