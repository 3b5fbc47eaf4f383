#pragma once

#include <QString>

class QImage;

namespace nubo {

// Saves `image` as a PNG at `path` through AtomicFile: the whole file for its
// owner only, or nothing (an earlier file there stays as it was). On failure
// `failure`, when given, receives the encoder's or the system's reason.
bool writePng(const QString& path, const QImage& image, QString* failure = nullptr);

}  // namespace nubo
