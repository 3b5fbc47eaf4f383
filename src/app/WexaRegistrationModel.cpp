/*
 * Holds what was typed on the registration and sign-in form, decides when it may be sent, and
 * passes it to the account store. Changes of the store's message and busy state are sent on as
 * `changed`, so a view can redraw from one signal. submit() only starts an attempt; its result
 * comes back through the store's attemptFinished, which leads to `succeeded`.
 */
#include "app/WexaRegistrationModel.h"

#include "core/WexaAccountStore.h"

#include "core/TextCharacters.h"

namespace nubo {

WexaRegistrationModel::WexaRegistrationModel(WexaAccountStore& account, QObject* parent)
    : QObject(parent), m_account(account) {
    connect(&m_account, &WexaAccountStore::messageChanged, this, &WexaRegistrationModel::changed);
    connect(&m_account, &WexaAccountStore::busyChanged, this, &WexaRegistrationModel::changed);
    connect(&m_account, &WexaAccountStore::attemptFinished, this, [this](bool signedIn) {
        // An attempt started elsewhere also ends up here, but without m_submitted it is not
        // announced as this form's success.
        if (signedIn && m_submitted) emit succeeded();
        m_submitted = false;
    });
}

void WexaRegistrationModel::setCreating(bool creating) {
    if (m_isCreating == creating) return;
    m_isCreating = creating;   // what was typed stays, the hidden confirmation too
    emit changed();
}

void WexaRegistrationModel::setUsername(const QString& text) {
    // A field that is filled from the model reports the same text back; this check ends that
    // round, here and in the setters below.
    if (m_username == text) return;
    m_username = text;
    emit changed();
}

void WexaRegistrationModel::setPassword(const QString& text) {
    if (m_password == text) return;
    m_password = text;
    emit changed();
}

void WexaRegistrationModel::setConfirmPassword(const QString& text) {
    if (m_confirmPassword == text) return;
    m_confirmPassword = text;
    emit changed();
}

void WexaRegistrationModel::startAfresh() {
    m_isCreating = true;
    m_username.clear();
    m_password.clear();
    m_confirmPassword.clear();
    emit changed();
}

QString WexaRegistrationModel::title() const {
    return m_isCreating ? QStringLiteral("Create your account") : QStringLiteral("Welcome back");
}

QString WexaRegistrationModel::primaryTitle() const {
    return m_isCreating ? QStringLiteral("Create local account") : QStringLiteral("Sign in");
}

bool WexaRegistrationModel::isBusy() const { return m_account.isBusy(); }

bool WexaRegistrationModel::canSubmit() const {
    if (isBusy()) return false;
    // A name of spaces alone counts as empty, while spaces in a password count. Length and
    // matching are left to submit(), which can tell the user what is wrong.
    if (m_username.trimmed().isEmpty() || m_password.isEmpty()) return false;
    return !m_isCreating || !m_confirmPassword.isEmpty();
}

QString WexaRegistrationModel::message() const { return m_account.message(); }

bool WexaRegistrationModel::submit() {
    // The length rule holds for signing in as well as for registering.
    if (perceivedLength(m_password) < minimumPasswordLength) {
        m_account.setMessage(QStringLiteral("Use a password with at least 8 characters."));
        return false;
    }
    if (m_isCreating && m_password != m_confirmPassword) {
        m_account.setMessage(QStringLiteral("The passwords do not match."));
        return false;
    }
    if (isBusy()) return false;
    // The store trims and lower-cases the name itself.
    m_submitted = true;
    // The flag is already up when the store is called, so an attempt that ends within the call is
    // still recognised.
    if (m_isCreating)
        m_account.startRegistration(m_username, m_password);
    else
        m_account.startSignIn(m_username, m_password);
    return true;
}

bool WexaRegistrationModel::isSuccessMessage(const QString& message) {
    // Goes by the store's own wording; any other message counts as no success.
    return message == WexaAccountStore::readyMessage || message.startsWith(WexaAccountStore::welcomePrefix);
}

int WexaRegistrationModel::perceivedLength(const QString& text) { return int(characterCount(text)); }

}  // namespace nubo
