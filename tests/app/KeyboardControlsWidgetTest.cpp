/*
 * Drives controls with real key events and reads back focus, accessible state and painted pixels:
 * segmented controls, many-line text boxes, removal confirmations and plain buttons. The fixture
 * shows the signed-in window and waits until it is active, because a widget gets the keyboard only
 * in the active window. The helpers that probe a control return its faults as text, and a test
 * expects that list to be empty, so one run reports several faults. The focus check ends by
 * clearing the focus, so whoever calls it must set the focus again before sending keys.
 */
#include "app/MainView.h"
#include "app/sections/SectionRegistry.h"
#include "app/SidebarModel.h"
#include "collections/CollectionLibraryPage.h"
#include "collections/CollectionLibraryWorkspace.h"
#include "shortcuts/editor/ShortcutEditorHost.h"
#include "shortcuts/list/ShortcutManagementToolbar.h"
#include "shortcuts/list/ShortcutSelection.h"
#include "support/TestApplication.h"
#include "support/TestTime.h"
#include "support/WindowActivation.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

using namespace nubo;

namespace {

// Walks from the object up to its topmost parent and prepends each step, so the path reads from
// the root down, as in "/QWidget#page/QPushButton". Steps without an object name show just their
// class.
QString describe(const QObject* object) {
    QString path;
    for (const QObject* at = object; at; at = at->parent())
        path.prepend(QStringLiteral("/") + QString::fromLatin1(at->metaObject()->className()) +
                     (at->objectName().isEmpty() ? QString() : QStringLiteral("#") + at->objectName()));
    return path;
}

// The band along the widget's edges, where an outline is drawn: a caret or a
// hover inside never reaches it.
QImage edges(QWidget* widget) {
    // One fixed format without alpha makes two grabs comparable pixel by pixel and lets setPixel
    // take a plain colour value.
    const QImage whole = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage band = whole.copy();
    // Blackens the inside and leaves a frame three image pixels wide: at a height of 30, rows 3 to
    // 26 are cleared, and 0 to 2 and 27 to 29 stay. An image of six pixels or fewer in either
    // direction is kept whole.
    for (int y = 3; y < whole.height() - 3; ++y)
        for (int x = 3; x < whole.width() - 3; ++x) band.setPixel(x, y, 0);
    return band;
}

// True when the widget's edges look different with the focus than without:
// its focus is drawn, not only held.
bool drawsItsFocus(QWidget* widget) {
    // A page that has just opened may still be placing its own first focus.
    for (int attempt = 0; attempt < 3 && !widget->hasFocus(); ++attempt) {
        // The Tab reason matters, since a style may draw the focus only when the keyboard brought
        // it. A wait that runs out is not a failure yet: the loop asks again, up to three times.
        widget->setFocus(Qt::TabFocusReason);
        test::waitFor([widget] { return widget->hasFocus(); });
        QCoreApplication::processEvents();
    }
    // A widget that cannot take the focus counts as one that does not draw it, so callers report
    // both under the same fault.
    if (!widget->hasFocus()) return false;
    // The focused picture has to be taken before clearFocus; the second grab comes after the
    // events have run, so a repaint queued by the change is in it.
    const QImage focused = edges(widget);
    widget->clearFocus();
    QCoreApplication::processEvents();
    return focused != edges(widget);
}

// Shares the signed-in application with its tests and makes sure that no dialog stands between
// them and the main window.
class KeyboardControls : public ::testing::Test, protected test::TestApplication {
protected:
    void SetUp() override {
        signIn();
        view->resize(1280, 810);
        view->show();
        ASSERT_TRUE(test::waitUntilActiveItself(view.get()));
        closeSheets();
    }
    // Hidden dialogs can remain among the top-level widgets, so visibility decides what counts as
    // open.
    static QList<QDialog*> openSheets() {
        QList<QDialog*> open;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* sheet = qobject_cast<QDialog*>(window); sheet && sheet->isVisible()) open << sheet;
        return open;
    }
    // The list is complete before the first reject, so closing a dialog does not disturb the walk
    // over the top-level widgets. The main window is activated last, once the sheets have given up
    // the keyboard.
    void closeSheets() {
        for (QDialog* sheet : openSheets()) sheet->reject();
        QCoreApplication::processEvents();
        view->activateWindow();
        ASSERT_TRUE(test::waitUntilActiveItself(view.get()));
    }
};

