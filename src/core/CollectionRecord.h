#pragma once

#include "core/CollectionFieldDefinition.h"
#include "core/Result.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstddef>

namespace nubo {

// One record of a collection (a company, a customer, a product), linked to its
// collection by name. Build one with designated initialisers, e.g.
// CollectionRecord{.collection = "Customers", .name = "Acme", .alias = "acme"}.
struct CollectionRecord {
    QString id = newCollectionIdentifier();
    QString collection{};
    QString name{};
    QString alias{};                   // the short code, without "\" or "/"
    QMap<QString, QString> values{};   // keyed by field name
    QStringList files{};               // absolute paths of the attached media
    QDateTime updatedAt = QDateTime::currentDateTimeUtc();

    friend bool operator==(const CollectionRecord&, const CollectionRecord&) = default;
};

size_t qHash(const CollectionRecord& record, size_t seed = 0) noexcept;

QJsonObject toJson(const CollectionRecord& record);
// Every key is required; a missing or mistyped one fails and is named.
Result<CollectionRecord> collectionRecordFromJson(const QJsonObject& object);

}  // namespace nubo
