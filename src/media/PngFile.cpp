#include "media/PngFile.h"

#include "core/AtomicFile.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

namespace nubo {

bool writePng(const QString& path, const QImage& image, QString* failure) {
    // Encoded in memory: written into the file itself, the encoder's last
    // bytes would sit in a buffer whose failed flush nobody reports.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
        if (failure) *failure = writer.errorString();
        return false;
    }
    return AtomicFile::write(path, png, failure);
}

}  // namespace nubo
