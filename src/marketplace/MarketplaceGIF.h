#pragma once

#include "core/Result.h"

#include <QImage>
#include <QList>
#include <QString>

namespace nubo {

inline const QString marketplaceDomain = QStringLiteral("WexaMarketplace");

// The four frames of a starter-pack GIF: the emoji growing and swinging on a
// rounded pastel tile, transparent outside the corners.
QList<QImage> marketplaceGIFFrames(const QString& emoji);

// Writes the frames as a looping animated GIF (0.24 s a frame). The file is
// written under a temporary name and renamed into place on success, so a
// failed write never leaves a file at `path` for the next install to reuse.
Result<bool> createMarketplaceGIF(const QString& emoji, const QString& path);

}  // namespace nubo
