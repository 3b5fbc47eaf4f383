#pragma once

#include <QString>

namespace nubo {

// What a read refused for its size says: "reading it would take 1489 MB, more
// than the 1024 MB a picture may use".
QString overLimitReason(qint64 bytes, qint64 limit);

}  // namespace nubo
