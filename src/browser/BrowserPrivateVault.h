#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace nubo {

// The private workspace's secrets in the system keyring. The passcode is never
// stored: "wexa.browser.private.pin" holds a salted PBKDF2-HMAC-SHA256
// verifier, and "wexa.browser.private.key" the random workspace key sealed
// under a key derived from the passcode, so the plain key exists only in
// memory while private mode is open. A keyring that cannot be read is never
// taken for "nothing stored": nothing is written and an existing key is never
// replaced. Repeated wrong passcodes make the next try wait; the count and the
// wait live in the keyring too ("wexa.browser.private.attempts"), so quitting
// and starting again does not give fresh tries.
class BrowserPrivateVault {
public:
    static inline const QString pinAccount = QStringLiteral("wexa.browser.private.pin");
    static inline const QString keyAccount = QStringLiteral("wexa.browser.private.key");
    static inline const QString attemptsAccount = QStringLiteral("wexa.browser.private.attempts");
    static constexpr int keyBytes = 32;
    static constexpr int nonceBytes = 12;
    static constexpr int tagBytes = 16;
    static constexpr int iterations = 210'000;
    static constexpr int freeAttempts = 5;
    static constexpr int firstWaitSeconds = 30;

    enum class Outcome { Unlocked, Refused, KeyringUnreadable, Waiting };
    struct Opened {
        Outcome outcome = Outcome::Refused;
        QByteArray key;        // the workspace key when unlocked
        int waitSeconds = 0;   // while waiting
    };

    // `nowMs` is the clock of the waits, in milliseconds since the epoch (the
    // system clock when empty): a wait outlasts a restart of the application.
    explicit BrowserPrivateVault(std::function<qint64()> nowMs = {});

    // Six user-perceived characters, each a single numeric character.
    static bool isPasscode(const QString& passcode);
    // The first six numeric characters of `text`, in order.
    static QString passcodeDigits(const QString& text);

    // True when a passcode exists; absent when the keyring cannot be read.
    std::optional<bool> hasPasscode() const;

    // Checks the passcode (first use: sets it up, with a matching confirmation)
    // and gives the workspace key, making one when none exists yet; unlocked
    // only once the keyring holds the key. Blocks on the keyring: the
    // application runs it in the keyring's turn (KeyStore::runLater).
    Opened open(const QString& passcode, const std::optional<QString>& confirmation);

    // AES-256-GCM: a fresh 12-byte nonce, the ciphertext, the 16-byte tag.
    static std::optional<QByteArray> seal(const QByteArray& plain, const QByteArray& key);
    // Absent when the value is short, was changed, or was sealed under another key.
    static std::optional<QByteArray> unseal(const QByteArray& sealed, const QByteArray& key);

private:
    Opened refuse();
    Opened opened(QByteArray key);
    // Reads the stored count and wait once, as soon as the keyring answers.
    void loadAttempts();
    void saveAttempts();
    static qint64 waitMs(int failures);

    std::function<qint64()> m_nowMs;
    bool m_attemptsLoaded = false;
    int m_failures = 0;
    qint64 m_waitUntilMs = 0;
};

}  // namespace nubo
