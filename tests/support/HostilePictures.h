#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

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

// `count` compressed text chunks, each `inflated` bytes once inflated: a
// valid PNG of a few hundred kilobytes can carry hundreds of megabytes of text.
inline QByteArray compressedTexts(int count, int inflated) {
    const QByteArray chunk = pngChunk("zTXt", QByteArray("Comment\0\0", 9) + qCompress(QByteArray(inflated, 'x')).mid(4));
    return chunk.repeated(count);
}

// `png` with `chunks` put before its pixels, after the header chunk.
inline QByteArray pngWithChunks(const QByteArray& png, const QByteArray& chunks) { return png.left(33) + chunks + png.mid(33); }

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

// A JPEG written by libjpeg itself, its left half red and its right half blue:
// Qt's writer makes neither CMYK nor full-resolution colour.
inline QByteArray libjpegPicture(int width, int height, J_COLOR_SPACE space, bool progressive) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    const int channels = space == JCS_CMYK ? 4 : space == JCS_GRAYSCALE ? 1 : 3;
    info.input_components = channels;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    for (int i = 0; i < info.num_components; ++i)
        info.comp_info[i].h_samp_factor = info.comp_info[i].v_samp_factor = 1;   // a camera's full-resolution colour
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // CMYK as Adobe writes it, inverted: red is all cyan-less ink times full black.
    const std::vector<JSAMPLE> red = space == JCS_CMYK ? std::vector<JSAMPLE>{255, 0, 0, 255}
                                     : space == JCS_GRAYSCALE ? std::vector<JSAMPLE>{76}
                                                              : std::vector<JSAMPLE>{255, 0, 0};
    const std::vector<JSAMPLE> blue = space == JCS_CMYK ? std::vector<JSAMPLE>{0, 0, 255, 255}
                                      : space == JCS_GRAYSCALE ? std::vector<JSAMPLE>{29}
                                                               : std::vector<JSAMPLE>{0, 0, 255};
    std::vector<JSAMPLE> row(size_t(width) * size_t(channels));
    for (int x = 0; x < width; ++x)
        std::copy_n((x < width / 2 ? red : blue).begin(), channels, row.begin() + x * channels);
    JSAMPROW rows[] = {row.data()};
    while (info.next_scanline < info.image_height) jpeg_write_scanlines(&info, rows, 1);
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

// `jpeg` with its frame header saying `side` x `side`.
inline QByteArray jpegClaiming(QByteArray jpeg, int side) {
    qsizetype frame = jpeg.indexOf("\xff\xc0");
    if (frame < 0) frame = jpeg.indexOf("\xff\xc2");
    for (const qsizetype at : {frame + 5, frame + 7}) {
        jpeg[at] = char(side >> 8);
        jpeg[at + 1] = char(side & 0xff);
    }
    return jpeg;
}

// `jpeg` with its last scan given `times` more times before its end.
inline QByteArray jpegWithScansRepeated(const QByteArray& jpeg, int times) {
    const qsizetype scan = jpeg.lastIndexOf("\xff\xda");
    const qsizetype end = jpeg.lastIndexOf("\xff\xd9");
    return jpeg.left(end) + jpeg.mid(scan, end - scan).repeated(times) + jpeg.mid(end);
}

// `jpeg` with an Exif block after its start that gives `orientation`.
inline QByteArray jpegOriented(const QByteArray& jpeg, quint16 orientation) {
    QByteArray exif("Exif\0\0MM\0*", 10);
    QDataStream out(&exif, QIODevice::Append);
    out << quint32(8) << quint16(1) << quint16(0x0112) << quint16(3) << quint32(1) << orientation << quint16(0)
        << quint32(0);
    QByteArray marker("\xff\xe1", 2);
    QDataStream length(&marker, QIODevice::Append);
    length << quint16(exif.size() + 2);
    return jpeg.left(2) + marker + exif + jpeg.mid(2);
}

}  // namespace nubo::test
