/*
 * Exercises the passcode dialog with a recording handler in place of the vault. The dialog filters
 * its fields, enables the main button once they are full, then hands the passcode and an optional
 * confirmation to the handler together with a done callback. The outcome passed to done decides
 * whether the dialog accepts or stays with an explanation, and until done runs it refuses to
 * close. The optional flag given at construction picks the form: false for set-up, true for
 * unlocking, empty for a keyring that could not be read.
 */
#include "browser/page/BrowserPrivateGate.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

using Outcome = BrowserPrivateVault::Outcome;

// Wraps the dialog with a handler that records its arguments and answers with a preset outcome,
// either at once or, with answerLater set, when the test calls later().
struct Gate {
    explicit Gate(bool hasPasscode, Outcome answer = Outcome::Refused, int waitSeconds = 0)
        : gate(hasPasscode, [this, answer, waitSeconds](const QString& pin, const std::optional<QString>& confirmation,
                                                        std::function<void(BrowserPrivateVault::Opened)> done) {
              calls.append({pin, confirmation});
              BrowserPrivateVault::Opened result;
              result.outcome = answer;
              result.waitSeconds = waitSeconds;
              if (answerLater) later = [done, result] { done(result); };
              else done(result);
          }) {}

    bool answerLater = false;
    std::function<void()> later;

    // Fields are told apart by placeholder; a null result also serves to show that a form lacks
    // one.
    QLineEdit* field(const char* placeholder) {
        for (auto* edit : gate.findChildren<QLineEdit*>())
            if (edit->placeholderText() == QLatin1String(placeholder)) return edit;
        return nullptr;
    }
    QPushButton* button(const char* title) {
        for (auto* push : gate.findChildren<QPushButton*>())
            if (push->text() == QLatin1String(title)) return push;
        return nullptr;
    }
    QStringList texts() {
        QStringList list;
        for (auto* label : gate.findChildren<QLabel*>())
            if (!label->text().isEmpty()) list << label->text();
        return list;
    }

    QList<std::pair<QString, std::optional<QString>>> calls;
    // Declared last so that it is built after the members its handler writes to, and destroyed
    // before them.
    BrowserPrivateGate gate;
};

}  // namespace

TEST(BrowserPrivateGate, FieldsKeepOnlyTheFirstSixNumericCharacters) {
    Gate g(false);
    QLineEdit* pin = g.field("Six-digit passcode");
    QLineEdit* confirm = g.field("Confirm passcode");
    ASSERT_TRUE(pin && confirm);
    EXPECT_EQ(pin->echoMode(), QLineEdit::Password);
    QTest::keyClicks(pin, "1a2-b3");
    EXPECT_EQ(pin->text(), "123");
    // The paste adds the digits 4567890 after 123, and the cut at six leaves 123456.
    QApplication::clipboard()->setText(" 45 x6 7 8 9 0 ");
    pin->paste();
    EXPECT_EQ(pin->text(), "123456");
    // Arabic-Indic digits count as numeric and stay as entered; the seventh is dropped.
    confirm->setText(QString::fromUtf8("١٢٣٤٥٦٧"));
    EXPECT_EQ(confirm->text(), QString::fromUtf8("١٢٣٤٥٦"));
}

TEST(BrowserPrivateGate, TheMainButtonWaitsForSixCharactersInEveryField) {
    Gate setup(false);
    EXPECT_TRUE(setup.texts().contains("Set up Private Mode"));
    EXPECT_TRUE(setup.texts().contains("Choose a six-digit passcode. Your private browser workspace will be encrypted "
                                       "and saved on this computer."));
    QPushButton* create = setup.button("Create passcode");
    ASSERT_TRUE(create);
    setup.field("Six-digit passcode")->setText("12345");
    EXPECT_FALSE(create->isEnabled());
    // One full field is not enough in the set-up form, as the confirmation is still empty.
    setup.field("Six-digit passcode")->setText("123456");
    EXPECT_FALSE(create->isEnabled());
    setup.field("Confirm passcode")->setText("123456");
    EXPECT_TRUE(create->isEnabled());

    Gate unlock(true);
    EXPECT_TRUE(unlock.texts().contains("Unlock Private Mode"));
    EXPECT_FALSE(unlock.field("Confirm passcode"));
    QPushButton* button = unlock.button("Unlock");
    ASSERT_TRUE(button);
    unlock.field("Six-digit passcode")->setText("12345");
    EXPECT_FALSE(button->isEnabled());
    unlock.field("Six-digit passcode")->setText("123456");
    EXPECT_TRUE(button->isEnabled());
}

