/*
 * Drives the registration screen through its own widgets, found by object name, while an in-memory
 * keyring stands in for the system one. Each test fills the fields, presses the main button or a
 * key, waits until the account store is no longer busy, then compares the label, its colour, the
 * signals and the store's state. Store work ends off the call that began it, so a result read
 * before that wait would be too early. The last test leaves the form aside and checks the brand
 * mark with and without an image.
 */
#include "app/BrandImage.h"
#include "app/WexaRegistrationModel.h"
#include "app/WexaRegistrationView.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "core/MemorySecretStore.h"
#include "core/WexaAccountStore.h"
#include "support/TestTime.h"
#include "ui/AccessibleControls.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace nubo;

namespace {

const QString tooShort = QStringLiteral("Use a password with at least 8 characters.");
const QString mismatch = QStringLiteral("The passwords do not match.");

// GoogleTest builds a new fixture for each test, so no account, typed text or keyring item passes
// from one test to the next.
class SignInScreen : public ::testing::Test {
protected:
    // As the application does at start, before any window.
    static void SetUpTestSuite() { installAccessibleControls(); }
    // The members are already constructed when this runs, so the in-memory keyring is in place
    // before a test body can press anything. TearDown unsets it while the keyring object still
    // exists, since members are destroyed only after TearDown.
    void SetUp() override { KeyStore::setBackend(&keyring); }
    void TearDown() override { KeyStore::setBackend(nullptr); }

    template <typename T>
    T* find(const char* name) {
        // The lookup goes by object name and type together: a widget renamed in the view, or
        // changed to another class, is reported here under the name that was asked for.
        T* widget = view.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void type(const char* field, const QString& text) {
        // Replaces the field's content rather than adding to it. Empty text counts as ASCII, as
        // all_of holds for an empty range, so no key is sent and the field just ends up cleared.
        QLineEdit* edit = find<QLineEdit>(field);
        edit->clear();
        // QTest types ASCII only; other text is put in as a paste would.
        const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; });
        if (ascii)
            QTest::keyClicks(edit, text);
        else
            edit->insert(text);
    }
    QString message() {
        // Most tests never show the view, so isVisible() would be false for its children.
        // isVisibleTo asks whether the label would appear if the view did; a hidden label reads as
        // an empty string, whatever text it still holds.
        QLabel* label = find<QLabel>("messageLabel");
        return label->isVisibleTo(&view) ? label->text() : QString();
    }
    // Meant to be compared with view.messageColor(true) for a success and view.messageColor(false)
    // for anything else, so no test fixes an actual colour.
    QColor messageColor() { return find<QLabel>("messageLabel")->palette().color(QPalette::WindowText); }
    // The keyring is asked off the main thread: wait for its answer.
    void press() {
        // Where the form refuses the click itself, the store never becomes busy and the wait has
        // nothing to wait for. The same helper therefore serves refused and accepted forms.
        QTest::mouseClick(find<QPushButton>("primaryButton"), Qt::LeftButton);
        EXPECT_TRUE(nubo::test::waitFor([this] { return !account.isBusy(); }, 10000));
    }

    // The order of declaration matters: account is built from defaults and view from account, and
    // destruction runs the other way, so the view goes before the store it uses.
    MemorySecretStore keyring;
    Defaults defaults;
    WexaAccountStore account{defaults};
    WexaRegistrationView view{account};
};

}  // namespace

TEST_F(SignInScreen, OpensInCreateModeAndSwitchingKeepsWhatWasTyped) {
    auto* confirm = find<QLineEdit>("confirmPasswordField");
    auto* primary = find<QPushButton>("primaryButton");
    EXPECT_EQ(find<QLabel>("titleLabel")->text(), QStringLiteral("Create your account"));
    EXPECT_TRUE(confirm->isVisibleTo(&view));
    EXPECT_TRUE(find<QLabel>("noEmailNote")->isVisibleTo(&view));
    EXPECT_EQ(primary->text(), QStringLiteral("Create local account"));
    EXPECT_FALSE(primary->isEnabled());
    EXPECT_EQ(message(), QString());

    // Both passwords are filled in and equal, which leaves the username as the one thing that can
    // keep the button disabled. Three spaces do not count as a name, while " alice " does.
    type("usernameField", QStringLiteral("   "));
    type("passwordField", QStringLiteral("password1"));
    type("confirmPasswordField", QStringLiteral("password1"));
    EXPECT_FALSE(primary->isEnabled()) << "a blank username";
    type("usernameField", QStringLiteral(" alice "));
    EXPECT_TRUE(primary->isEnabled());

    QTest::mouseClick(find<QPushButton>("signInModeButton"), Qt::LeftButton);
    EXPECT_EQ(find<QLabel>("titleLabel")->text(), QStringLiteral("Welcome back"));
    EXPECT_EQ(primary->text(), QStringLiteral("Sign in"));
    EXPECT_FALSE(confirm->isVisibleTo(&view));
    EXPECT_FALSE(find<QLabel>("noEmailNote")->isVisibleTo(&view));
    type("confirmPasswordField", QString());   // hidden, so not needed to sign in
    EXPECT_TRUE(primary->isEnabled());

    // Typed while the field is hidden. Both the widget and the model must still hold it after the
    // switch back, so changing mode may neither clear the field nor let the two drift apart.
    type("confirmPasswordField", QStringLiteral("kept"));
    QTest::mouseClick(find<QPushButton>("createModeButton"), Qt::LeftButton);
    EXPECT_TRUE(confirm->isVisibleTo(&view));
    EXPECT_EQ(confirm->text(), QStringLiteral("kept"));
    EXPECT_EQ(view.model().confirmPassword(), QStringLiteral("kept"));
}

