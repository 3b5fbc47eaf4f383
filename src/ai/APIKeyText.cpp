#include "ai/APIKeyText.h"

#include <algorithm>

namespace nubo {

std::optional<QString> cleanedAPIKey(const QString& typed) {
    const QString key = typed.trimmed();
    const bool control = std::any_of(key.cbegin(), key.cend(), [](QChar c) {
        return c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    });
    if (control) return std::nullopt;
    return key;
}

}  // namespace nubo