// A segmented control: its segments, the ones of one group that read as choices.
QList<QList<QAbstractButton*>> segmentedControlsUnder(QWidget* root) {
    // Finds controls through their button groups, not by class. A group needs two visible buttons
    // marked as choices; with one there is nothing to move between. The group's button order is
    // kept, and segmentFaults takes it as the order from left to right.
    QList<QList<QAbstractButton*>> controls;
    for (QButtonGroup* group : root->findChildren<QButtonGroup*>()) {
        QList<QAbstractButton*> segments;
        for (QAbstractButton* button : group->buttons())
            if (button->isVisible() && button->property("nuboAccessibleChoice").toBool()) segments << button;
        if (segments.size() >= 2) controls << segments;
    }
    return controls;
}

// What is wrong with the keys of one segmented control: one Tab stop on the
// chosen segment that Tab leaves and Shift+Tab comes back to, Left and Right
// that move and choose, segments read as radio buttons with their checked
// state, and the focused segment outlined.
QStringList segmentFaults(const QList<QAbstractButton*>& segments) {
    // The list must not be empty, as its first segment is read at once. The order of checks
    // counts: the arrow walk starts from the focus that the Tab and Shift+Tab check leaves behind.
    QStringList faults;
    const QString name = describe(segments.first());
    const auto chosen = [&] {
        for (QAbstractButton* segment : segments)
            if (segment->isChecked()) return segment;
        return static_cast<QAbstractButton*>(nullptr);
    };
    // Compares what a screen reader is told with the buttons' own checked state. A segment with no
    // accessible interface fails the whole control.
    const auto readsAsChoices = [&] {
        for (QAbstractButton* segment : segments) {
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(segment);
            if (!node || node->role() != QAccessible::RadioButton || bool(node->state().checked) != segment->isChecked())
                return false;
        }
        return true;
    };
    // With nothing chosen yet, the first segment stands in as the expected Tab stop.
    QAbstractButton* start = chosen() ? chosen() : segments.first();
    int stops = 0;
    for (QAbstractButton* segment : segments)
        if (segment->focusPolicy() & Qt::TabFocus) ++stops;
    // The Tab bit is also part of the strong and wheel focus policies, so those count as stops
    // too. Three segments that all accept Tab give 3 here and fail, even though the chosen one is
    // among them.
    if (stops != 1 || !(start->focusPolicy() & Qt::TabFocus)) faults << QStringLiteral("not one Tab stop on the chosen segment: ") + name;
    if (!readsAsChoices()) faults << QStringLiteral("segments do not read as radio buttons with their state: ") + name;
    if (!drawsItsFocus(start)) faults << QStringLiteral("focused segment not outlined: ") + name;

    // drawsItsFocus has just cleared the focus, so it is set again before Tab.
    start->setFocus(Qt::TabFocusReason);
    QTest::keyClick(start, Qt::Key_Tab);
    QWidget* after = QApplication::focusWidget();
    if (segments.contains(after)) faults << QStringLiteral("Tab stays in the control: ") + name;
    else if (after) {
        // Qt reports Shift+Tab as its own key, Backtab, with Shift held.
        QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
        if (QApplication::focusWidget() != start) faults << QStringLiteral("Shift+Tab does not come back: ") + name;
    }

    // To the far end and back, each key choosing the segment it lands on.
    for (const auto& [key, step] : {std::pair{Qt::Key_Right, 1}, std::pair{Qt::Key_Left, -1}}) {
        // With three segments and the middle one chosen, Right goes from 1 to 2 and stops because
        // 3 is out of range; Left then goes 2, 1, 0 and stops at -1. Wrapping round at the ends is
        // therefore not tried.
        for (;;) {
            auto* here = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
            if (!here || !segments.contains(here)) {
                // Further keys would go to some other control, so the walk ends here.
                faults << QStringLiteral("the keys left the control: ") + name;
                return faults;
            }
            const qsizetype next = segments.indexOf(here) + step;
            if (next < 0 || next >= segments.size()) break;
            // The spy is in place before the key. A segment that is merely set checked emits no
            // clicked and counts 0, and one pressed twice counts 2; both fail.
            QSignalSpy clicked(segments.at(next), &QAbstractButton::clicked);
            QTest::keyClick(here, key);
            if (QApplication::focusWidget() != segments.at(next) || !segments.at(next)->isChecked() ||
                clicked.count() != 1) {
                faults << QStringLiteral("%1 does not move to and choose \"%2\": ")
                                  .arg(QKeySequence(key).toString(), segments.at(next)->text()) +
                              name;
                return faults;
            }
            if (!readsAsChoices()) faults << QStringLiteral("checked state not read after a key: ") + name;
        }
    }
    // Back to where it was, so the page shows what it showed.
    if (!start->isChecked()) start->click();
    return faults;
}

}  // namespace

