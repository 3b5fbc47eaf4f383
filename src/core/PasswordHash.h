#pragma once

#include <QByteArray>

#include <optional>

namespace nubo {

// PBKDF2 with HMAC-SHA256. Absent when the crypto library reports an error.
std::optional<QByteArray> pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt,
                                           int iterations, int length);

// `count` bytes from the system's secure random generator, absent on failure.
std::optional<QByteArray> secureRandomBytes(int count);

// Equal length and equal bytes, compared without an early exit so the time
// taken does not tell where two keys first differ.
bool constantTimeEquals(const QByteArray& a, const QByteArray& b);

}  // namespace nubo
