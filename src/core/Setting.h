#pragma once

#include "core/Defaults.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <type_traits>

namespace nubo {

// One stored setting: its key, kept literally, and the value a reader gets when
// nothing (or a value of another type) is stored. Each subsystem declares its
// settings once, in its own settings header, so a key is never spelt twice and
// its default lives beside it.
template <typename T>
struct Setting {
    QString key;
    T fallback{};

    // The stored value when one of this type is there.
    std::optional<T> stored(const Defaults& defaults) const {
        if constexpr (std::is_same_v<T, bool>) return defaults.boolValue(key);
        else if constexpr (std::is_integral_v<T>) {
            const auto value = defaults.intValue(key);
            return value ? std::optional<T>(T(*value)) : std::nullopt;
        } else if constexpr (std::is_same_v<T, double>) return defaults.doubleValue(key);
        else if constexpr (std::is_same_v<T, QString>) return defaults.stringValue(key);
        else if constexpr (std::is_same_v<T, QStringList>) return defaults.stringList(key);
        else if constexpr (std::is_same_v<T, QByteArray>) return defaults.bytesValue(key);
        else {
            static_assert(std::is_same_v<T, QVariantMap>, "a setting holds a stored type");
            return defaults.dictionary(key);
        }
    }

    T read(const Defaults& defaults) const { return stored(defaults).value_or(fallback); }

    void write(Defaults& defaults, const T& value) const {
        if constexpr (std::is_same_v<T, bool>) defaults.setBool(key, value);
        else if constexpr (std::is_integral_v<T>) defaults.setInt(key, qint64(value));
        else if constexpr (std::is_same_v<T, double>) defaults.setDouble(key, value);
        else if constexpr (std::is_same_v<T, QString>) defaults.setString(key, value);
        else if constexpr (std::is_same_v<T, QStringList>) defaults.setStringList(key, value);
        else if constexpr (std::is_same_v<T, QByteArray>) defaults.setBytes(key, value);
        else defaults.setDictionary(key, value);
    }
};

}  // namespace nubo
