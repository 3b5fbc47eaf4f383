#pragma once

#include <QByteArray>

#include <optional>

namespace nubo {

// Starts the crypto library without its exit-time cleanup; call it before the
// library's first use on any thread, as the first start decides. That cleanup
// tears the library down at exit() while pool threads may still be using it
// or ending their use of it (a double free, or a crash in their next call).
// The process gives its memory back as it ends anyway.
void startCryptoLibrary();

// PBKDF2 with HMAC-SHA256. Absent when the crypto library reports an error.
std::optional<QByteArray> pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt,
                                           int iterations, int length);

// `count` bytes from the system's secure random generator, absent on failure.
std::optional<QByteArray> secureRandomBytes(int count);

// Equal length and equal bytes, compared without an early exit so the time
// taken does not tell where two keys first differ.
bool constantTimeEquals(const QByteArray& a, const QByteArray& b);

}  // namespace nubo
