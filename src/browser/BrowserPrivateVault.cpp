/*
 * Keeps a random data key in the key store, wrapped under a key derived from a six-digit passcode,
 * and hands it out when that passcode is given. Three items are stored: a verifier that tells
 * whether a passcode is right, the wrapped key, and the record of failed tries with the time until
 * which new ones must wait. open() checks the form, then the wait, then the verifier, and only
 * then unwraps the key or makes a first one. Its answers pass through refuse(), which counts a
 * failure, or opened(), which clears the count. seal() and unseal() are the AES-GCM pair beneath
 * the wrapping.
 */
#include "browser/BrowserPrivateVault.h"

#include "core/KeyStore.h"
#include "core/PasswordHash.h"

#include <QDateTime>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <openssl/evp.h>

#include <memory>

namespace nubo {

namespace {

const QString verifierKind = QStringLiteral("pbkdf2-sha256");
const QString wrappedKind = QStringLiteral("aes-gcm-pbkdf2");
constexpr int saltBytes = 16;

std::optional<QByteArray> strictBase64(const QString& text) {
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Empty text decodes without an error, so it is turned down separately; an item with a blank
    // salt or payload is not accepted.
    if (!decoded || text.isEmpty()) return std::nullopt;
    return *decoded;
}

// "<kind>$<iterations>$<salt>$<payload>", salt and payload in base64.
QString joinItem(const QString& kind, const QByteArray& salt, const QByteArray& payload) {
    // Base64 has no '$', so the four parts split apart again unambiguously. The round count
    // travels with the item, so items already stored still open after the constant changes.
    return kind + u'$' + QString::number(BrowserPrivateVault::iterations) + u'$' + QString::fromLatin1(salt.toBase64()) +
           u'$' + QString::fromLatin1(payload.toBase64());
}

struct Item {
    int iterations = 0;
    QByteArray salt;
    QByteArray payload;
};

// The kind must match, so a verifier can't be taken for a wrapped key or the other way round.
std::optional<Item> splitItem(const QString& text, const QString& kind) {
    const QStringList parts = text.split(u'$');
    if (parts.size() != 4 || parts[0] != kind) return std::nullopt;
    bool ok = false;
    const int rounds = parts[1].toInt(&ok);
    const auto salt = strictBase64(parts[2]);
    const auto payload = strictBase64(parts[3]);
    // The upper bound keeps a damaged count from tying up the caller in an endless derivation.
    if (!ok || rounds < 1 || rounds > 10'000'000 || !salt || !payload) return std::nullopt;
    return Item{rounds, *salt, *payload};
}

std::optional<QByteArray> derive(const QString& passcode, const QByteArray& salt, int rounds) {
    return pbkdf2HmacSha256(passcode.toUtf8(), salt, rounds, BrowserPrivateVault::keyBytes);
}

std::optional<QString> makeVerifier(const QString& passcode) {
    const auto salt = secureRandomBytes(saltBytes);
    if (!salt) return std::nullopt;
    const auto hash = derive(passcode, *salt, BrowserPrivateVault::iterations);
    if (!hash) return std::nullopt;
    return joinItem(verifierKind, *salt, *hash);
}

// An item that can't be parsed and a failed derivation both count as no match. The comparison
// takes the same time wherever the hashes differ.
bool verifies(const QString& stored, const QString& passcode) {
    const auto item = splitItem(stored, verifierKind);
    if (!item) return false;
    const auto hash = derive(passcode, item->salt, item->iterations);
    return hash && constantTimeEquals(*hash, item->payload);
}

// The salt is drawn anew here and not shared with the verifier. With the same salt and rounds, the
// hash stored in the verifier would be the very key that wraps this one.
std::optional<QString> wrapKey(const QByteArray& key, const QString& passcode) {
    const auto salt = secureRandomBytes(saltBytes);
    if (!salt) return std::nullopt;
    const auto kek = derive(passcode, *salt, BrowserPrivateVault::iterations);
    if (!kek) return std::nullopt;
    const auto sealed = BrowserPrivateVault::seal(key, *kek);
    if (!sealed) return std::nullopt;
    return joinItem(wrappedKind, *salt, *sealed);
}

// A wrong passcode derives a different key, so the tag check in unseal() fails; the caller gets
// the same empty result as for a damaged item.
std::optional<QByteArray> unwrapKey(const QString& stored, const QString& passcode) {
    const auto item = splitItem(stored, wrappedKind);
    if (!item) return std::nullopt;
    const auto kek = derive(passcode, item->salt, item->iterations);
    if (!kek) return std::nullopt;
    auto key = BrowserPrivateVault::unseal(item->payload, *kek);
    if (!key || key->size() != BrowserPrivateVault::keyBytes) return std::nullopt;
    return key;
}

BrowserPrivateVault::Opened outcome(BrowserPrivateVault::Outcome value) {
    BrowserPrivateVault::Opened result;
    result.outcome = value;
    return result;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

unsigned char* bytes(QByteArray& data) { return reinterpret_cast<unsigned char*>(data.data()); }
const unsigned char* bytes(const QByteArray& data) { return reinterpret_cast<const unsigned char*>(data.constData()); }

}  // namespace

// The clock must count milliseconds since the epoch, because the end of a wait is stored and
// compared again by a later run.
BrowserPrivateVault::BrowserPrivateVault(std::function<qint64()> nowMs) : m_nowMs(std::move(nowMs)) {
    if (!m_nowMs) m_nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

// Each grapheme must be a single numeric code point. A digit carrying a combining mark is one
// grapheme of two points and fails, though passcodeDigits() would keep its digit and drop the
// mark.
bool BrowserPrivateVault::isPasscode(const QString& passcode) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, passcode);
    int count = 0;
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end >= 0; end = graphemes.toNextBoundary()) {
        const QList<uint> points = QStringView(passcode).mid(start, end - start).toUcs4();
        if (points.size() != 1 || !QChar::isNumber(char32_t(points.front()))) return false;
        ++count;
        start = end;
    }
    return count == 6;
}

