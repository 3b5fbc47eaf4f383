#pragma once

#include "core/Clip.h"

#include <QByteArrayView>
#include <QList>

namespace nubo {

// The shortcuts of a "clips.json" text, read straight from its bytes: the
// counterpart of encodeClipArray. Building a QJsonDocument and looking up each
// key in a QJsonObject made most of a large profile's load. The result is
// exactly that of ParallelJsonArray::decode(text, clipFromJson, out): a text
// the direct reader does not take (another value type, a key it does not know
// or that repeats, bytes that are not UTF-8, a broken file) goes through
// storedJson, which also gives the verdict. False leaves `out` unchanged.
bool decodeClipArray(QByteArrayView text, QList<Clip>& out);

}  // namespace nubo
