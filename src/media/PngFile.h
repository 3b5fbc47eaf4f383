#pragma once

#include "media/BandedStop.h"
#include "media/RowSink.h"

#include <QRect>
#include <QString>

#include <functional>

class QImage;
class QIODevice;

namespace nubo {

class RunningWrite;

// Saves `image` as a PNG at `path` through AtomicFile: the whole file for its
// owner only, or nothing (an earlier file there stays as it was). On failure
// `failure`, when given, receives the encoder's or the system's reason.
bool writePng(const QString& path, const QImage& image, QString* failure = nullptr);

// Decodes the PNG in `device` row by row into `sink`, in the stored
// orientation and without gamma applied (as QImageReader gives it). Chunks
// other than the pixels' are read through, never held, and a stop is heard
// while they are. A picture whose read would hold more than the bounds' limit
// at once is refused before any of it is allocated. On failure `failure`
// receives the reason, and `refused` whether it was that count rather than
// the bytes.
BandedResult readPng(QIODevice& device, RowSink& sink, const ReadBounds& bounds, QString* failure,
                     bool* refused = nullptr);

// The size in the header of the PNG in `device`, without reading on; invalid
// when it holds no PNG.
QSize pngSize(QIODevice& device);

// Like writePng, for an image with alpha, written as 8-bit RGBA the way Qt's
// encoder writes it, but encoded in bands: once `stopped` says so, nothing is
// written. With `write`, the file is written as one of its files (AtomicFile::write).
BandedResult writePngInBands(const QString& path, const QImage& image, const std::function<bool()>& stopped,
                             QString* failure, RunningWrite* write = nullptr);

}  // namespace nubo
