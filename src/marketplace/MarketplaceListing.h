#pragma once

#include "core/Result.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

namespace nubo {

// One collection offered on the local marketplace.
struct MarketplaceListing {
    QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    QString title{};
    QString collection{};
    double priceINR = 0;
    QString seller{};
    qint64 shortcutCount = 0;
    QDateTime createdAt = QDateTime::currentDateTimeUtc();

    // Derived from the title and the collection each time, never stored.
    QString category() const;
};

QJsonObject toJson(const MarketplaceListing& listing);
// All seven keys are required and typed.
Result<MarketplaceListing> listingFromJson(const QJsonObject& object);

}  // namespace nubo
