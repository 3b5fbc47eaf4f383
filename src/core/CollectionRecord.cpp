/*
 * Converts one collection record to and from JSON and hashes it. Dates go through the same
 * reference-date functions as collection definitions, and decoding failures through the same
 * key-failure helper as fields. Decoding fills a local record and returns it only after the last
 * key has passed, so a failure never exposes a half-read record.
 */
#include "core/CollectionRecord.h"

#include "core/CollectionDefinition.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonValue>

namespace nubo {

size_t qHash(const CollectionRecord& record, size_t seed) noexcept {
    seed = qHashMulti(seed, record.id, record.collection, record.name, record.alias);
    // QMap iterates in key order, so equal maps hash alike whatever their insertion order.
    for (auto it = record.values.cbegin(); it != record.values.cend(); ++it) seed = qHashMulti(seed, it.key(), it.value());
    // The number of values follows the pairs themselves, and the file list is hashed in order,
    // matching operator==, for which the same paths in another order make a different record.
    return qHashMulti(seed, record.values.size(), record.files, record.updatedAt);
}

QJsonObject toJson(const CollectionRecord& record) {
    QJsonObject values;
    for (auto it = record.values.cbegin(); it != record.values.cend(); ++it) values.insert(it.key(), it.value());
    return QJsonObject{
        {QStringLiteral("id"), record.id},
        {QStringLiteral("collection"), record.collection},
        {QStringLiteral("name"), record.name},
        {QStringLiteral("alias"), record.alias},
        {QStringLiteral("values"), values},
        {QStringLiteral("files"), QJsonArray::fromStringList(record.files)},
        {QStringLiteral("updatedAt"), referenceDateSeconds(record.updatedAt)},
    };
}

Result<CollectionRecord> collectionRecordFromJson(const QJsonObject& object) {
    // Both initialisers replace defaults that would otherwise create an identifier and read the
    // clock.
    CollectionRecord record{.id = QString(), .updatedAt = QDateTime()};
    for (const auto& [key, out] : {std::pair{"id", &record.id}, std::pair{"collection", &record.collection},
                                   std::pair{"name", &record.name}, std::pair{"alias", &record.alias}}) {
        const QJsonValue v = object.value(QLatin1StringView(key));
        if (!v.isString()) return collectionKeyFailure(object, QLatin1StringView(key));
        *out = v.toString();
    }

    const QJsonValue values = object.value(QLatin1StringView("values"));
    if (!values.isObject()) return collectionKeyFailure(object, QStringLiteral("values"));
    // The object is kept in a named variable because toObject() returns a new one at each call,
    // and both iterators of the loop must belong to the same object.
    const QJsonObject map = values.toObject();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        // One value that is not a string, a number or null included, fails the whole record. The
        // failure names "values", not the inner key. An empty object is valid.
        if (!it.value().isString()) return collectionKeyFailure(object, QStringLiteral("values"));
        record.values.insert(it.key(), it.value().toString());
    }

    const QJsonValue files = object.value(QLatin1StringView("files"));
    if (!files.isArray()) return collectionKeyFailure(object, QStringLiteral("files"));
    for (const QJsonValue& file : files.toArray()) {
        // Paths are checked only for being strings; their order and any duplicates are kept.
        if (!file.isString()) return collectionKeyFailure(object, QStringLiteral("files"));
        record.files.append(file.toString());
    }

    const auto updatedAt = dateFromReferenceSeconds(object.value(QLatin1StringView("updatedAt")));
    if (!updatedAt) return collectionKeyFailure(object, QStringLiteral("updatedAt"));
    record.updatedAt = *updatedAt;
    return record;
}

}  // namespace nubo