TEST_F(KeyboardControls, EverySegmentedControlIsOneTabStopWhoseArrowsMoveAndChoose) {
    int checked = 0;
    for (const char* section : {"Settings", "Nubo Studio"}) {
        app->navigation().setSection(QString::fromUtf8(section));
        // Expects rather than asserts, so a section that shows no control is reported and the next
        // one is still tried.
        EXPECT_TRUE(test::waitFor([this] { return !segmentedControlsUnder(view.get()).isEmpty(); })) << section;
        // Found again after each: a choice may rebuild what the page shows.
        for (qsizetype i = 0; i < segmentedControlsUnder(view.get()).size(); ++i) {
            ++checked;
            const QStringList faults = segmentFaults(segmentedControlsUnder(view.get()).at(i));
            EXPECT_TRUE(faults.isEmpty()) << section << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
        }
    }
    // Guards against a walk that found nothing, which would otherwise report no faults and pass.
    EXPECT_GE(checked, 2);
}

TEST_F(KeyboardControls, TabLeavesEveryManyLineBoxForwardAndTheBoxShowsItsFocus) {
    // Each box the user types in: in the sheets that open here, and on every section's page.
    const auto boxesUnder = [](QWidget* root) {
        // QPlainTextEdit and QTextEdit share only the scroll area as a base, hence two searches
        // and a list of that type. QTextBrowser is a QTextEdit for reading, so it is left out by
        // class as well.
        QList<QAbstractScrollArea*> boxes;
        for (QPlainTextEdit* box : root->findChildren<QPlainTextEdit*>())
            if (box->isVisible() && box->isEnabled() && !box->isReadOnly()) boxes << box;
        for (QTextEdit* box : root->findChildren<QTextEdit*>())
            if (box->isVisible() && box->isEnabled() && !box->isReadOnly() && !qobject_cast<QTextBrowser*>(box)) boxes << box;
        return boxes;
    };
    const auto boxFaults = [](QAbstractScrollArea* box) {
        QStringList faults;
        const QString name = describe(box);
        // The cast holds because boxesUnder puts only these two kinds in the list.
        const auto text = [box] {
            if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) return plain->toPlainText();
            return static_cast<QTextEdit*>(box)->toPlainText();
        };
        if (!drawsItsFocus(box)) faults << QStringLiteral("no focus drawn: ") + name;
        box->setFocus(Qt::TabFocusReason);
        // Both kinds of box insert a tab character by default, so the text is compared as well as
        // the focus.
        const QString before = text();
        QTest::keyClick(box, Qt::Key_Tab);
        // Focus that moves to a widget inside the box has not left it.
        if (box->hasFocus() || box->isAncestorOf(QApplication::focusWidget())) faults << QStringLiteral("Tab does not leave: ") + name;
        if (text() != before) faults << QStringLiteral("Tab wrote into the box: ") + name;
        return faults;
    };

    int checked = 0;
    app->editor().newShortcut();
    QDialog* sheet = nullptr;
    // The condition also stores the sheet it found, so the pointer is set once the wait succeeds.
    ASSERT_TRUE(test::waitFor([&] { return !openSheets().isEmpty() && (sheet = openSheets().first()); }));
    ASSERT_TRUE(test::waitUntilActiveItself(sheet));
    const QList<QAbstractScrollArea*> inSheet = boxesUnder(sheet);
    ASSERT_FALSE(inSheet.isEmpty()) << "no box in \"New shortcut\"";
    for (QAbstractScrollArea* box : inSheet) {
        ++checked;
        const QStringList faults = boxFaults(box);
        EXPECT_TRUE(faults.isEmpty()) << "New shortcut:\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
    }
    // The sheet has to go before the sections are walked, or the main window would not have the
    // keyboard.
    closeSheets();

    for (const auto& section : SectionRegistry::shared().sections()) {
        const QString name = section->info().name;
        if (name == SidebarModel::browserSection) continue;
        app->navigation().setSection(name);
        QCoreApplication::processEvents();
        for (QAbstractScrollArea* box : boxesUnder(view.get())) {
            ++checked;
            const QStringList faults = boxFaults(box);
            EXPECT_TRUE(faults.isEmpty()) << name.toStdString() << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
        }
    }
    EXPECT_GE(checked, 2);
}

