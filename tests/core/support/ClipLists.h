#pragma once

#include "core/Clip.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QStringList>

namespace nubo::test {

// The codes of `clips`, in order.
inline QStringList keysOf(const QList<Clip>& clips) {
    QStringList keys;
    for (const Clip& clip : clips) keys << clip.key;
    return keys;
}

// `clips` as a shortcuts file holds them.
inline QByteArray clipsJson(const QList<Clip>& clips) {
    QJsonArray array;
    for (const Clip& clip : clips) array.append(toJson(clip));
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

}  // namespace nubo::test
