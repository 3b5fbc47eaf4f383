#pragma once

#include "core/Result.h"

#include <QJsonObject>
#include <QString>

#include <cstddef>

namespace nubo {

// A fresh identifier for a collection field, definition or record: a random
// UUID in its upper-case 36-character text form.
QString newCollectionIdentifier();

// The failure of a collection record decoder for `key` (domain "WexaRecord"):
// recordKeyMissing when the object lacks it, recordKeyMistyped otherwise.
Failure collectionKeyFailure(const QJsonObject& object, const QString& key);

// One field of a collection: its name is also the key of its value in a record.
// Build one with designated initialisers, e.g. CollectionFieldDefinition{.name = "Email"}.
struct CollectionFieldDefinition {
    QString id = newCollectionIdentifier();
    QString name{};
    QString type = QStringLiteral("Text");
    bool required = false;
    QString defaultValue{};

    friend bool operator==(const CollectionFieldDefinition&, const CollectionFieldDefinition&) = default;
};

size_t qHash(const CollectionFieldDefinition& field, size_t seed = 0) noexcept;

QJsonObject toJson(const CollectionFieldDefinition& field);
// Every key is required; a missing or mistyped one fails and is named.
Result<CollectionFieldDefinition> collectionFieldDefinitionFromJson(const QJsonObject& object);

}  // namespace nubo
