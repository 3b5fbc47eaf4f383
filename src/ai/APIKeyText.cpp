/*
 * Tidies a typed API key and words the messages for a key that could not be used, stored or
 * deleted.
 */
#include "ai/APIKeyText.h"
#include "ui/IsolatedText.h"

#include <algorithm>

namespace nubo {

std::optional<QString> cleanedAPIKey(const QString& typed) {
    // Trimming comes first, so a pasted "abc\n" passes as "abc" while "ab\ncd" is refused. Empty
    // input gives an empty key, not an absent one.
    const QString key = typed.trimmed();
    const bool control = std::any_of(key.cbegin(), key.cend(), [](QChar c) {
        // Unicode files the two separators outside the control category, so they need their own
        // tests.
        return c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    });
    if (control) return std::nullopt;
    return key;
}

QString keyUnusableText(const QString& name) {
    return QStringLiteral("Not saved: the API key of ") + isolatedText(name) +
           QStringLiteral(" contains line breaks or other control characters.");
}

QString keyNotStoredText(const QString& name) {
    return QStringLiteral("Not saved: the API key of ") + isolatedText(name) +
           QStringLiteral(" could not be stored in the system keyring.");
}

QString keyNotDeletedText(const QString& name) {
    return QStringLiteral("Could not remove ") + isolatedText(name) +
           QStringLiteral(": its API key could not be deleted from the system keyring.");
}

}  // namespace nubo
