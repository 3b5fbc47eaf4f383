#pragma once

#include <QString>

#include <optional>

namespace nubo {

// A typed or pasted API key as it is stored: without surrounding white space;
// absent when a control character (a line break, a tab) remains inside, since
// the key travels in an HTTP header.
std::optional<QString> cleanedAPIKey(const QString& typed);

// What a page says while the keyring stores or deletes a key (it may be
// waiting for the user to answer its unlock prompt).
inline const QString keySavingText = QStringLiteral("Saving the key in the system keyring\u2026");
inline const QString keyDeletingText = QStringLiteral("Deleting the key from the system keyring\u2026");
// What a page says while a key it needs is on its way from the keyring.
inline const QString keyReadingText = QStringLiteral("Reading the API key from the system keyring\u2026");

// A key the keyring could not give (locked, its unlock prompt cancelled, or
// no keyring at all): never said as if there were no key.
inline const QString keyUnreadableText = QStringLiteral("Could not read the API key from the system keyring.");

// Why adding or removing the model `name` changed nothing.
QString keyUnusableText(const QString& name);
QString keyNotStoredText(const QString& name);
QString keyNotDeletedText(const QString& name);

}  // namespace nubo
