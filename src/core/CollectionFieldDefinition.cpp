/*
 * Creates identifiers, builds the shared key failure and converts one field to and from JSON. The
 * decoder checks each value's type first and asks for a failure only when that check fails.
 */
#include "core/CollectionFieldDefinition.h"

#include "core/Clip.h"

#include <QHashFunctions>
#include <QJsonValue>
#include <QUuid>

namespace nubo {

QString newCollectionIdentifier() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

Failure collectionKeyFailure(const QJsonObject& object, const QString& key) {
    // A key that is present but null counts as mistyped, not missing.
    if (!object.contains(key))
        return {QStringLiteral("WexaRecord"), recordKeyMissing, QStringLiteral("The key \"%1\" is missing.").arg(key)};
    return {QStringLiteral("WexaRecord"), recordKeyMistyped,
            QStringLiteral("The key \"%1\" has the wrong type.").arg(key)};
}

size_t qHash(const CollectionFieldDefinition& field, size_t seed) noexcept {
    return qHashMulti(seed, field.id, field.name, field.type, field.required, field.defaultValue);
}

QJsonObject toJson(const CollectionFieldDefinition& field) {
    return QJsonObject{
        {QStringLiteral("id"), field.id},
        {QStringLiteral("name"), field.name},
        {QStringLiteral("type"), field.type},
        {QStringLiteral("required"), field.required},
        {QStringLiteral("defaultValue"), field.defaultValue},
    };
}

Result<CollectionFieldDefinition> collectionFieldDefinitionFromJson(const QJsonObject& object) {
    // The empty id keeps the default initialiser from creating a UUID that the loop would
    // overwrite. The default type is no fallback either: a field stored without "type" fails.
    CollectionFieldDefinition field{.id = QString(), .type = QString()};
    for (const auto& [key, out] : {std::pair{"id", &field.id}, std::pair{"name", &field.name},
                                   std::pair{"type", &field.type}, std::pair{"defaultValue", &field.defaultValue}}) {
        const QJsonValue v = object.value(QLatin1StringView(key));
        // An absent key reads as an undefined value, which is no string, so this one test catches
        // both missing and mistyped keys.
        if (!v.isString()) return collectionKeyFailure(object, QLatin1StringView(key));
        *out = v.toString();
    }
    const QJsonValue required = object.value(QLatin1StringView("required"));
    if (!required.isBool()) return collectionKeyFailure(object, QStringLiteral("required"));
    field.required = required.toBool();
    return field;
}

}  // namespace nubo
