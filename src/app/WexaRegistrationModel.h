#pragma once

#include <QObject>
#include <QString>

namespace nubo {

class WexaAccountStore;

// The state and rules of the registration and sign-in screen: the mode, what
// was typed, when the primary button may be pressed, and the checks made
// before the account store is asked. The store's `message` is the screen's
// message line.
class WexaRegistrationModel : public QObject {
    Q_OBJECT
public:
    static constexpr int minimumPasswordLength = 8;

    explicit WexaRegistrationModel(WexaAccountStore& account, QObject* parent = nullptr);

    WexaAccountStore& account() const { return m_account; }

    bool isCreating() const { return m_isCreating; }
    void setCreating(bool creating);
    QString username() const { return m_username; }
    void setUsername(const QString& text);
    QString password() const { return m_password; }
    void setPassword(const QString& text);
    QString confirmPassword() const { return m_confirmPassword; }
    void setConfirmPassword(const QString& text);

    // The screen as first shown: creating an account, nothing typed. The
    // store's message stays.
    void startAfresh();

    QString title() const;
    QString primaryTitle() const;
    bool canSubmit() const;   // false while an attempt is under way
    // The keyring is being asked: the screen takes no input meanwhile.
    bool isBusy() const;
    QString message() const;
    bool messageIsSuccess() const { return isSuccessMessage(message()); }

    // The primary button: checks the password, then starts the registration or
    // sign-in; `succeeded` follows when an account is signed in. False when the
    // checks stopped it before the keyring was asked.
    bool submit();

    static bool isSuccessMessage(const QString& message);
    // Length as the user sees it: "é" typed as e + accent is one character.
    static int perceivedLength(const QString& text);

signals:
    void changed();   // any state above, the store's message included
    void succeeded();

private:
    WexaAccountStore& m_account;
    bool m_isCreating = true;
    QString m_username;
    QString m_password;
    QString m_confirmPassword;
    bool m_submitted = false;   // the store's attempt is this screen's
};

}  // namespace nubo
