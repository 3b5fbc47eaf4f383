#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace nubo::test {

// A small red PNG.
inline QByteArray pngBytes() {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The image API's answer that holds pngBytes().
inline QByteArray imageReply() { return R"({"created":1,"data":[{"b64_json":")" + pngBytes().toBase64() + R"("}]})"; }

}  // namespace nubo::test
