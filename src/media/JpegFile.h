#pragma once

#include "media/BandedStop.h"

#include <QRect>
#include <QString>

#include <functional>

class QImage;
class QIODevice;

namespace nubo {

// Decodes the JPEG in `device` a few rows at a time, keeping only the part
// `part` picks from the picture's size, as (opaque) premultiplied ARGB32 in
// `image`, in the stored orientation (as QImageReader gives it). A progressive
// JPEG's scans are gathered in bands too. CMYK pictures are notHandled. A
// picture whose read would hold more than `byteLimit` at once (the kept rows,
// and a progressive file's coefficients of the whole picture) is refused
// before any of it is allocated. On failure `failure` receives the reason.
BandedResult readJpegInBands(QIODevice& device, const std::function<QRect(QSize)>& part, qint64 byteLimit,
                             const std::function<bool()>& stopped, QImage* image, QString* failure);

// Why decoding the JPEG in `device`, at any scale, would make libjpeg hold
// more than `byteLimit` (a progressive file's coefficients of the whole
// picture, which Qt's reader does not count); empty when it would not, or
// when `device` holds no JPEG. Reads the headers only and keeps the device's
// position.
QString jpegReadRefusal(QIODevice& device, qint64 byteLimit);

}  // namespace nubo
