#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QStringList>

#include <optional>

namespace nubo {

// A JSON array of strings as a list; nothing when the value is no array or
// holds anything but strings.
inline std::optional<QStringList> jsonStrings(const QJsonValue& value) {
    if (!value.isArray()) return std::nullopt;
    QStringList list;
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isString()) return std::nullopt;
        list.append(item.toString());
    }
    return list;
}

}  // namespace nubo