TEST_F(SignInScreen, ChecksPasswordsBeforeAskingTheStore) {
    // An empty confirm means the case does not care about it; the loop then types a text that
    // differs from the password.
    struct Case { bool creating; const char* password; QString confirm; QString expected; };
    // The accented case spells each letter as e plus a combining mark: 14 UTF-16 units and 21
    // bytes, but 7 letters. A length check on units or bytes would let it pass the minimum of 8.
    // Its confirmation is identical, so length is the only possible objection. The last two cases
    // show that a trailing space and a change of case both count as differences.
    const Case cases[] = {
        {false, "1234567", {}, tooShort},
        {true, "1234567", QStringLiteral("1234567"), tooShort},
        // Seven letters written with combining accents are still seven.
        {true, "e\xcc\x81" "e\xcc\x81" "e\xcc\x81" "e\xcc\x81" "e\xcc\x81" "e\xcc\x81" "e\xcc\x81",
         QString::fromUtf8("e\xcc\x81" "e\xcc\x81" "e\xcc\x81" "e\xcc\x81" "e\xcc\x81" "e\xcc\x81" "e\xcc\x81"),
         tooShort},
        {true, "password1", QStringLiteral("password1 "), mismatch},
        {true, "password1", QStringLiteral("Password1"), mismatch},
    };
    for (const auto& c : cases) {
        // Set on the model rather than by clicking a mode button, so each case picks its mode
        // whatever the one before left.
        view.model().setCreating(c.creating);
        type("usernameField", QStringLiteral("alice"));
        type("passwordField", QString::fromUtf8(c.password));
        // For the sign-in case this types "x" against "1234567". The expected message is still the
        // one about length, so the confirmation plays no part when signing in.
        type("confirmPasswordField", c.confirm.isEmpty() ? QStringLiteral("x") : c.confirm);
        press();
        EXPECT_EQ(message(), c.expected) << c.password;
        EXPECT_EQ(messageColor(), view.messageColor(false));
    }
    // Checked after the loop, so the count covers all five cases together.
    EXPECT_EQ(keyring.reads, 0) << "the store must not be asked";
    EXPECT_TRUE(keyring.items.isEmpty());
    EXPECT_FALSE(account.isAuthenticated());
}

