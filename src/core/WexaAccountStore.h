#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace nubo {

class Defaults;

// Local accounts: a username and a password that exist only on this computer.
// The keyring holds a salted PBKDF2 hash of each password; the signed-in state
// and the last username live in the user defaults, so a signed-in user stays
// signed in across restarts. Main thread only; the start...() operations do
// their keyring calls and key derivation in the keyring's turn.
class WexaAccountStore : public QObject {
    Q_OBJECT
public:
    static inline const QString signedInKey = QStringLiteral("wexaLocalSignedIn");
    static inline const QString usernameKey = QStringLiteral("wexaLocalUsername");
    static inline const QString currentEmailKey = QStringLiteral("wexaCurrentEmail");
    static inline const QString legacyProfileMovedKey = QStringLiteral("wexaLocalLegacyProfileMoved");
    static inline const QString accountPrefix = QStringLiteral("wexa.local.user.");

    static constexpr int saltLength = 16;
    static constexpr int keyLength = 32;
    static constexpr int iterations = 210000;

    // Outcome texts the screen tells apart (success is shown differently).
    static inline const QString readyMessage = QStringLiteral("Your local Nubo account is ready.");
    static inline const QString welcomePrefix = QStringLiteral("Welcome back, ");

    // Reads the signed-in state and the username from `defaults`.
    explicit WexaAccountStore(Defaults& defaults, QObject* parent = nullptr);
    WexaAccountStore();   // over Defaults::shared()

    bool isAuthenticated() const { return m_isAuthenticated; }
    QString currentUsername() const { return m_currentUsername; }
    QString message() const { return m_message; }
    std::optional<QString> legacyEmailToMigrate() const { return m_legacyEmailToMigrate; }

    // The screen writes its own validation messages here.
    void setMessage(const QString& message);

    // True when the account was created and signed in. Blocking.
    bool registerAccount(const QString& username, const QString& password);
    // True when the password is right; the user is then signed in. Blocking.
    bool signIn(const QString& username, const QString& password);
    void signOut();

    // The same, without blocking: the store is busy until `attemptFinished`,
    // however long the keyring takes (its unlock prompt may be open). Once it
    // has not answered for waitingNoticeMs, the message says the attempt waits
    // for it. Ignored while busy.
    void startRegistration(const QString& username, const QString& password);
    void startSignIn(const QString& username, const QString& password);
    bool isBusy() const { return m_busy; }
    static inline const QString waitingMessage = QStringLiteral("Waiting for the system keyring\u2026");
    static constexpr int waitingNoticeMs = 700;

    static QString normalizedUsername(const QString& entered);
    static bool validUsername(const QString& normalized);
    static QString accountName(const QString& normalized) { return accountPrefix + normalized; }
    // PBKDF2-HMAC-SHA256 over the UTF-8 password; absent when derivation fails.
    static std::optional<QByteArray> derive(const QString& password, const QByteArray& salt);

signals:
    void isAuthenticatedChanged(bool isAuthenticated);
    void currentUsernameChanged(const QString& username);
    void messageChanged(const QString& message);
    void busyChanged(bool busy);
    // A start...() attempt ended; true when an account is now signed in.
    void attemptFinished(bool signedIn);

private:
    enum class Attempt { Register, SignIn };
    struct Outcome {
        bool ok = false;
        QString message;
    };
    // The keyring and derivation part of an attempt: no settings, any thread.
    static Outcome perform(Attempt kind, const QString& normalized, const QString& password);
    bool finish(Attempt kind, const QString& normalized, const Outcome& outcome);
    void start(Attempt kind, const QString& username, const QString& password);
    void setBusy(bool busy);
    void signInAs(const QString& normalized);

    Defaults& m_defaults;
    bool m_isAuthenticated = false;
    QString m_currentUsername;
    QString m_message;
    std::optional<QString> m_legacyEmailToMigrate;
    bool m_busy = false;
    quint64 m_attempt = 0;
};

}  // namespace nubo
