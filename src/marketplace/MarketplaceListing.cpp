/*
 * Converts a marketplace listing to a JSON object and back. Reading is strict: it stops at the
 * first key that is missing or mistyped and names it, so a caller gets either a whole listing or a
 * failure. The category is worked out from title and collection on request and is not written.
 */
#include "marketplace/MarketplaceListing.h"

#include "core/BuiltInCollections.h"
#include "core/CollectionDefinition.h"

#include <cmath>

namespace nubo {

QString MarketplaceListing::category() const { return suggestedWexaCategory(title, collection); }

QJsonObject toJson(const MarketplaceListing& listing) {
    return {{"id", listing.id},
            {"title", listing.title},
            {"collection", listing.collection},
            // JSON holds no infinity: such a price is stored as free.
            {"priceINR", std::isfinite(listing.priceINR) ? listing.priceINR : 0.0},
            {"seller", listing.seller},
            {"shortcutCount", listing.shortcutCount},
            {"createdAt", referenceDateSeconds(listing.createdAt)}};
}

Result<MarketplaceListing> listingFromJson(const QJsonObject& object) {
    // Code 1 is a missing key, code 2 a wrong type; a key present with a null value counts as the
    // latter.
    auto failure = [&](const char* key) {
        const bool missing = !object.contains(QLatin1String(key));
        return Failure{QStringLiteral("WexaRecord"), missing ? 1 : 2,
                       missing ? QStringLiteral("The key \"%1\" is missing.").arg(key)
                               : QStringLiteral("The key \"%1\" has the wrong type.").arg(key)};
    };
    // Starts with a fresh id and the current time, both replaced before a listing is returned.
    MarketplaceListing listing;
    for (auto [key, out] : {std::pair{"id", &listing.id}, {"title", &listing.title}, {"collection", &listing.collection},
                            {"seller", &listing.seller}}) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isString()) return failure(key);
        *out = value.toString();
    }
    const QJsonValue price = object.value("priceINR");
    if (!price.isDouble()) return failure("priceINR");
    listing.priceINR = price.toDouble();
    const QJsonValue count = object.value("shortcutCount");
    // JSON has one number type, so whole numbers are checked by value: 3.0 passes, 2.5 does not.
    if (!count.isDouble() || count.toDouble() != std::trunc(count.toDouble())) return failure("shortcutCount");
    listing.shortcutCount = count.toInteger();
    const auto created = dateFromReferenceSeconds(object.value("createdAt"));
    if (!created) return failure("createdAt");
    listing.createdAt = *created;
    return listing;
}

}  // namespace nubo