TEST_F(SignInScreen, SuccessSignsInAndTellsTheHost) {
    // Attached before any input, so the counts below are running totals: succeeded stands at 1
    // after the sign-up, stays at 1 through the refusals, and reaches 2 with the later sign-in.
    QSignalSpy succeeded(&view, &WexaRegistrationView::succeeded);
    QSignalSpy authenticated(&account, &WexaAccountStore::isAuthenticatedChanged);

    // Return in a field of an unfinished form does nothing; once it is complete it submits.
    type("usernameField", QStringLiteral("  Alice "));
    // Long enough at 9 characters, but the confirmation is still empty. Return must then stay
    // silent: no signal and no error message either.
    type("passwordField", QStringLiteral("password1"));
    QTest::keyClick(find<QLineEdit>("passwordField"), Qt::Key_Return);
    EXPECT_EQ(succeeded.count(), 0);
    EXPECT_EQ(message(), QString());
    type("confirmPasswordField", QStringLiteral("password1"));
    // Read as the form's default button, the one Return presses.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(find<QPushButton>("primaryButton"))->state().defaultButton);
    QTest::keyClick(find<QLineEdit>("confirmPasswordField"), Qt::Key_Return);
    EXPECT_TRUE(test::waitFor([this] { return !account.isBusy(); }));
    EXPECT_EQ(succeeded.count(), 1);
    // Stops the test on a wrong count, because the next line reads the first recorded emission.
    ASSERT_EQ(authenticated.count(), 1);
    EXPECT_TRUE(authenticated.at(0).at(0).toBool());
    EXPECT_TRUE(account.isAuthenticated());
    // Typed as "  Alice ": the store keeps the name trimmed and in lower case.
    EXPECT_EQ(account.currentUsername(), QStringLiteral("alice"));
    EXPECT_EQ(message(), QStringLiteral("Your local Nubo account is ready."));
    EXPECT_EQ(messageColor(), view.messageColor(true));

    // The store's own messages show as they change: sign-out is not a success.
    account.signOut();
    // There is no wait here: the message must already have changed when signOut() returns.
    EXPECT_EQ(message(), QStringLiteral("Signed out."));
    EXPECT_EQ(messageColor(), view.messageColor(false));

    // The fields still hold "  Alice " and its password. The name counts as taken only because it
    // is reduced to "alice" before the comparison.
    press();   // the same name again, still in create mode
    EXPECT_EQ(message(), QStringLiteral("That username already exists on this computer. Sign in instead."));
    EXPECT_EQ(succeeded.count(), 1);

    QTest::mouseClick(find<QPushButton>("signInModeButton"), Qt::LeftButton);
    // Also 9 characters, so it passes the length check and the refusal comes from the store's
    // comparison.
    type("passwordField", QStringLiteral("password2"));
    press();
    EXPECT_EQ(message(), QStringLiteral("Username or password is incorrect."));
    EXPECT_EQ(messageColor(), view.messageColor(false));
    type("passwordField", QStringLiteral("password1"));
    QTest::keyClick(find<QLineEdit>("passwordField"), Qt::Key_Return);   // signs in like the button
    EXPECT_TRUE(test::waitFor([this] { return !account.isBusy(); }));
    EXPECT_EQ(message(), QStringLiteral("Welcome back, alice."));
    EXPECT_EQ(messageColor(), view.messageColor(true));
    EXPECT_EQ(succeeded.count(), 2);
    EXPECT_TRUE(account.isAuthenticated());
}

TEST_F(SignInScreen, UnreachableKeyringIsShownAndNobodyIsSignedIn) {
    // Set before the press, so the sign-up itself meets the failure. The message is matched only
    // in part, which leaves the rest of its wording free.
    keyring.failing = true;
    QSignalSpy succeeded(&view, &WexaRegistrationView::succeeded);
    type("usernameField", QStringLiteral("alice"));
    type("passwordField", QStringLiteral("password1"));
    type("confirmPasswordField", QStringLiteral("password1"));
    press();
    EXPECT_TRUE(message().contains(QStringLiteral("system keyring"))) << message().toStdString();
    EXPECT_EQ(succeeded.count(), 0);
    EXPECT_FALSE(account.isAuthenticated());
}

// The keyring shows its unlock prompt and the user takes a while to answer:
// the screen never freezes, says what it waits for, and waits as long as the
// prompt is open; the account exists once the keyring has its password.
TEST_F(SignInScreen, ASignUpWaitingForTheKeyringSaysSoAndWaitsForItsAnswer) {
    // Must come before the click, or the keyring could answer before the waiting state is seen.
    keyring.hold();
    QSignalSpy succeeded(&view, &WexaRegistrationView::succeeded);
    type("usernameField", QStringLiteral("alice"));
    type("passwordField", QStringLiteral("password1"));
    type("confirmPasswordField", QStringLiteral("password1"));

    // A screen that asked the keyring on this thread would hang here.
    QTest::mouseClick(find<QPushButton>("primaryButton"), Qt::LeftButton);
    // Read straight after the click with no event loop in between: the busy state and the disabled
    // controls have to be set within the click, which keeps a second press from starting another
    // sign-up.
    EXPECT_TRUE(account.isBusy());
    EXPECT_FALSE(find<QPushButton>("primaryButton")->isEnabled());
    EXPECT_FALSE(find<QLineEdit>("usernameField")->isEnabled());
    EXPECT_TRUE(nubo::test::waitFor([this] { return message() == QStringLiteral("Waiting for the system keyring\u2026"); }, 10000))
        << message().toStdString();
    // Showing the notice must not end the attempt: the store stays busy, and nobody is signed in,
    // until release().
    EXPECT_TRUE(account.isBusy());
    EXPECT_FALSE(account.isAuthenticated());

    keyring.release();
    ASSERT_TRUE(nubo::test::waitFor([this] { return !account.isBusy(); }));
    EXPECT_TRUE(account.isAuthenticated());
    EXPECT_EQ(succeeded.count(), 1);
    EXPECT_EQ(message(), WexaAccountStore::readyMessage);
    EXPECT_TRUE(keyring.items.contains(WexaAccountStore::accountName("alice")));
    EXPECT_TRUE(find<QLineEdit>("usernameField")->isEnabled());
}