// Return or keypad Enter in a field presses the main button once it is
// enabled, and does nothing before.
TEST(BrowserPrivateGate, ReturnInAFieldPressesTheEnabledMainButton) {
    Gate setup(false, Outcome::Unlocked);
    setup.gate.show();
    QLineEdit* pin = setup.field("Six-digit passcode");
    QLineEdit* confirm = setup.field("Confirm passcode");
    QTest::keyClicks(pin, "123456");
    QTest::keyClick(pin, Qt::Key_Return);
    EXPECT_TRUE(setup.calls.isEmpty());
    QTest::keyClicks(confirm, "123456");
    QTest::keyClick(confirm, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_EQ(setup.calls.size(), 1);
    EXPECT_EQ(setup.calls[0].second, QString("123456"));
    // The handler answers within the key press, so the result is already set here.
    EXPECT_EQ(setup.gate.result(), QDialog::Accepted);
}

TEST(BrowserPrivateGate, AFailedTryExplainsItselfAndASuccessCloses) {
    struct Case {
        bool hasPasscode;
        Outcome answer;
        const char* confirmation;
        const char* message;
    };
    const Case cases[] = {
        {false, Outcome::Refused, "654321", "The passcodes do not match."},
        {true, Outcome::Refused, nullptr, "That passcode did not unlock the private workspace."},
        {true, Outcome::KeyringUnreadable, nullptr, "The system keyring could not be read, so Private Mode stays locked."},
        {true, Outcome::Waiting, nullptr, "Too many wrong passcodes. Try again in 30 seconds."},
    };
    for (const Case& c : cases) {
        // Every case carries 30 seconds, but only the message for Waiting shows them.
        Gate g(c.hasPasscode, c.answer, 30);
        g.field("Six-digit passcode")->setText("123456");
        if (c.confirmation) g.field("Confirm passcode")->setText(c.confirmation);
        g.button(c.hasPasscode ? "Unlock" : "Create passcode")->click();
        // Even the mismatched pair reaches the handler once; the message about it appears after
        // the refusal.
        ASSERT_EQ(g.calls.size(), 1) << c.message;
        EXPECT_EQ(g.calls[0].first, "123456");
        EXPECT_EQ(g.calls[0].second.has_value(), !c.hasPasscode);
        EXPECT_EQ(g.gate.error(), c.message);
        // Rejected is also a dialog's initial result, so this shows that the failed try did not
        // accept it.
        EXPECT_EQ(g.gate.result(), QDialog::Rejected);
        EXPECT_EQ(g.field("Six-digit passcode")->text(), "123456");
    }
    // The disabled button keeps short entries from being submitted, so the length message is
    // checked by calling the rule directly.
    EXPECT_EQ(BrowserPrivateGate::failureText("12345", std::nullopt, {}), "Enter all six digits.");

    // While the answer is under way nothing can be pressed and the sheet stays.
    Gate ok(true, Outcome::Unlocked);
    // The handler reads this when it is called, so it has to be set before the click.
    ok.answerLater = true;
    ok.gate.show();
    ok.field("Six-digit passcode")->setText("123456");
    ok.button("Unlock")->click();
    EXPECT_FALSE(ok.button("Unlock")->isEnabled());
    EXPECT_FALSE(ok.button("Cancel")->isEnabled());
    // Escape also ends in reject(), so ignoring the call keeps the dialog open until the answer
    // arrives.
    ok.gate.reject();
    EXPECT_TRUE(ok.gate.isVisible());
    ok.later();
    EXPECT_EQ(ok.gate.result(), QDialog::Accepted);
    EXPECT_FALSE(ok.gate.isVisible());
}

TEST(BrowserPrivateGate, AnUnreadableKeyringAsksForThePasscodeAndNeverOffersASetUp) {
    // With an empty flag the explanation stands before any try, so the handler has nothing to do
    // here.
    BrowserPrivateGate gate(std::nullopt, [](const QString&, const std::optional<QString>&,
                                             std::function<void(BrowserPrivateVault::Opened)>) {});
    EXPECT_EQ(gate.windowTitle(), "Unlock Private Mode");
    EXPECT_EQ(gate.error(), "The system keyring could not be read, so Private Mode stays locked.");
    for (auto* edit : gate.findChildren<QLineEdit*>()) EXPECT_NE(edit->placeholderText(), "Confirm passcode");
}
