/*
 * Creates and checks local accounts whose passwords are kept in the keyring as salted hashes. Each
 * attempt has two halves: perform() does the keyring and hashing work without touching the object,
 * and finish() then applies its outcome to members, settings and signals. The blocking calls run
 * both halves in a row, while the start...() calls hand the first to the keyring's turn and run
 * the second in its callback. The signed-in flag and username are written to the settings as they
 * change, and the constructor reads them back.
 */
#include "core/WexaAccountStore.h"

#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "core/PasswordHash.h"

#include <QRegularExpression>
#include <QTimer>

namespace nubo {

namespace {

const QString invalidUsernameMessage =
    QStringLiteral("Use 3\u201332 letters, numbers, periods, underscores, or hyphens.");
const QString usernameTakenMessage =
    QStringLiteral("That username already exists on this computer. Sign in instead.");
const QString cannotSecureMessage = QStringLiteral("Could not secure this password in the system keyring.");
const QString cannotSaveMessage =
    QStringLiteral("Could not save your account securely in the system keyring.");
const QString keyringUnreachableMessage =
    QStringLiteral("Could not reach the system keyring. Make sure it is running and unlocked, then try again.");
const QString incorrectMessage = QStringLiteral("Username or password is incorrect.");
const QString signedOutMessage = QStringLiteral("Signed out.");

// With the abort flag a stray character fails the decoding; without it Qt skips such characters,
// and a damaged entry would yield a different salt or key.
constexpr auto base64 = QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors;

std::optional<QByteArray> decodeBase64(const QString& text) {
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), base64);
    if (!decoded) return std::nullopt;
    return *decoded;
}

}  // namespace

WexaAccountStore::WexaAccountStore(Defaults& defaults, QObject* parent)
    : QObject(parent), m_defaults(defaults) {
    m_isAuthenticated = m_defaults.boolValue(signedInKey).value_or(false);
    m_currentUsername = m_defaults.stringValue(usernameKey).value_or(QString());
}

WexaAccountStore::WexaAccountStore() : WexaAccountStore(Defaults::shared()) {}

void WexaAccountStore::setMessage(const QString& message) {
    if (m_message == message) return;
    m_message = message;
    emit messageChanged(m_message);
}

// " Bob " and "BOB" both become "bob" and so share one keyring entry.
QString WexaAccountStore::normalizedUsername(const QString& entered) {
    return entered.trimmed().toLower();
}

// Expects normalized text: "bob" passes, while "Bob" fails on its capital and "bo" on its length.
bool WexaAccountStore::validUsername(const QString& normalized) {
    static const QRegularExpression allowed(QStringLiteral("^[a-z0-9._-]+$"));
    return normalized.size() >= 3 && normalized.size() <= 32 && allowed.match(normalized).hasMatch();
}

std::optional<QByteArray> WexaAccountStore::derive(const QString& password, const QByteArray& salt) {
    return pbkdf2HmacSha256(password.toUtf8(), salt, iterations, keyLength);
}

WexaAccountStore::Outcome WexaAccountStore::perform(Attempt kind, const QString& name, const QString& password) {
    if (kind == Attempt::Register) {
        // A keyring that cannot be read must not look like a free name: writing
        // anyway would replace another person's password hash.
        const KeyStore::Lookup existing = KeyStore::lookup(accountName(name));
        if (existing.status == SecretStore::Status::Error) return {false, keyringUnreachableMessage};
        if (existing.status == SecretStore::Status::Ok) return {false, usernameTakenMessage};

        const std::optional<QByteArray> salt = secureRandomBytes(saltLength);
        // Without a salt the derivation is skipped, so one test of the key covers both failures,
        // and nothing has been written yet.
        const std::optional<QByteArray> key = salt ? derive(password, *salt) : std::nullopt;
        if (!key) return {false, cannotSecureMessage};
        // Base64 never contains a period, so the separator is unambiguous: 16 salt bytes give 24
        // characters and 32 key bytes give 44, 69 in all with the period. Sign-in depends on this
        // layout.
        const QString stored = QString::fromLatin1(salt->toBase64() + '.' + key->toBase64());
        if (!KeyStore::save(stored, accountName(name))) return {false, cannotSaveMessage};
        return {true, readyMessage};
    }

    const KeyStore::Lookup stored = KeyStore::lookup(accountName(name));
    if (stored.status == SecretStore::Status::Error) return {false, keyringUnreachableMessage};
    // Every way of failing gives the same text, so it does not tell whether the name exists.
    const Outcome rejected{false, incorrectMessage};
    if (stored.status != SecretStore::Status::Ok) return rejected;
    // Empty parts are kept so that "salt..key" counts as three pieces and is rejected, not read as
    // two.
    const QStringList pieces = stored.value.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (pieces.size() != 2) return rejected;
    const std::optional<QByteArray> salt = decodeBase64(pieces[0]);
    const std::optional<QByteArray> expected = decodeBase64(pieces[1]);
    if (!salt || !expected) return rejected;
    const std::optional<QByteArray> key = derive(password, *salt);
    if (!key || !constantTimeEquals(*key, *expected)) return rejected;
    return {true, welcomePrefix + name + QLatin1Char('.')};
}

