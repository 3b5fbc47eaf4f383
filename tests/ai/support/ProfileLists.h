#pragma once

#include "ai/CollectionAIModelProfile.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace nubo::test {

// A profile list as the profile store keeps it.
inline QByteArray encoded(const QList<CollectionAIModelProfile>& profiles) {
    QJsonArray array;
    for (const auto& p : profiles) array.append(toJson(p));
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

inline QStringList ids(const QList<CollectionAIModelProfile>& profiles) {
    QStringList out;
    for (const auto& p : profiles) out << p.id;
    return out;
}

}  // namespace nubo::test
