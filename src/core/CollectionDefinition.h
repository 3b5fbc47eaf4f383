#pragma once

#include "core/CollectionFieldDefinition.h"
#include "core/Result.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <cstddef>
#include <optional>

namespace nubo {

// Stored dates are JSON numbers of seconds (with fraction) since 2001-01-01 00:00 UTC.
double referenceDateSeconds(const QDateTime& date);
// No value for anything but a number within the range of dates we can hold.
std::optional<QDateTime> dateFromReferenceSeconds(const QJsonValue& value);

// The definition of one collection, linked to it by `name`.
// Build one with designated initialisers, e.g. CollectionDefinition{.name = "Customers"}.
struct CollectionDefinition {
    QString id = newCollectionIdentifier();
    QString name{};
    QString description{};
    QList<CollectionFieldDefinition> fields{};   // in display order
    QDateTime updatedAt = QDateTime::currentDateTimeUtc();
    std::optional<QString> category{};          // no value: the category is derived from the name

    friend bool operator==(const CollectionDefinition&, const CollectionDefinition&) = default;
};

size_t qHash(const CollectionDefinition& definition, size_t seed = 0) noexcept;

// "category" is written only when it holds a value (an empty one included).
QJsonObject toJson(const CollectionDefinition& definition);
// Every key but "category" is required, nested fields included; a missing or
// mistyped one fails the whole definition and is named. "category" may be absent or null.
Result<CollectionDefinition> collectionDefinitionFromJson(const QJsonObject& object);

}  // namespace nubo
