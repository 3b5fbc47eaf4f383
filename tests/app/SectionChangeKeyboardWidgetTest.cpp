// Where the keyboard goes when the section changes under it: on the new
// page's first control, whole in view, never on the window's floating
// buttons after the page that left nor, after a dialog that was open over
// the change, on whatever comes first in the window; never by itself on
// Settings' "Sign out", which one Space would press. The sign-in that opens
// the workspace hands it to the first page's first control the same way, and
// Tab walks the sign-in screen in the order it shows.
#include "app/KeyboardAccess.h"
#include "app/KeyboardPermissionSetupView.h"
#include "app/RegularWorkspace.h"
#include "app/Sidebar.h"
#include "app/SidebarModel.h"
#include "app/WexaRegistrationView.h"
#include "platform/fake/FakeKeyTap.h"
#include "support/KeyboardTab.h"
#include "support/MnemonicText.h"
#include "support/ScrollVisibility.h"
#include "support/TestApplication.h"
#include "support/TestTime.h"
#include "support/WindowActivation.h"
#include "ui/FocusInSight.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace nubo;

namespace {

QString describe(const QWidget* widget) {
    if (!widget) return QStringLiteral("nothing");
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    const QString name = button && !button->text().isEmpty() ? button->text() : widget->accessibleName();
    return QString::fromLatin1(widget->metaObject()->className()) + QStringLiteral(" \"") + name + QLatin1Char('"');
}

class SectionChangeKeyboard : public ::testing::Test, protected test::TestApplication {
protected:
    void SetUp() override {
        if (signsInFirst) signIn();
        view->resize(920, 660);
        view->show();
        ASSERT_TRUE(test::waitUntilActiveItself(view.get()));
    }

    bool signsInFirst = true;

    // As on a desktop that lets Nubo read the keys: no permission card leads the pages.
    void grantKeyboardAccess() {
        auto& tap = static_cast<FakeKeyTap&>(*platform.keyTap);
        tap.ready = KeyboardReadiness{true, true, true};
        tap.install();
        app->keyboardAccess().refreshAccess();
    }

    // The page's first control, passing over a "Sign out" the keyboard must not land on.
    QWidget* firstControlOfPage() const {
        auto* workspace = view->findChild<RegularWorkspace*>();
        if (!workspace || !workspace->page()) return nullptr;
        for (QWidget* stop : tabStopsIn(workspace->page())) {
            const auto* button = qobject_cast<const QAbstractButton*>(stop);
            if (!button || button->text() != QStringLiteral("Sign out")) return stop;
        }
        return nullptr;
    }

    QAbstractButton* shownButton(const QString& name) const {
        auto* workspace = view->findChild<RegularWorkspace*>();
        for (QAbstractButton* button : workspace->page()->findChildren<QAbstractButton*>())
            if ((shownText(button->text()) == name || button->accessibleName() == name) && button->isVisible())
                return button;
        return nullptr;
    }

