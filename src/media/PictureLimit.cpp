/*
 * Words the refusal of an oversized read in whole megabytes.
 */
#include "media/PictureLimit.h"

namespace nubo {

QString overLimitReason(qint64 bytes, qint64 limit) {
    constexpr qint64 mb = qint64(1) << 20;
    // The need rounds up: one byte over 256 MB reads as 257, never 256.
    return QStringLiteral("reading it would take %1 MB, more than the %2 MB a picture may use")
        .arg((bytes + mb - 1) / mb)
        .arg(limit / mb);
}

}  // namespace nubo
