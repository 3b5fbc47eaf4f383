/*
 * Wraps the crypto library's key derivation, random bytes and comparison for QByteArray. The two
 * functions that produce bytes first make sure the library has been started, and report failure as
 * an absent value, so unfilled bytes never reach a caller.
 */
#include "core/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace nubo {

void startCryptoLibrary() {
    // The static makes later calls free, and C++ lets concurrent first callers wait until the one
    // initialisation is done.
    [[maybe_unused]] static const bool started = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
}

std::optional<QByteArray> pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt,
                                           int iterations, int length) {
    if (iterations < 1 || length < 1) return std::nullopt;
    startCryptoLibrary();
    // Left unfilled because the derivation overwrites all `length` bytes on success.
    QByteArray key(length, Qt::Uninitialized);
    const int ok = PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                                     reinterpret_cast<const unsigned char*>(salt.constData()),
                                     int(salt.size()), iterations, EVP_sha256(), length,
                                     reinterpret_cast<unsigned char*>(key.data()));
    if (ok != 1) return std::nullopt;
    return key;
}

std::optional<QByteArray> secureRandomBytes(int count) {
    if (count < 0) return std::nullopt;
    startCryptoLibrary();
    QByteArray bytes(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1) return std::nullopt;
    return bytes;
}

bool constantTimeEquals(const QByteArray& a, const QByteArray& b) {
    // CRYPTO_memcmp takes one length for both buffers, so unequal sizes must be ruled out first.
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

}  // namespace nubo
