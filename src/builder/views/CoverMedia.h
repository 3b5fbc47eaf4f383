#pragma once

#include "media/PictureReader.h"

#include <QSize>
#include <QString>

#include <functional>

class QObject;

namespace nubo {

// What the builder's covers and previews need to know about a media file.

// True when the file name's extension, in any letter case, is one of the
// video extensions "mp4", "mov", "m4v", "avi" and "webm". Only the name counts.
bool isVideoPath(const QString& path);

// Reads the picture in the file at `path` for a view, turned upright and at
// most `box` (device pixels, filled as `mode` says), on the pictures' threads,
// and hands it to `done` on `receiver`'s thread; deleting the returned read
// stops it. A small picture is kept by path, modification time, size and box,
// so a strip of tabs rebuilt on every selection does not read its covers
// again: one kept is handed to `done` at once, before this returns nullptr.
// A picture the reader refused is kept too, with its reason.
QObject* readCoverPicture(QObject* receiver, const QString& path, QSize box, Qt::AspectRatioMode mode,
                          std::function<void(const Picture&)> done);

}  // namespace nubo
