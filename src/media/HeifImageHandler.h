#pragma once

#include <QImageIOHandler>
#include <QSize>

namespace nubo {

// Reads HEIC/HEIF photos (what phones take) for every QImageReader of the
// application, through libheif: the primary image, turned as the file says.
// Qt itself has no reader for them on Linux. A picture larger than Qt's image
// allocation limit is refused by the size it declares, before it is decoded.
class HeifImageHandler : public QImageIOHandler {
public:
    bool canRead() const override;
    bool read(QImage* image) override;
    bool supportsOption(ImageOption option) const override;
    QVariant option(ImageOption option) const override;
    // A scaled size reads the picture at that size, from the file's own
    // thumbnail when it holds one large enough.
    void setOption(ImageOption option, const QVariant& value) override;

    // True when the device starts like a HEIF file libheif can decode; the
    // device is only peeked at.
    static bool canRead(QIODevice* device);

private:
    mutable QSize m_size;   // of the primary image, once read from the header
    QSize m_scaledSize;
};

}  // namespace nubo
