/*
 * Checks the floating add menu from the outside, by simulated mouse clicks and widget geometry.
 * The menu is first driven alone, through unfolding, its entries, the order of its signal and
 * folding. The fixture then puts it in a running application's view, where its place, its hit
 * area, the room that pages leave for it and the target of its entries are checked. Those tests
 * sign in first, because the menu is hidden until then. Positions are mapped into one common
 * widget before they are compared, since the menu, its button and its entries each have their own
 * coordinates.
 */
#include "app/AppActions.h"
#include "app/CropOverlay.h"
#include "app/FloatingControls.h"
#include "app/QuickAddMenu.h"
#include "app/ScreenCrop.h"
#include "app/SidebarModel.h"
#include "app/sections/SectionRegistry.h"
#include "app/VoiceSearchActions.h"
#include "core/DB.h"
#include "core/WexaAccountStore.h"
#include "shortcuts/editor/ShortcutEditorHost.h"
#include "speech/VoiceSearchAssistant.h"
#include "support/TestApplication.h"
#include "support/TestTime.h"
#include "transfer/BulkMediaSheet.h"
#include "transfer/BulkSheet.h"
#include "trigger/TriggerContext.h"
#include "ui/SymbolIcons.h"

#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace nubo {
namespace {

// A null widget counts as not shown. Visibility is asked relative to the root, so the answer does
// not depend on whether the root itself is on screen.
bool shown(const QWidget* widget, const QWidget* root) { return widget && widget->isVisibleTo(root); }

TEST(QuickAddMenu, UnfoldsFiveEntriesAndFoldsBeforeEachOne) {
    QuickAddMenu menu;
    menu.show();
    QToolButton* button = menu.button();
    EXPECT_EQ(button->toolTip(), "Add shortcuts or crop the screen");
    EXPECT_EQ(button->property("symbol").toString(), "plus");
    for (const QuickAddMenu::Item& item : QuickAddMenu::items()) EXPECT_FALSE(shown(menu.entry(item.action), &menu));

    const QStringList titles{"From clipboard", "New shortcut", "Paste many", "Bulk media", "Crop Screen"};
    const QStringList symbols{"doc.on.clipboard", "plus.circle", "text.insert", "photo.stack", "crop.rotate"};
    // The spy is not cleared between passes, so after pass i it must hold i + 1 signals: one after
    // the first entry, five after the last.
    QSignalSpy chosen(&menu, &QuickAddMenu::chosen);
    for (int i = 0; i < titles.size(); ++i) {
        // Every pass relies on the previous entry's click having folded the menu. If it were still
        // open, this click would fold it and the assertion below would stop the test.
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(menu.quickAddExpanded());
        EXPECT_EQ(button->property("symbol").toString(), "xmark");
        const QuickAddMenu::Item& item = QuickAddMenu::items()[i];
        EXPECT_EQ(item.title, titles[i]);
        EXPECT_EQ(item.symbol, symbols[i]);
        EXPECT_FALSE(symbolGlyph(item.symbol).isEmpty()) << item.symbol.toStdString();
        QPushButton* entry = menu.entry(item.action);
        ASSERT_TRUE(shown(entry, &menu));
        EXPECT_EQ(entry->text(), titles[i]);
        // Entries stand one above the other, in table order, over the button.
        if (i > 0) EXPECT_GT(entry->mapTo(&menu, QPoint()).y(), menu.entry(QuickAddMenu::items()[i - 1].action)->mapTo(&menu, QPoint()).y());
        // Y grows downwards, so a smaller value means higher up.
        EXPECT_LT(entry->mapTo(&menu, QPoint()).y(), button->mapTo(&menu, QPoint()).y());

        bool foldedFirst = false;
        // The state is sampled while the signal is being emitted. Looking after the click would
        // show a folded menu even if it had folded too late. The lambda writes to a local of this
        // pass, so it is disconnected before that local goes.
        const auto check = QObject::connect(&menu, &QuickAddMenu::chosen, &menu, [&] { foldedFirst = !menu.quickAddExpanded(); });
        QTest::mouseClick(entry, Qt::LeftButton);
        QObject::disconnect(check);
        EXPECT_TRUE(foldedFirst) << titles[i].toStdString();
        EXPECT_EQ(button->property("symbol").toString(), "plus");
        // An assertion rather than an expectation, as reading the last signal below needs a list
        // that is not empty.
        ASSERT_EQ(chosen.size(), i + 1);
        EXPECT_EQ(chosen.back().first().value<QuickAddMenu::Action>(), item.action);
    }
    // The button folds an open menu as well.
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(menu.quickAddExpanded());
}

// The application base is constructed before the fixture's body runs, so the view already exists
// there and gets a fixed size for the geometry checks.
class FloatingControlsTest : public ::testing::Test, protected test::TestApplication {
protected:
    FloatingControlsTest() {
        view->resize(920, 660);
        view->show();
    }
    QuickAddMenu* menu() { return view->findChild<QuickAddMenu*>(); }
    // The first click toggles, so the menu must be folded on entry; an open one would fold and its
    // entry would be hidden when clicked.
    void choose(QuickAddMenu::Action action) {
        QTest::mouseClick(menu()->button(), Qt::LeftButton);
        QTest::mouseClick(menu()->entry(action), Qt::LeftButton);
    }
};

TEST_F(FloatingControlsTest, StandAboveVoiceSearchOnlyWhileSignedIn) {
    ASSERT_NE(menu(), nullptr);
    EXPECT_FALSE(shown(menu(), view.get())) << "nothing floats over the sign-in screen";
    signIn();
    ASSERT_TRUE(shown(menu(), view.get()));
    QWidget* voice = app->voiceSearch().assistant();
    ASSERT_TRUE(shown(voice, view.get()));
    // The button sits inside the menu, so its rectangle is rebuilt in the view's coordinates
    // before it is compared with the assistant's.
    const QRect add = QRect(menu()->button()->mapTo(view.get(), QPoint()), menu()->button()->size());
    EXPECT_LT(add.bottom(), voice->geometry().top());
    // QRect's right edge is the last column inside it, hence the extra 1: in a view 920 wide, an
    // inset of 20 puts it at column 899.
    EXPECT_EQ(add.right(), view->width() - FloatingControls::inset - 1);
    // Bottom is inclusive as well: a button ending at row 599 above an assistant starting at row
    // 612 leaves 612 - 599 - 1 = 12 rows between them.
    EXPECT_EQ(voice->geometry().top() - add.bottom() - 1, FloatingControls::spacing);

    // Unfolded, the menu stays inside the window and keeps its button in place.
    QTest::mouseClick(menu()->button(), Qt::LeftButton);
    const QRect unfolded = QRect(menu()->button()->mapTo(view.get(), QPoint()), menu()->button()->size());
    EXPECT_EQ(unfolded, add);
    EXPECT_GE(menu()->geometry().top(), 0);

    // The menu is still unfolded here, so signing out has to fold it as well as hide it.
    app->account().signOut();
    EXPECT_FALSE(shown(menu(), view.get()));
    EXPECT_FALSE(menu()->quickAddExpanded());
}

// Only the round buttons and the shown entries take the mouse: the corners of
// their boxes and the gaps beside them are the page's.
TEST_F(FloatingControlsTest, TakeOnlyTheClicksOfTheirVisibleButtons) {
    signIn();
    QWidget* voice = app->voiceSearch().assistant();
    // Finds the widget that would receive a click at a point given in the widget's own
    // coordinates. childAt honours masks, so a point cut out of a round button falls through to
    // what lies beneath.
    const auto taker = [&](QWidget* widget, QPoint at) { return view->childAt(widget->mapTo(view.get(), at)); };
    // The containers count as floating too, not just their buttons: an invisible box that
    // swallowed a click would keep it from the page. No hit at all counts as the page's.
    const auto floating = [&](const QWidget* hit) {
        return hit && (menu()->isAncestorOf(hit) || hit == menu() || voice->isAncestorOf(hit) || hit == voice);
    };
    QToolButton* plus = menu()->button();
    EXPECT_EQ(taker(plus, plus->rect().center()), plus);
    EXPECT_FALSE(floating(taker(plus, QPoint(2, 2)))) << "the corner of the round button";
    EXPECT_FALSE(floating(taker(menu(), QPoint(1, 1))));
    EXPECT_FALSE(floating(taker(voice, QPoint(2, 2))));
    EXPECT_FALSE(floating(taker(voice, QPoint(voice->width() - 3, voice->height() - 3))));

    // Unfolded, beside the narrower entries and the button lies the page.
    QTest::mouseClick(plus, Qt::LeftButton);
    ASSERT_TRUE(menu()->quickAddExpanded());
    for (const QuickAddMenu::Item& item : QuickAddMenu::items()) {
        QPushButton* entry = menu()->entry(item.action);
        EXPECT_EQ(taker(entry, entry->rect().center()), entry) << item.title.toStdString();
    }
    EXPECT_FALSE(floating(taker(menu(), QPoint(1, plus->mapTo(menu(), plus->rect().center()).y()))));
}

// Scrolled to its end, no page keeps a control under the floating buttons:
// the last row's delete button and the resizer's save button come clear.
TEST_F(FloatingControlsTest, EveryPageScrollsItsLastControlsClearOfTheFloatingButtons) {
    signIn();
    QList<Clip> clips;
    for (int i = 0; i < 12; ++i)
        clips.append(Clip{.key = QStringLiteral("/f%1").arg(i), .name = QStringLiteral("Floating %1").arg(i)});
    app->db().setClips(clips);
    QWidget* voice = app->voiceSearch().assistant();
    // The united rectangle also covers the gap between the two buttons, so a page's control may
    // not come to rest there either.
    const QRect floating = QRect(menu()->button()->mapTo(view.get(), QPoint()), menu()->button()->size())
                               .united(voice->geometry());
    for (const QString& section : SidebarModel::sections()) {
        if (!app->sections().scrolls(section) || section == SidebarModel::browserSection) continue;
        app->navigation().setSection(section);
        auto* scroll = view->findChild<QScrollArea*>(QStringLiteral("pageScroll"));
        ASSERT_TRUE(scroll) << section.toStdString();
        // The new section must be laid out before its scroll bar is read; otherwise the maximum
        // could be out of date and the page would stop short of its end.
        view->layout()->activate();
        QCoreApplication::processEvents();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        // Controls scrolled out of the viewport are clipped and cannot be covered, so they are
        // left out by comparing with this rectangle.
        const QRect visible(scroll->viewport()->mapTo(view.get(), QPoint()), scroll->viewport()->size());
        for (QAbstractButton* control : scroll->widget()->findChildren<QAbstractButton*>()) {
            if (!control->isVisibleTo(view.get())) continue;
            const QRect at(control->mapTo(view.get(), QPoint()), control->size());
            if (at.isEmpty() || !visible.intersects(at)) continue;   // rows still being laid out have no height
            EXPECT_FALSE(at.intersects(floating))
                << section.toStdString() << ": "
                << (control->accessibleName().isEmpty() ? control->text() : control->accessibleName()).toStdString() << " at "
                << at.x() << "," << at.y() << " " << at.width() << "x" << at.height() << "; floating " << floating.x() << ","
                << floating.y() << " " << floating.width() << "x" << floating.height() << "; visible bottom " << visible.bottom()
                << "; scrolled " << scroll->verticalScrollBar()->value() << "/" << scroll->verticalScrollBar()->maximum();
        }
    }
}

TEST_F(FloatingControlsTest, EntriesReachTheEditorTheSheetsAndTheCrop) {
    signIn();
    // An empty clipboard: only the notice.
    choose(QuickAddMenu::Action::FromClipboard);
    EXPECT_EQ(app->state().notice(), ShortcutEditorHost::emptyClipboardNotice);
    EXPECT_FALSE(menu()->quickAddExpanded());

    // A group is set beforehand so that the empty one expected below proves that the entry clears
    // it, not that it was empty all along.
    app->editor().setEditorDefaultGroup(QStringLiteral("Work"));
    choose(QuickAddMenu::Action::NewShortcut);
    EXPECT_TRUE(app->editor().editor());
    EXPECT_FALSE(app->editor().chosen().has_value());
    EXPECT_EQ(app->editor().editorDefaultGroup(), "") << "no collection is preselected";
    app->editor().setEditor(false);

    choose(QuickAddMenu::Action::PasteMany);
    // The sheet may open after the click has returned, so it is waited for. It is then deleted, so
    // that the next choice starts without it.
    EXPECT_TRUE(nubo::test::waitFor([&] { return view->findChild<BulkSheet*>() != nullptr; }, 2000));
    delete view->findChild<BulkSheet*>();
    choose(QuickAddMenu::Action::BulkMedia);
    EXPECT_TRUE(nubo::test::waitFor([&] { return view->findChild<BulkMediaSheet*>() != nullptr; }, 2000));
    delete view->findChild<BulkMediaSheet*>();

    ScreenCrop& crop = app->actions().screenCrop();
    QPixmap screen(40, 30);
    screen.fill(Qt::darkCyan);
    // Stands in for the real screen capture with a 40 by 30 picture and a matching area. The
    // expectation inside runs at the moment of the grab, when an open menu would end up in the
    // picture.
    crop.setGrabber([&] {
        EXPECT_FALSE(menu()->quickAddExpanded()) << "the menu is folded before the screen is taken";
        return ScreenCrop::Shot{screen, QRect(0, 0, 40, 30)};
    });
    choose(QuickAddMenu::Action::CropScreen);
    // The capture is already marked as running when the click returns, while the overlay may come
    // later and is waited for.
    EXPECT_TRUE(crop.captureInProgress());
    EXPECT_TRUE(nubo::test::waitFor([&] { return crop.overlay() != nullptr; }, 2000));
    delete crop.overlay();
}

}  // namespace
}  // namespace nubo