// A refusal changes nothing but the message: the keyboard stays on the button
// pressed with Space, or in the field where Return was pressed, and the next
// try starts from there.
TEST_F(SignInScreen, ARefusalLeavesTheKeyboardWhereThePressCameFrom) {
    // Registers alice through the store alone, without the form. Signing out leaves the account in
    // place, so creating it again is refused as taken and a different password is refused as
    // wrong.
    account.startRegistration(QStringLiteral("alice"), QStringLiteral("password1"));
    ASSERT_TRUE(test::waitFor([this] { return account.isAuthenticated(); }));
    account.signOut();
    // Keyboard focus exists only in an active window, so this test has to show the view and wait
    // for its activation.
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view, test::scaledMs(5000)));

    struct Case { bool creating; const char* password; const char* pressedIn; Qt::Key key; QString refusal; };
    const QString taken = QStringLiteral("That username already exists on this computer. Sign in instead.");
    const QString wrong = QStringLiteral("Username or password is incorrect.");
    // Both ways of submitting are tried in both modes. The passwords have 9 characters and are
    // typed alike in both fields, so the form's own checks pass and each refusal comes from the
    // store.
    const Case cases[] = {
        {true, "password1", "primaryButton", Qt::Key_Space, taken},
        {true, "password1", "confirmPasswordField", Qt::Key_Return, taken},
        {false, "password2", "primaryButton", Qt::Key_Space, wrong},
        {false, "password2", "passwordField", Qt::Key_Return, wrong},
    };
    for (const auto& c : cases) {
        const std::string road = std::string(c.pressedIn) + (c.creating ? " creating" : " signing in");
        view.model().setCreating(c.creating);
        type("usernameField", QStringLiteral("alice"));
        type("passwordField", QString::fromLatin1(c.password));
        type("confirmPasswordField", QString::fromLatin1(c.password));
        // Looked up as a plain QWidget, since the name may belong to a button or to a line edit.
        auto* pressed = find<QWidget>(c.pressedIn);
        pressed->setFocus(Qt::TabFocusReason);
        QTest::keyClick(pressed, c.key);
        // Shows that this key began a new attempt. Two cases in a row expect the same refusal, so
        // the text alone could be left from the one before.
        ASSERT_TRUE(account.isBusy()) << road;
        ASSERT_TRUE(test::waitFor([this] { return !account.isBusy(); })) << road;
        EXPECT_EQ(message(), c.refusal) << road;
        EXPECT_EQ(view.model().isCreating(), c.creating) << road;
        EXPECT_EQ(find<QLineEdit>("passwordField")->text(), QString::fromLatin1(c.password)) << road;
        // The controls are disabled while the store is busy, and Qt takes the focus from a widget
        // that gets disabled. Finding it here again means the screen gave it back after the
        // answer.
        const QWidget* focused = QApplication::focusWidget();
        EXPECT_EQ(focused, pressed) << road << ": the keyboard is on "
                                    << (focused ? focused->metaObject()->className() + (" " + focused->objectName().toStdString()) : "nothing");
    }
    EXPECT_FALSE(account.isAuthenticated());
}

TEST_F(SignInScreen, EveryInputAndButtonIsNamed) {
    // A line edit has no caption of its own, so it needs an explicit accessible name; for a button
    // its visible text is enough.
    for (auto* edit : view.findChildren<QLineEdit*>())
        EXPECT_FALSE(edit->accessibleName().isEmpty()) << edit->objectName().toStdString();
    for (auto* button : view.findChildren<QPushButton*>())
        EXPECT_FALSE(button->text().isEmpty() && button->accessibleName().isEmpty())
            << button->objectName().toStdString();
}

TEST(BrandImage, LoadsTheBundledImageOrFallsBackToTheMonogram) {
    const auto image = wexaBrandImage();
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->isNull());

    QWidget host;
    // The cast fails if the mark is no longer a label, which the pixmap, text and size checks rely
    // on.
    auto* withImage = qobject_cast<QLabel*>(WexaRegistrationView::createBrandMark(image, &host));
    ASSERT_NE(withImage, nullptr);
    EXPECT_FALSE(withImage->pixmap().isNull());
    EXPECT_EQ(withImage->size(), QSize(116, 78));

    // An empty optional stands for a missing image. The monogram has its own fixed size, 48 by 48
    // instead of 116 by 78.
    auto* monogram = qobject_cast<QLabel*>(WexaRegistrationView::createBrandMark(std::nullopt, &host));
    ASSERT_NE(monogram, nullptr);
    EXPECT_EQ(monogram->text(), QStringLiteral("N."));
    EXPECT_EQ(monogram->size(), QSize(48, 48));
}