// Filters free input down to at most six numeric code points: "12a 3" gives "123". The result can
// be shorter than six, so isPasscode() still has to judge it.
QString BrowserPrivateVault::passcodeDigits(const QString& text) {
    QString digits;
    int count = 0;
    for (const uint point : text.toUcs4()) {
        if (count == 6) break;
        if (!QChar::isNumber(char32_t(point))) continue;
        digits.append(QString::fromUcs4(reinterpret_cast<const char32_t*>(&point), 1));
        ++count;
    }
    return digits;
}

// Empty means the store could not be read, which must not be mistaken for "no passcode yet".
std::optional<bool> BrowserPrivateVault::hasPasscode() const {
    const KeyStore::Lookup pin = KeyStore::lookup(pinAccount);
    if (pin.status == SecretStore::Status::Error) return std::nullopt;
    return pin.status == SecretStore::Status::Ok;
}

BrowserPrivateVault::Opened BrowserPrivateVault::open(const QString& passcode,
                                                      const std::optional<QString>& confirmation) {
    // Malformed input is turned away before the record is touched, so it costs no try.
    if (!isPasscode(passcode)) return outcome(Outcome::Refused);
    loadAttempts();
    const qint64 now = m_nowMs();
    // During a wait the passcode isn't looked at, so even the right one must wait. Seconds round
    // up: 1001 ms left gives 2, and 1 ms gives 1, never 0.
    if (now < m_waitUntilMs) {
        Opened waiting = outcome(Outcome::Waiting);
        waiting.waitSeconds = int((m_waitUntilMs - now + 999) / 1000);
        return waiting;
    }

    // Both items are read before anything is written. Taking an unreadable key for a missing one
    // would lead to a fresh key being saved over it.
    const KeyStore::Lookup pin = KeyStore::lookup(pinAccount);
    const KeyStore::Lookup key = KeyStore::lookup(keyAccount);
    if (pin.status == SecretStore::Status::Error || key.status == SecretStore::Status::Error)
        return outcome(Outcome::KeyringUnreadable);

    bool settingUp = false;   // this call stored the verifier
    if (pin.status == SecretStore::Status::NotFound) {
        if (!confirmation || *confirmation != passcode) return outcome(Outcome::Refused);
        // A key without a verifier opens only with the passcode it was sealed under.
        std::optional<QByteArray> existing;
        if (key.status == SecretStore::Status::Ok) {
            existing = unwrapKey(key.value, passcode);
            // Counted as a failed try, or the passcode could be guessed against the wrapped key
            // without any wait.
            if (!existing) return refuse();
        }
        const auto verifier = makeVerifier(passcode);
        if (!verifier || !KeyStore::save(*verifier, pinAccount)) return outcome(Outcome::KeyringUnreadable);
        if (existing) return opened(*existing);
        settingUp = true;
    } else if (!verifies(pin.value, passcode)) {
        return refuse();
    } else if (key.status == SecretStore::Status::Ok) {
        auto existing = unwrapKey(key.value, passcode);
        // The passcode has just matched the verifier, so the fault lies with the stored key. No
        // failure is counted and the item is left as it is.
        if (!existing) return outcome(Outcome::KeyringUnreadable);
        return opened(*existing);
    }

    // Reached when no key is stored, either in a first setup or beside a verifier that matched.
    // The key is handed out only once its wrapped form is saved, since data sealed under an
    // unsaved key could not be opened again.
    const auto fresh = secureRandomBytes(keyBytes);
    const auto wrapped = fresh ? wrapKey(*fresh, passcode) : std::nullopt;
    if (!wrapped || !KeyStore::save(*wrapped, keyAccount)) {
        // A passcode without its key is no private mode: the setup is undone,
        // so the next try starts it afresh.
        if (settingUp) KeyStore::save(QString(), pinAccount);
        return outcome(Outcome::KeyringUnreadable);
    }
    return opened(*fresh);
}