// A failure changes only the message: whoever was signed in before the attempt stays signed in.
bool WexaAccountStore::finish(Attempt kind, const QString& name, const Outcome& outcome) {
    if (!outcome.ok) {
        setMessage(outcome.message);
        return false;
    }
    // Set before signInAs(), whose signals may lead a slot to read legacyEmailToMigrate(). Only a
    // registration offers the old email, and only until the moved flag is set; a sign-in clears
    // the offer.
    if (kind == Attempt::Register && !m_defaults.boolValue(legacyProfileMovedKey).value_or(false))
        m_legacyEmailToMigrate = m_defaults.stringValue(currentEmailKey);
    else
        m_legacyEmailToMigrate.reset();
    signInAs(name);
    setMessage(outcome.message);
    return true;
}

bool WexaAccountStore::registerAccount(const QString& username, const QString& password) {
    const QString name = normalizedUsername(username);
    if (!validUsername(name)) {
        setMessage(invalidUsernameMessage);
        return false;
    }
    return finish(Attempt::Register, name, perform(Attempt::Register, name, password));
}

// The name's form is not checked here, so a malformed one goes to the keyring lookup like any
// other.
bool WexaAccountStore::signIn(const QString& username, const QString& password) {
    const QString name = normalizedUsername(username);
    return finish(Attempt::SignIn, name, perform(Attempt::SignIn, name, password));
}

void WexaAccountStore::startRegistration(const QString& username, const QString& password) {
    start(Attempt::Register, username, password);
}

void WexaAccountStore::startSignIn(const QString& username, const QString& password) {
    start(Attempt::SignIn, username, password);
}

void WexaAccountStore::start(Attempt kind, const QString& username, const QString& password) {
    if (m_busy) return;
    const QString name = normalizedUsername(username);
    // Rejected before the store turns busy. attemptFinished is then emitted inside the start...()
    // call itself, so it must be connected beforehand.
    if (kind == Attempt::Register && !validUsername(name)) {
        setMessage(invalidUsernameMessage);
        emit attemptFinished(false);
        return;
    }
    // Ties the notice timer to its own attempt. If attempt 1 ends at 100 ms and attempt 2 starts
    // at 300 ms, the first timer fires at 700 ms while the store is busy, but 1 is not 2, so the
    // notice waits for the second timer at 1000 ms.
    const quint64 attempt = ++m_attempt;
    setBusy(true);
    // In the keyring's turn, with no time limit: the user may be answering its
    // unlock prompt. The account exists once the keyring has its password.
    KeyStore::runLater<Outcome>(
        this, [kind, name, password] { return perform(kind, name, password); },
        [this, kind, name](const Outcome& outcome) {
            // Cleared before finish() emits anything, so a slot that starts another attempt is not
            // ignored as busy.
            setBusy(false);
            emit attemptFinished(finish(kind, name, outcome));
        });
    QTimer::singleShot(waitingNoticeMs, this, [this, attempt] {
        if (attempt == m_attempt && m_busy) setMessage(waitingMessage);
    });
}

void WexaAccountStore::setBusy(bool busy) {
    if (m_busy == busy) return;
    m_busy = busy;
    emit busyChanged(busy);
}

void WexaAccountStore::signOut() {
    // The username stays in the member and the settings; only the signed-in flag is dropped.
    // Signing out twice sets the message again but emits the change once.
    const bool was = m_isAuthenticated;
    m_isAuthenticated = false;
    m_defaults.setBool(signedInKey, false);
    // Said before the change is heard, so what the sign-out stops can add to it.
    setMessage(signedOutMessage);
    if (was) emit isAuthenticatedChanged(false);
}

// Members and settings are all updated before the first signal, so a slot hearing the new username
// already finds isAuthenticated() true. Signing in again under the same name emits neither signal.
void WexaAccountStore::signInAs(const QString& normalized) {
    const bool usernameChanged = m_currentUsername != normalized;
    m_currentUsername = normalized;
    m_defaults.setString(usernameKey, normalized);
    m_defaults.setBool(signedInKey, true);
    const bool was = m_isAuthenticated;
    m_isAuthenticated = true;
    if (usernameChanged) emit currentUsernameChanged(m_currentUsername);
    if (!was) emit isAuthenticatedChanged(true);
}

}  // namespace nubo
