#pragma once

#include <QByteArray>

#include <optional>

namespace nubo {

// Whether `bytes`, offered as a picture of `mimeType`, are the start of such
// a picture that ends before the picture does: what another program's
// clipboard hands over when its transfer gives up midway. No bytes at all
// are cut short; bytes that are no start of such a picture are not. Nothing
// when the kind's end cannot be told from its bytes.
std::optional<bool> pictureCutShort(const QByteArray& mimeType, const QByteArray& bytes);

}  // namespace nubo
