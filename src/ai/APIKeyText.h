#pragma once

#include <QString>

#include <optional>

namespace nubo {

// A typed or pasted API key as it is stored: without surrounding white space;
// absent when a control character (a line break, a tab) remains inside, since
// the key travels in an HTTP header.
std::optional<QString> cleanedAPIKey(const QString& typed);

}  // namespace nubo
