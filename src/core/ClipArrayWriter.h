#pragma once

#include "core/Clip.h"
#include "core/CollectionRecord.h"

#include <QByteArray>
#include <QList>

namespace nubo {

// The compact JSON of an array of shortcuts, written straight from the records.
// It holds exactly the keys and values of toJson(const Clip&), in field order;
// building a QJsonObject per shortcut made saving 100,000 of them take most of
// a second, and every change rewrites the whole file.
QByteArray encodeClipArray(const QList<Clip>& clips);
// The same for collection records: the keys and values of toJson(const CollectionRecord&).
QByteArray encodeCollectionRecordArray(const QList<CollectionRecord>& records);

// `text` as a JSON string (quoted and escaped), appended to `out`.
void appendJsonString(QByteArray& out, const QString& text);

}  // namespace nubo