TEST_F(KeyboardControls, EveryConfirmationOfARemovalOpensOnCancel) {
    // The shortcut is filed under the new collection, so the same one can be removed by all three
    // roads below.
    app->db().setCollections(app->db().collections() + QStringList{QStringLiteral("Team notes")});
    app->db().setClips(app->db().clips() + QList<Clip>{Clip{.key = QStringLiteral("/standup"), .name = QStringLiteral("Stand-up"),
                                                            .text = QStringLiteral("Today"), .group = QStringLiteral("Team notes")}});
    // Counted after the addition. Each confirmation is answered without removing anything, so this
    // number must still hold after every road.
    const qsizetype clips = app->db().clips().size();
    const Clip clip = app->db().clips().last();
    // Each road has to return while its confirmation is open, since the loop below looks for the
    // box only after ask() comes back.
    const std::vector<std::pair<const char*, std::function<void()>>> removals = {
        {"a shortcut, from its editor", [&] { app->editor().askToDelete(clip); }},
        {"the ticked shortcuts of My shortcuts",
         [&] {
             app->navigation().setSection(QStringLiteral("My shortcuts"));
             QCoreApplication::processEvents();
             // toggleMode switches either way, so it is called only when selecting is off;
             // otherwise it would end the mode the next line needs.
             if (!app->selection().selectingShortcuts()) app->selection().toggleMode();
             app->selection().toggleSelection(clip);
             view->findChild<ShortcutManagementToolbar*>()->confirmDeleteSelected();
         }},
        {"the ticked shortcuts of a collection",
         [&] {
             app->navigation().setSection(QStringLiteral("Collections"));
             QCoreApplication::processEvents();
             CollectionLibraryWorkspace& workspace = view->findChild<CollectionLibraryPage*>()->workspace();
             workspace.selectCollection(QStringLiteral("Team notes"));
             // The collection's rows may arrive after it is selected, and first() below needs at
             // least one.
             test::waitFor([&] { return !workspace.pageShortcuts().isEmpty(); });
             workspace.setSelectingShortcuts(true);
             workspace.toggleShortcutSelection(workspace.pageShortcuts().first().id);
             workspace.present(&CollectionLibraryWorkspace::showBulkDelete);
         }},
    };
    for (const auto& [what, ask] : removals) {
        ask();
        QMessageBox* box = nullptr;
        ASSERT_TRUE(test::waitFor([&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* shown = qobject_cast<QMessageBox*>(window); shown && shown->isVisible()) box = shown;
            return box != nullptr;
        })) << what;
        ASSERT_TRUE(test::waitUntilActiveItself(box)) << what;
        QAbstractButton* cancel = box->button(QMessageBox::Cancel);
        ASSERT_NE(cancel, nullptr) << what;
        // Three separate settings: the default button answers Return, the focus decides where keys
        // land, and the escape button answers Escape. A box can have one right and another wrong.
        EXPECT_EQ(box->defaultButton(), cancel) << what;
        EXPECT_EQ(QApplication::focusWidget(), cancel) << what;
        EXPECT_EQ(box->escapeButton(), cancel) << what;
        // Return, the key a user presses without reading, removes nothing.
        QPointer<QMessageBox> watched = box;
        // The box may be deleted as it closes, so a cleared pointer and a hidden box both count as
        // gone.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(test::waitFor([&] { return !watched || !watched->isVisible(); })) << what;
        // Asserts rather than expects: with the shortcut gone, the roads that follow would have
        // nothing to ask about.
        ASSERT_EQ(app->db().clips().size(), clips) << what;
        // A box left open would be found by the next road's search in place of its own.
        if (watched) watched->close();
        QCoreApplication::processEvents();
    }
}

