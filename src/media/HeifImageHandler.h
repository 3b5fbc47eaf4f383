#pragma once

#include <QImageIOHandler>
#include <QSize>

namespace nubo {

// Reads HEIC/HEIF photos (what phones take) for every QImageReader of the
// application, through libheif: the primary image, turned as the file says.
// Qt itself has no reader for them on Linux.
class HeifImageHandler : public QImageIOHandler {
public:
    bool canRead() const override;
    bool read(QImage* image) override;
    bool supportsOption(ImageOption option) const override;
    QVariant option(ImageOption option) const override;

    // True when the device starts like a HEIF file libheif can decode; the
    // device is only peeked at.
    static bool canRead(QIODevice* device);

private:
    mutable QSize m_size;   // of the primary image, once read from the header
};

}  // namespace nubo
