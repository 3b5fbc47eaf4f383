/*
 * Converts a collection definition to and from JSON and hashes it. Writing hands each field to the
 * field's own toJson, and reading hands each item to the field decoder, passing its failure up
 * with the item's position added. Reading stops at the first key that does not fit, so a caller
 * gets a complete definition or one failure. The two date functions are inverses to the
 * millisecond.
 */
#include "core/CollectionDefinition.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QTimeZone>

#include <cmath>

namespace nubo {

namespace {

// 2001-01-01 00:00:00 UTC in milliseconds since the Unix epoch.
constexpr qint64 referenceDateMSecs = 978307200000LL;
// About ±3 million years: far beyond any real date, well inside what QDateTime
// and a 64-bit millisecond count can hold.
constexpr double maxReferenceSeconds = 1e14;

}  // namespace

double referenceDateSeconds(const QDateTime& date) {
    // Dates before 2001 come out negative. Example: 978307201500 ms since the Unix epoch gives
    // 1500 / 1000.0 = 1.5.
    return double(date.toMSecsSinceEpoch() - referenceDateMSecs) / 1000.0;
}

std::optional<QDateTime> dateFromReferenceSeconds(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    const double seconds = value.toDouble();
    // The range test must come before the rounding below, because std::llround has no defined
    // result for a value that does not fit its return type.
    if (!std::isfinite(seconds) || std::fabs(seconds) > maxReferenceSeconds) return std::nullopt;
    // Rounding, not truncating, brings back the same millisecond when the stored fraction has no
    // exact binary form. Example: 1.5 gives 1500 + 978307200000 = 978307201500 ms.
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0) + referenceDateMSecs, QTimeZone::utc());
}

size_t qHash(const CollectionDefinition& definition, size_t seed) noexcept {
    seed = qHashMulti(seed, definition.id, definition.name, definition.description);
    // Each field's hash seeds the next, so the order of the fields counts, as it does in
    // operator==.
    for (const auto& field : definition.fields) seed = qHash(field, seed);
    // Whether a category exists is hashed as well as its text, because equality tells no category
    // from an empty one.
    seed = qHashMulti(seed, definition.updatedAt, definition.category.has_value());
    return definition.category ? qHash(*definition.category, seed) : seed;
}

QJsonObject toJson(const CollectionDefinition& definition) {
    QJsonArray fields;
    for (const auto& field : definition.fields) fields.append(toJson(field));
    QJsonObject o{
        {QStringLiteral("id"), definition.id},
        {QStringLiteral("name"), definition.name},
        {QStringLiteral("description"), definition.description},
        {QStringLiteral("fields"), fields},
        {QStringLiteral("updatedAt"), referenceDateSeconds(definition.updatedAt)},
    };
    if (definition.category) o.insert(QStringLiteral("category"), *definition.category);
    return o;
}

Result<CollectionDefinition> collectionDefinitionFromJson(const QJsonObject& object) {
    // Every member is set below; no identifier or clock reading is wasted on defaults.
    CollectionDefinition definition{.id = QString(), .updatedAt = QDateTime()};
    // Each pair holds a key and the address of the member it fills. The keys are tried in this
    // order, so with several bad ones the first listed is named.
    for (const auto& [key, out] : {std::pair{"id", &definition.id}, std::pair{"name", &definition.name},
                                   std::pair{"description", &definition.description}}) {
        const QJsonValue v = object.value(QLatin1StringView(key));
        if (!v.isString()) return collectionKeyFailure(object, QLatin1StringView(key));
        *out = v.toString();
    }

    const QJsonValue fields = object.value(QLatin1StringView("fields"));
    if (!fields.isArray()) return collectionKeyFailure(object, QStringLiteral("fields"));
    const QJsonArray array = fields.toArray();
    definition.fields.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        // An item that is not an object is reported as "fields" having the wrong type, without its
        // position; an empty array is accepted.
        if (!array.at(i).isObject()) return collectionKeyFailure(object, QStringLiteral("fields"));
        auto field = collectionFieldDefinitionFromJson(array.at(i).toObject());
        if (!field) {
            Failure failure = field.failure();
            // Only the message is rewritten, so the failure still tells a missing key from a
            // mistyped one. Positions count from 0: In "fields" item 0: The key "name" is missing.
            failure.message = QStringLiteral("In \"fields\" item %1: %2").arg(i).arg(failure.message);
            return failure;
        }
        definition.fields.append(std::move(field).value());
    }

    const auto updatedAt = dateFromReferenceSeconds(object.value(QLatin1StringView("updatedAt")));
    // A number outside the accepted range is also reported as the wrong type, since the key is
    // present.
    if (!updatedAt) return collectionKeyFailure(object, QStringLiteral("updatedAt"));
    definition.updatedAt = *updatedAt;

    const QJsonValue category = object.value(QLatin1StringView("category"));
    if (category.isString())
        definition.category = category.toString();
    else if (!category.isUndefined() && !category.isNull())
        return collectionKeyFailure(object, QStringLiteral("category"));
    return definition;
}

}  // namespace nubo
