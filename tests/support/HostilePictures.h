#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QImage>
#include <QImageWriter>

namespace nubo::test {

// Pictures of a few bytes that claim gigabytes, made here rather than kept.

// One PNG chunk: its length, `type`, `data` and the CRC-32 that closes it.
inline QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
    quint32 crc = 0xffffffffu;
    for (const char byte : type + data) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
    }
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << quint32(data.size());
    out.writeRawData(type.constData(), int(type.size()));
    out.writeRawData(data.constData(), int(data.size()));
    out << ~crc;
    return bytes;
}

// A PNG of 64 x 48 RGB whose next chunk header, after the IHDR, says `claimed`
// bytes of `type` follow, and then the file ends after `given`: with a text
// chunk of 2 GB and three bytes, 44 bytes in all.
inline QByteArray pngClaiming(const QByteArray& type, quint32 claimed, const QByteArray& given) {
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out << quint32(64) << quint32(48) << quint8(8) << quint8(2) << quint8(0) << quint8(0) << quint8(0);
    QByteArray claim;
    QDataStream claimOut(&claim, QIODevice::WriteOnly);
    claimOut << claimed;
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + claim + type + given;
}

// A progressive grey JPEG of 8 x 8 pixels whose frame header then says
// `side` x `side`: at 16000, 280 bytes that decode to 16000 x 16000 of grey.
inline QByteArray progressiveJpegClaiming(int side) {
    QImage grey(8, 8, QImage::Format_Grayscale8);
    grey.fill(128);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    if (!writer.write(grey)) return {};
    const qsizetype frame = jpeg.indexOf("\xff\xc2");   // FF C2, length, precision, height, width
    if (frame < 0) return {};
    for (const qsizetype at : {frame + 5, frame + 7}) {
        jpeg[at] = char(side >> 8);
        jpeg[at + 1] = char(side & 0xff);
    }
    return jpeg;
}

}  // namespace nubo::test
