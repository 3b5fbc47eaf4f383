#pragma once

#include "core/Result.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace nubo {

// One language model at one provider, with the keyring account of its API key.
struct CollectionAIModelProfile {
    QString id;
    QString name;
    QString provider;
    QString model;
    QString keyAccount;
    std::optional<QString> baseURL;
    std::optional<double> inputRateUSD;
    std::optional<double> outputRateUSD;
    std::optional<QString> pricingNote;

    static const CollectionAIModelProfile& starter();
    static const QList<CollectionAIModelProfile>& curated();

    // Cost of one request in US dollars; absent unless both rates are known.
    std::optional<double> estimateUSD(int promptCharacters, int assumedOutputTokens = 1000) const;
    QString pricingHelp() const;

    bool operator==(const CollectionAIModelProfile&) const = default;
};

QJsonObject toJson(const CollectionAIModelProfile& profile);
// The five text fields are required; a mistyped optional fails the record too.
Result<CollectionAIModelProfile> collectionAIModelProfileFromJson(const QJsonValue& value);

// A rate as the shortest text that reads back as the same value, with at least
// one digit after the point ("0.4", "2.0", "3.75").
QString formatRate(double rate);

}  // namespace nubo
