#include "media/PictureLimit.h"

#include "media/JpegFile.h"
#include "media/PngFile.h"

#include <QImageReader>

#include <limits>

namespace nubo {

QString overLimitReason(qint64 bytes, qint64 limit) {
    constexpr qint64 mb = qint64(1) << 20;
    return QStringLiteral("reading it would take %1 MB, more than the %2 MB a picture may use")
        .arg((bytes + mb - 1) / mb)
        .arg(limit / mb);
}

qint64 qtReadLimit() {
    const int limitMb = QImageReader::allocationLimit();
    return limitMb > 0 ? qint64(limitMb) << 20 : std::numeric_limits<qint64>::max();
}

QString pictureReadRefusal(QIODevice& device, ReadDepth depth, qint64 byteLimit) {
    if (QString why = pngReadRefusal(device, depth, byteLimit); !why.isEmpty()) return why;
    // libjpeg holds nothing large while it reads the headers.
    return depth == ReadDepth::whole ? jpegReadRefusal(device, byteLimit) : QString();
}

}  // namespace nubo
