#pragma once

#include "media/BandedStop.h"

#include <QByteArrayView>
#include <QRect>
#include <QString>

#include <functional>

class QImage;

namespace nubo {

// Decodes the JPEG `bytes` a few rows at a time, keeping only the part `part`
// picks from the picture's size, as (opaque) premultiplied ARGB32 in `image`,
// in the stored orientation (as QImageReader gives it). A progressive JPEG's
// scans are gathered in bands too. CMYK pictures are notHandled. A picture of
// more than `byteLimit` decoded bytes is refused. On failure `failure`
// receives the decoder's reason.
BandedResult readJpegInBands(QByteArrayView bytes, const std::function<QRect(QSize)>& part, qint64 byteLimit,
                             const std::function<bool()>& stopped, QImage* image, QString* failure);

}  // namespace nubo