// The wait doubles with each failure from freeAttempts on: three failures past it give 8 times
// firstWaitSeconds. The cap of ten doublings holds it at 1024 times and keeps the shift small.
qint64 BrowserPrivateVault::waitMs(int failures) {
    if (failures < freeAttempts) return 0;
    const int doublings = qMin(failures - freeAttempts, 10);
    return qint64(firstWaitSeconds) * 1000 * (qint64(1) << doublings);
}

BrowserPrivateVault::Opened BrowserPrivateVault::refuse() {
    ++m_failures;
    if (m_failures >= freeAttempts) m_waitUntilMs = m_nowMs() + waitMs(m_failures);
    saveAttempts();
    return outcome(Outcome::Refused);
}

void BrowserPrivateVault::loadAttempts() {
    if (m_attemptsLoaded) return;
    const KeyStore::Lookup stored = KeyStore::lookup(attemptsAccount);
    // The loaded flag stays unset here, so the next open() reads the record again. The maxima
    // below then keep failures counted in the meantime.
    if (stored.status == SecretStore::Status::Error) return;
    m_attemptsLoaded = true;
    if (stored.status != SecretStore::Status::Ok) return;
    // "<failures>$<wait until, ms since the epoch>"; a damaged value counts as
    // many failures as allow no free try, rather than none.
    const QStringList parts = stored.value.split(u'$');
    bool countOk = false;
    bool untilOk = false;
    const int failures = parts.size() == 2 ? parts[0].toInt(&countOk) : 0;
    const qint64 until = parts.size() == 2 ? parts[1].toLongLong(&untilOk) : 0;
    m_failures = countOk && untilOk && failures >= 0 ? qMax(m_failures, failures) : qMax(m_failures, freeAttempts);
    m_waitUntilMs = qMax(m_waitUntilMs, untilOk ? until : 0);
    // A clock set back must not stretch the wait beyond what the count earns.
    const qint64 now = m_nowMs();
    const qint64 longest = waitMs(qMax(m_failures, freeAttempts));
    // For example, if the count earns 60 seconds but the stored end lies two hours ahead, the wait
    // is cut to 60 seconds from now.
    if (m_waitUntilMs - now > longest) m_waitUntilMs = now + longest;
    // With a part unreadable, as in "7$x", the wait starts over from now; the count is at least
    // freeAttempts by then, so it is not zero.
    if (!countOk || !untilOk) m_waitUntilMs = qMax(m_waitUntilMs, now + waitMs(m_failures));
}