    // Waits for the keyboard to land on the new page's first control; what is wrong otherwise.
    std::string keyboardOffTheFirstControl() const {
        QWidget* first = nullptr;
        if (!test::waitFor([&] { return (first = firstControlOfPage()) && first->isVisible(); }))
            return "the new page shows no control";
        test::waitFor([&] { return QApplication::focusWidget() == first; });
        for (int turn = 0; turn < 4; ++turn) QCoreApplication::processEvents();
        if (QApplication::focusWidget() == first) return {};
        return "the keyboard is on " + describe(QApplication::focusWidget()).toStdString() + ", not on " +
               describe(first).toStdString();
    }
};

TEST_F(SectionChangeKeyboard, TheKeyboardLandsOnTheNewPagesFirstControl) {
    const struct {
        const char* how;
        bool underDialog;
    } changes[] = {{"asked for by the page's control", false}, {"while a dialog is open over the window", true}};
    for (const char* section : {"Collections", "Settings"})
        for (const auto& change : changes) {
            const std::string how = std::string(section) + ", " + change.how;
            // Without it Settings would start with the permission card's button.
            if (section == std::string("Settings")) grantKeyboardAccess();
            app->navigation().setSection(QStringLiteral("Dashboard"));
            QAbstractButton* asking = nullptr;
            ASSERT_TRUE(test::waitFor([&] { return (asking = shownButton(QStringLiteral("Open collections"))); })) << how;
            test::tabInto(asking);
            ASSERT_EQ(QApplication::focusWidget(), asking) << how;
            if (change.underDialog) {
                QDialog dialog(view.get());
                dialog.open();
                ASSERT_TRUE(test::waitUntilActiveItself(&dialog)) << how;
                app->navigation().setSection(QString::fromLatin1(section));
                QCoreApplication::processEvents();
                QTest::keyClick(&dialog, Qt::Key_Escape);
                ASSERT_FALSE(dialog.isVisible()) << how;
                view->activateWindow();
                ASSERT_TRUE(test::waitUntilActiveItself(view.get())) << how;
            } else {
                // As a control's answer does, the "Save result as shortcut" of an app's output among them.
                app->navigation().setSection(QString::fromLatin1(section));
            }
            EXPECT_EQ(keyboardOffTheFirstControl(), "") << how;
            EXPECT_TRUE(test::shownWhole(QApplication::focusWidget())) << how;
        }
    // Tab still reaches "Sign out": it is Settings' first stop, before the keyboard's landing place.
    QAbstractButton* signOut = shownButton(QStringLiteral("Sign out"));
    ASSERT_TRUE(signOut);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), signOut) << describe(QApplication::focusWidget()).toStdString();
}

// The Dashboard's cards that lead to another section hand the keyboard to
// the new page however they are pressed: by keys, or by assistive technology
// while the keyboard rests elsewhere (here on the sidebar's row of the
// section, as after a visit to it). The collection builder's cards are left
// out: that page puts the keyboard on the collection's name itself.
TEST_F(SectionChangeKeyboard, TheDashboardsCardsHandTheKeyboardToTheirPage) {
    for (const bool byKeys : {true, false})
        for (const auto& [card, section] : {std::pair{"Make something new", SidebarModel::appBuilderSection},
                                            std::pair{"Create an app", SidebarModel::appBuilderSection},
                                            std::pair{"Marketplace", QStringLiteral("Marketplace")}}) {
            const std::string how = std::string(card) + (byKeys ? " by keys" : " by assistive technology");
            app->navigation().setSection(QStringLiteral("Dashboard"));
            QAbstractButton* pressed = nullptr;
            ASSERT_TRUE(test::waitFor([&] { return (pressed = shownButton(QString::fromLatin1(card))); })) << how;
            if (byKeys) {
                test::tabInto(pressed);
                ASSERT_EQ(QApplication::focusWidget(), pressed) << how;
                QTest::keyClick(pressed, Qt::Key_Space);
            } else {
                closeKeyboardSheet();
                test::tabInto(view->findChild<Sidebar*>()->rowButton(section));
                QAccessibleInterface* read = QAccessible::queryAccessibleInterface(pressed);
                ASSERT_TRUE(read && read->actionInterface()) << how;
                read->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            }
            ASSERT_EQ(app->navigation().section(), section) << how;
            EXPECT_EQ(keyboardOffTheFirstControl(), "") << how;
        }
}

class SignInKeyboard : public SectionChangeKeyboard {
protected:
    SignInKeyboard() { signsInFirst = false; }

    template <typename T>
    T* onScreen(const char* name) const {
        auto* registration = view->findChild<WexaRegistrationView*>();
        return registration ? registration->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }

