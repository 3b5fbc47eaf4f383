// After "+" → "Crop Screen" the resizer opened on the crop with the keyboard
// still on "+", and the page scrolled to its status line with its title out
// of view: the keyboard goes to the resizer's first control, the title in view.
#include "app/AppActions.h"
#include "app/CropOverlay.h"
#include "app/QuickAddMenu.h"
#include "app/ScreenCrop.h"
#include "app/SidebarModel.h"
#include "studio/resizer/MediaResizerPage.h"
#include "support/Animations.h"
#include "support/KeyboardTab.h"
#include "support/ScrollVisibility.h"
#include "support/TestApplication.h"
#include "support/TestTime.h"
#include "support/WindowActivation.h"
#include "ui/FocusInSight.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace nubo {
namespace {

struct CropToResizer : ::testing::Test, protected test::TestApplication {};

TEST_F(CropToResizer, TheKeyboardGoesToTheResizersFirstControlWithItsTitleInView) {
    signIn();
    view->resize(920, 660);
    view->show();
    ASSERT_TRUE(test::waitUntilActiveItself(view.get()));
    ScreenCrop& crop = app->actions().screenCrop();
    QPixmap screen(400, 300);
    screen.fill(Qt::darkCyan);
    crop.setGrabber([&] { return ScreenCrop::Shot{screen, QRect(0, 0, 400, 300)}; });
    // Beside the browser panel the page also scrolls sideways.
    for (const bool panel : {false, true}) {
        SCOPED_TRACE(panel ? "beside the browser panel" : "without the panel");
        app->navigation().setSection(QStringLiteral("Dashboard"));
        app->navigation().setBrowserSidePanelVisible(panel);
        // The crop is asked for with the panel open, not while it opens.
        ASSERT_TRUE(test::waitFor([&] { return !test::animating(view.get()); }));
        auto* menu = view->findChild<QuickAddMenu*>();
        ASSERT_TRUE(menu);
        test::tabInto(menu->button());
        QTest::keyClick(menu->button(), Qt::Key_Space);
        QPushButton* entry = menu->entry(QuickAddMenu::Action::CropScreen);
        ASSERT_TRUE(test::waitFor([&] { return entry->isVisible(); }));
        entry->setFocus(Qt::TabFocusReason);
        QTest::keyClick(entry, Qt::Key_Space);
        ASSERT_TRUE(test::waitFor([&] { return crop.overlay() != nullptr; }));
        QSignalSpy finished(&crop, &ScreenCrop::captureFinished);
        emit crop.overlay()->chosen(QRect(10, 10, 200, 120));
        ASSERT_TRUE(finished.wait(test::scaledMs(5000)));

        MediaResizerPage* resizer = nullptr;
        ASSERT_TRUE(test::waitFor([&] { return (resizer = page<MediaResizerPage>()) && resizer->isVisible(); }));
        QLabel* title = nullptr;
        for (QLabel* label : resizer->findChildren<QLabel*>())
            if (label->text() == "Crop Image") title = label;
        ASSERT_TRUE(title);
        view->activateWindow();   // the overlay had the keys
        ASSERT_TRUE(test::waitUntilActiveItself(view.get()));
        ASSERT_TRUE(test::waitFor([&] { return resizer->isAncestorOf(QApplication::focusWidget()); }))
            << "the keyboard is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName().toStdString() : "nothing");
        QCoreApplication::processEvents();   // what the keyboard's move scrolls
        EXPECT_TRUE(test::shownWhole(title));
        // Beside the panel the shortcut field does not fit whole beside the
        // title: the keyboard goes to the first control in view, as from a card.
        EXPECT_EQ(QApplication::focusWidget(), firstControlInView(resizer));
        EXPECT_TRUE(test::shownWhole(QApplication::focusWidget()));
    }
}

}  // namespace
}  // namespace nubo
