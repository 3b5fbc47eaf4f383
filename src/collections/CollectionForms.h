#pragma once

#include "core/CollectionDefinition.h"
#include "core/CollectionRecord.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace nubo {

// The rules of the Collections page's three sheets (a new collection, a
// record, a collection's new name), apart from their widgets.

inline const QString initialFieldsText = QStringLiteral("Name, Address, Email, Phone");
inline const QString recordMissingError = QStringLiteral("Enter both a record name and shortcut alias.");
inline const QString recordAliasTakenError = QStringLiteral("That shortcut alias is already used in this collection.");
inline const QString renameEmptyError = QStringLiteral("Enter a collection name.");
inline const QString renameTakenError = QStringLiteral("A collection with that name already exists.");

// The comma-separated field names, trimmed, empty ones dropped, in order.
QStringList parseFieldNames(const QString& fieldsText);
// The stored name equal to `name` (trimmed) ignoring case, if any.
std::optional<QString> matchingCollection(const QStringList& existing, const QString& name);
// A new collection from the sheet's fields: the name trimmed, the description as typed.
CollectionDefinition definitionFromForm(const QString& id, const QString& name, const QString& description,
                                        const QString& fieldsText, const QString& category);
// Names an existing collection only (no fields, no category).
CollectionDefinition bareDefinition(const QString& name);

// The fields a record form shows: the definition's, or one "Details" field.
QList<CollectionFieldDefinition> recordFormFields(const CollectionDefinition& definition);
bool isMultilineField(const CollectionFieldDefinition& field);
// Leading and trailing "/", "\" and blanks removed, then lower case.
QString normalizedRecordAlias(const QString& alias);

struct RecordFormOutcome {
    std::optional<CollectionRecord> record;
    QString error;   // set when `record` is not
};
// Checks the form and builds the record to store; `editing` keeps its id and files.
RecordFormOutcome recordFromForm(const CollectionDefinition& definition, const std::optional<CollectionRecord>& editing,
                                 const QList<CollectionRecord>& existingRecords, const QString& name,
                                 const QString& alias, const QMap<QString, QString>& values);

// Why `proposed` cannot become `currentName`'s new name; empty when it can.
QString collectionRenameError(const QString& proposed, const QString& currentName, const QStringList& existing);

}  // namespace nubo
