#pragma once

#include "media/BandedStop.h"
#include "media/RowSink.h"

#include <QByteArrayView>
#include <QRect>
#include <QString>

#include <functional>

class QImage;
class QIODevice;

namespace nubo {

// How many scans a JPEG may come in: an ordinary progressive file has about
// ten, and each is a pass over the whole picture.
constexpr int jpegScanLimit = 500;

// Decodes the JPEG in `device` a few rows at a time into `sink`, reduced as
// far as the sink allows, in the stored orientation (as QImageReader gives
// it). CMYK is made RGB. A progressive JPEG's scans are gathered in bands too,
// and refused past jpegScanLimit. A picture whose read would hold more than
// the bounds' limit at once (what the sink keeps, and a progressive file's
// coefficients of the whole picture) is refused before any of it is
// allocated. On failure `failure` receives the reason, and `refused` whether
// it was that count or the scans rather than the bytes.
BandedResult readJpeg(QIODevice& device, RowSink& sink, const ReadBounds& bounds, QString* failure,
                      bool* refused = nullptr);

// Whether `head`, a file's first bytes, begins as a JPEG does: with its start
// marker. What follows is the decoder's to judge (a file cut short, or damaged
// right after it, is a JPEG it refuses with its reason), as it is for Qt's own
// JPEG handler, which takes the same two bytes.
bool isJpeg(QByteArrayView head);

// The size in the headers of the JPEG in `device`, keeping the device's
// position; invalid when it holds no JPEG.
QSize jpegSize(QIODevice& device);

// The Exif orientation of the JPEG in `device` (1 to 8; 1, as stored, when
// it has none), keeping the device's position.
int jpegOrientation(QIODevice& device);

}  // namespace nubo
