#pragma once

#include <QByteArray>
#include <QJsonDocument>

#include <optional>

namespace nubo {

// The JSON document of a stored file, as QJsonDocument reads it, except that
// a raw control character inside a string fails it: JSON forbids them and
// QJsonDocument lets them through, yet a block of zeros that a power loss
// leaves in the middle of a file is exactly that, and would read as one long
// string in place of everything it cut through. No value when the text is not
// clean JSON.
std::optional<QJsonDocument> storedJson(const QByteArray& text);

}  // namespace nubo
