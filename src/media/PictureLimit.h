#pragma once

#include <QString>

class QIODevice;

namespace nubo {

// A picture a user picks is someone else's file until it has been read: a
// few bytes can claim gigabytes. These say, from its headers alone, when a
// read would hold more than its limit, before anything is allocated.

// What a read refused for its size says: "reading it would take 1489 MB, more
// than the 1024 MB a picture may use".
QString overLimitReason(qint64 bytes, qint64 limit);

// Qt's image readers' own limit (QImageReader::allocationLimit()) in bytes;
// without one, the largest.
qint64 qtReadLimit();

// How far a reader goes into a file: its headers (QImageReader::size()), or
// the whole picture (read()).
enum class ReadDepth { headers, whole };

// Why a Qt image reader given `device` would hold more than `byteLimit` beside
// the image it counts itself (libpng's chunk buffers, libjpeg's whole-picture
// buffers of a progressive file), or be told of more data than the file
// holds, reading as far as `depth`; empty when it would not, and for kinds
// other than PNG and JPEG. Reads headers only and keeps the device's position.
QString pictureReadRefusal(QIODevice& device, ReadDepth depth, qint64 byteLimit = qtReadLimit());

}  // namespace nubo
