#pragma once

#include "support/TestImages.h"

#include <QByteArray>

namespace nubo::test {

// A small red PNG.
inline QByteArray pngBytes() { return pngOf(QSize(4, 4)); }

// The image API's answer that holds `png`.
inline QByteArray imageReply(const QByteArray& png = pngBytes()) {
    return R"({"created":1,"data":[{"b64_json":")" + png.toBase64() + R"("}]})";
}

}  // namespace nubo::test