TEST_F(KeyboardControls, ReturnAndEnterPressAFocusedButtonOutsideADialogOnce) {
    // One kind of button: make builds it as a child of the window it is given, and pressesOfIt is
    // how many clicks one key press must cause.
    struct Case {
        const char* what;
        bool inDialog;
        std::function<QAbstractButton*(QWidget*)> make;
        int pressesOfIt;
    };
    const std::vector<Case> cases = {
        {"a push button", false, [](QWidget* in) { return new QPushButton(QStringLiteral("Save"), in); }, 1},
        {"a tool button", false,
         [](QWidget* in) {
             auto* tool = new QToolButton(in);
             tool->setText(QStringLiteral("+"));
             return tool;
         },
         1},
        // Already its own default: Qt presses it, and only once.
        {"an auto-default push button", false,
         [](QWidget* in) {
             auto* push = new QPushButton(QStringLiteral("Go"), in);
             push->setAutoDefault(true);
             return push;
         },
         1},
        // A dialog keeps Qt's rule: Return goes to its default button.
        {"a button beside a dialog's default", true,
         [](QWidget* in) {
             auto* push = new QPushButton(QStringLiteral("Hide"), in);
             // A focused auto-default button becomes the dialog's default and would take Return
             // itself; switched off, the key goes to "OK" and this button counts 0.
             push->setAutoDefault(false);
             return push;
         },
         0},
    };
    for (const Case& c : cases) {
        // Return is the main key and Enter the one on the number pad, which Qt sends with the
        // keypad modifier. Four cases with two keys make eight windows.
        for (const auto& [key, modifiers] : {std::pair{Qt::Key_Return, Qt::KeyboardModifiers(Qt::NoModifier)},
                                             std::pair{Qt::Key_Enter, Qt::KeyboardModifiers(Qt::KeypadModifier)}}) {
            // A new window for each key keeps the disabled button of one round out of the next.
            // The window owns the widgets made in it, so they go with it, also when an assertion
            // ends the test early.
            std::unique_ptr<QWidget> window(c.inDialog ? new QDialog : new QWidget);
            auto* row = new QHBoxLayout(window.get());
            row->addWidget(new QLineEdit(window.get()));
            QAbstractButton* button = c.make(window.get());
            row->addWidget(button);
            QPushButton* dialogDefault = nullptr;
            if (c.inDialog) {
                dialogDefault = new QPushButton(QStringLiteral("OK"), window.get());
                dialogDefault->setDefault(true);
                row->addWidget(dialogDefault);
            }
            window->show();
            ASSERT_TRUE(test::waitUntilActiveItself(window.get())) << c.what;
            button->setFocus(Qt::TabFocusReason);
            QSignalSpy pressed(button, &QAbstractButton::clicked);
            QTest::keyClick(button, key, modifiers);
            // An exact count: 1 also rules out a key handled twice, once by the button and once by
            // something around it.
            EXPECT_EQ(pressed.count(), c.pressesOfIt) << c.what << " " << QKeySequence(key).toString().toStdString();
            // The spy keeps its total, so the same number again means that the second key added no
            // press: 1 stays 1, and 0 stays 0 in the dialog.
            button->setEnabled(false);
            QTest::keyClick(window.get(), key, modifiers);
            EXPECT_EQ(pressed.count(), c.pressesOfIt) << c.what << ": pressed while disabled";
        }
    }
}
