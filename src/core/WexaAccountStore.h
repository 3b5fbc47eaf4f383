#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace nubo {

class Defaults;

// Local accounts: a username and a password that exist only on this computer.
// The keyring holds a salted PBKDF2 hash of each password; the signed-in state
// and the last username live in the user defaults, so a signed-in user stays
// signed in across restarts. Main thread only.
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
    static inline const QString readyMessage = QStringLiteral("Your local Wexa account is ready.");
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

    // True when the account was created and signed in.
    bool registerAccount(const QString& username, const QString& password);
    // True when the password is right; the user is then signed in.
    bool signIn(const QString& username, const QString& password);
    void signOut();

    static QString normalizedUsername(const QString& entered);
    static bool validUsername(const QString& normalized);
    static QString accountName(const QString& normalized) { return accountPrefix + normalized; }
    // PBKDF2-HMAC-SHA256 over the UTF-8 password; absent when derivation fails.
    static std::optional<QByteArray> derive(const QString& password, const QByteArray& salt);

signals:
    void isAuthenticatedChanged(bool isAuthenticated);
    void currentUsernameChanged(const QString& username);
    void messageChanged(const QString& message);

private:
    void signInAs(const QString& normalized);

    Defaults& m_defaults;
    bool m_isAuthenticated = false;
    QString m_currentUsername;
    QString m_message;
    std::optional<QString> m_legacyEmailToMigrate;
};

}  // namespace nubo