    // Fills the sign-in screen in the mode asked for and presses Return, by keys.
    void signInByKeys(bool creating) {
        auto* mode = onScreen<QAbstractButton>(creating ? "createModeButton" : "signInModeButton");
        ASSERT_TRUE(mode);
        QTest::mouseClick(mode, Qt::LeftButton);
        for (const char* field : {"usernameField", "passwordField", "confirmPasswordField"}) {
            auto* edit = onScreen<QLineEdit>(field);
            ASSERT_TRUE(edit) << field;
            if (!edit->isVisible()) continue;
            test::tabInto(edit);
            QTest::keyClicks(edit, field == std::string("usernameField") ? QStringLiteral("alice") : QStringLiteral("password1"));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(test::waitFor([this] { return app->account().isAuthenticated(); }));
        waitUntilLoaded();
        // The fake keyboard tap is not trusted: the permission sheet opens over the
        // workspace, and the keyboard comes back to the window once it is closed.
        if (auto* sheet = view->findChild<KeyboardPermissionSetupView*>()) {
            ASSERT_TRUE(test::waitUntilActiveItself(sheet));
            QTest::keyClick(sheet, Qt::Key_Escape);
            view->activateWindow();
            ASSERT_TRUE(test::waitUntilActiveItself(view.get()));
        }
    }
};

// The first sign-in lands on the Dashboard's first control; a sign-in after
// signing out of Settings on Settings' first setting, not on "Sign out".
TEST_F(SignInKeyboard, TheKeyboardLandsOnTheFirstPagesFirstControl) {
    signInByKeys(true);
    EXPECT_EQ(keyboardOffTheFirstControl(), "");

    app->navigation().setSection(QStringLiteral("Settings"));
    QAbstractButton* signOut = nullptr;
    ASSERT_TRUE(test::waitFor([&] { return (signOut = shownButton(QStringLiteral("Sign out"))); }));
    test::tabInto(signOut);
    QTest::keyClick(signOut, Qt::Key_Space);
    ASSERT_FALSE(app->account().isAuthenticated());
    grantKeyboardAccess();
    signInByKeys(false);
    ASSERT_EQ(app->navigation().section(), QStringLiteral("Settings"));
    EXPECT_EQ(keyboardOffTheFirstControl(), "");
}

// Tab and Shift+Tab go round every control of the sign-in screen in the order
// they show, top to bottom: the mode picker, the fields, the main button.
TEST_F(SignInKeyboard, TabWalksTheScreenInTheOrderItShows) {
    // Typing starts in the username field, the mode picker above it notwithstanding.
    ASSERT_TRUE(test::waitFor([this] { return QApplication::focusWidget() == onScreen<QLineEdit>("usernameField"); }))
        << describe(QApplication::focusWidget()).toStdString();
    for (const bool creating : {true, false}) {
        const std::string how = creating ? "creating" : "signing in";
        auto* mode = onScreen<QAbstractButton>(creating ? "createModeButton" : "signInModeButton");
        ASSERT_TRUE(mode) << how;
        QTest::mouseClick(mode, Qt::LeftButton);
        QList<QWidget*> order{mode};
        for (const char* field : {"usernameField", "passwordField", "confirmPasswordField"}) {
            auto* edit = onScreen<QLineEdit>(field);
            ASSERT_TRUE(edit) << field;
            edit->setText(QStringLiteral("password1"));
            if (edit->isVisible()) order << edit;
        }
        auto* primary = onScreen<QAbstractButton>("primaryButton");
        ASSERT_TRUE(primary && primary->isEnabled()) << how;
        order << primary;

        // From the username field, twice round each way.
        const int from = 1;
        for (const bool forward : {true, false}) {
            order.at(from)->setFocus(Qt::OtherFocusReason);
            QStringList walked, expected;
            for (int step = 0; step < 2 * int(order.size()); ++step) {
                const int at = int((from + (forward ? step : -step) + 2 * order.size()) % order.size());
                expected << order.at(at)->objectName();
                walked << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("nothing"));
                if (forward)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                else
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            }
            EXPECT_EQ(walked.join(QStringLiteral(" → ")).toStdString(), expected.join(QStringLiteral(" → ")).toStdString())
                << how << (forward ? ", Tab" : ", Shift+Tab");
        }
    }
}

}  // namespace
