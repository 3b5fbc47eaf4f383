#pragma once

#include <QImage>
#include <QString>

namespace nubo {

// What the builder's covers and previews need to know about a media file.

// True when the file name's extension, in any letter case, is one of the
// video extensions "mp4", "mov", "m4v", "avi" and "webm". Only the name counts.
bool isVideoPath(const QString& path);
// The picture in the file at `path`, turned upright; a null image when there
// is none. Pictures are kept by path, modification time and size, so redrawing
// a view does not decode the same file again.
QImage readCoverImage(const QString& path);

}  // namespace nubo
