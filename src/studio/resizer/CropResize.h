#pragma once

#include "core/Result.h"

#include <QString>

#include <functional>
#include <optional>

namespace nubo {

class RunningWrite;

// Error domain of the resizer: 1 unreadable source ("Could not open NAME.", or
// "Could not open NAME: what is wrong." where the reader can tell, as for a
// picture too large to read), 2 crop or bitmap failed,
// 3 no output image, 4 the PNG could not be written, 5 stopped before it was written.
inline const QString resizerDomain = QStringLiteral("WexaResizer");

// Reads the first frame of `source` in its stored orientation, crops it to
// width:height around its centre (unless `freeCrop`), scales it to exactly
// width x height and writes a PNG without text keys. No value on success.
// `stopped`, when given, is asked all along, a band of rows at a time (a
// block of the file while a kind other than PNG and JPEG is decoded whole):
// once it says so, the work ends and nothing is written. With `write`, the
// PNG is written as one of its files (AtomicFile::write).
std::optional<Failure> cropResize(const QString& source, const QString& destination, int width, int height,
                                  bool freeCrop, const std::function<bool()>& stopped = {},
                                  RunningWrite* write = nullptr);

}  // namespace nubo