void BrowserPrivateVault::saveAttempts() {
    // Nothing to remember is no item at all.
    const QString value =
        m_failures == 0 ? QString() : QString::number(m_failures) + u'$' + QString::number(m_waitUntilMs);
    KeyStore::save(value, attemptsAccount);
}

BrowserPrivateVault::Opened BrowserPrivateVault::opened(QByteArray key) {
    // Without earlier failures nothing is written, so an ordinary opening leaves the stored record
    // alone.
    if (m_failures > 0) {
        m_failures = 0;
        m_waitUntilMs = 0;
        saveAttempts();
    }
    Opened result = outcome(Outcome::Unlocked);
    result.key = std::move(key);
    return result;
}

std::optional<QByteArray> BrowserPrivateVault::seal(const QByteArray& plain, const QByteArray& key) {
    // OpenSSL takes the key length from the cipher, not from the array, so a shorter key would be
    // read past its end.
    if (key.size() != keyBytes) return std::nullopt;
    const auto nonce = secureRandomBytes(nonceBytes);
    if (!nonce) return std::nullopt;
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!context) return std::nullopt;
    QByteArray out = *nonce;
    // Layout: nonce, ciphertext, tag. GCM ciphertext is as long as its plain text, so the tag's
    // place is known beforehand.
    out.resize(nonceBytes + plain.size() + tagBytes);
    int written = 0;
    int last = 0;
    // The cipher is chosen first and the key and nonce set last, because the nonce length has to
    // be fixed before the nonce is read.
    if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, nonceBytes, nullptr) != 1 ||
        EVP_EncryptInit_ex(context.get(), nullptr, nullptr, bytes(key), bytes(*nonce)) != 1 ||
        EVP_EncryptUpdate(context.get(), bytes(out) + nonceBytes, &written, bytes(plain), int(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), bytes(out) + nonceBytes + written, &last) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, tagBytes, bytes(out) + nonceBytes + plain.size()) != 1)
        return std::nullopt;
    return out;
}

std::optional<QByteArray> BrowserPrivateVault::unseal(const QByteArray& sealed, const QByteArray& key) {
    // A sealed empty text is exactly nonce plus tag, so that length is still accepted.
    if (key.size() != keyBytes || sealed.size() < nonceBytes + tagBytes) return std::nullopt;
    startCryptoLibrary();
    const qsizetype length = sealed.size() - nonceBytes - tagBytes;
    QByteArray tag = sealed.right(tagBytes);
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!context) return std::nullopt;
    QByteArray plain(length, Qt::Uninitialized);
    int written = 0;
    int last = 0;
    // The update step yields text before it is authenticated; the final step checks the tag, which
    // must be set by then. The text is returned only after that check passes.
    if (EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, nonceBytes, nullptr) != 1 ||
        EVP_DecryptInit_ex(context.get(), nullptr, nullptr, bytes(key), bytes(sealed)) != 1 ||
        EVP_DecryptUpdate(context.get(), bytes(plain), &written, bytes(sealed) + nonceBytes, int(length)) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, tagBytes, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(context.get(), bytes(plain) + written, &last) != 1)
        return std::nullopt;
    return plain;
}

}  // namespace nubo
