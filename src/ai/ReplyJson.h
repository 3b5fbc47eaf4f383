#pragma once

#include <QJsonArray>
#include <QJsonValue>

namespace nubo {

// A provider reply's array whose every element is an object, or an empty array
// when the value is not such an array: malformed replies read as "no items".
inline QJsonArray arrayOfObjects(const QJsonValue& value) {
    if (!value.isArray()) return {};
    const QJsonArray array = value.toArray();
    for (const QJsonValue& element : array)
        if (!element.isObject()) return {};
    return array;
}

}  // namespace nubo
