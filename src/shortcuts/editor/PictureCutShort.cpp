#include "shortcuts/editor/PictureCutShort.h"

#include <QtEndian>

#include <algorithm>

namespace nubo {

namespace {

// Bytes too few to hold `signature` are cut short when they begin it.
std::optional<bool> shortOfSignature(const QByteArray& bytes, QByteArrayView signature) {
    if (bytes.size() >= signature.size()) return std::nullopt;
    return signature.startsWith(bytes);
}

quint32 bigEndian32(const QByteArray& bytes, qsizetype at) {
    return qFromBigEndian<quint32>(bytes.constData() + at);
}
quint32 littleEndian32(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// Chunk after chunk up to IEND.
bool pngCutShort(const QByteArray& bytes) {
    qsizetype at = 8;
    while (at + 8 <= bytes.size()) {
        const quint32 length = bigEndian32(bytes, at);
        if (qint64(length) + 12 > bytes.size() - at) return true;
        if (QByteArrayView(bytes).sliced(at + 4, 4) == "IEND") return false;
        at += 12 + qsizetype(length);
    }
    return true;
}

// Segment after segment, and through the scans' data, up to the end marker.
bool jpegCutShort(const QByteArray& bytes) {
    const auto byte = [&bytes](qsizetype at) { return quint8(bytes[at]); };
    qsizetype at = 2;
    while (at < bytes.size()) {
        if (byte(at) != 0xff) return false;   // no marker where one belongs: damaged, not short
        while (at < bytes.size() && byte(at) == 0xff) ++at;   // fill bytes
        if (at == bytes.size()) return true;
        const quint8 marker = byte(at++);
        if (marker == 0xd9) return false;
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) continue;   // no length of their own
        if (at + 2 > bytes.size()) return true;
        const qsizetype length = qFromBigEndian<quint16>(bytes.constData() + at);
        if (at + length > bytes.size()) return true;
        at += length;
        if (marker != 0xda) continue;
        // A scan's data runs to the next marker other than a stuffed zero or a restart.
        for (; at + 1 < bytes.size(); ++at)
            if (byte(at) == 0xff && byte(at + 1) != 0 && (byte(at + 1) < 0xd0 || byte(at + 1) > 0xd7)) break;
        if (at + 1 >= bytes.size()) return true;
    }
    return true;
}

// Block after block up to the trailer.
bool gifCutShort(const QByteArray& bytes) {
    const auto byte = [&bytes](qsizetype at) { return quint8(bytes[at]); };
    const auto colourTable = [&](qsizetype flagsAt) {
        return byte(flagsAt) & 0x80 ? 3 * (2 << (byte(flagsAt) & 7)) : 0;
    };
    if (bytes.size() < 13) return true;
    qsizetype at = 13 + colourTable(10);
    const auto subBlocks = [&] {
        while (at < bytes.size()) {
            const int length = byte(at++);
            if (length == 0) return true;
            at += length;
        }
        return false;
    };
    while (at < bytes.size()) {
        switch (byte(at)) {
        case 0x3b: return false;
        case 0x21: at += 2; break;   // an extension: introducer and label
        case 0x2c:                   // an image: its descriptor, colours and code size
            if (at + 10 > bytes.size()) return true;
            at += 10 + colourTable(at + 9) + 1;
            break;
        default: return false;
        }
        if (!subBlocks()) return true;
    }
    return true;
}

}  // namespace

std::optional<bool> pictureCutShort(const QByteArray& mimeType, const QByteArray& bytes) {
    if (bytes.isEmpty()) return true;
    if (mimeType == "image/png") {
        constexpr QByteArrayView signature("\x89PNG\r\n\x1a\n", 8);
        if (const auto within = shortOfSignature(bytes, signature)) return within;
        return bytes.startsWith(signature) && pngCutShort(bytes);
    }
    if (mimeType == "image/jpeg") {
        if (const auto within = shortOfSignature(bytes, "\xff\xd8")) return within;
        return bytes.startsWith("\xff\xd8") && jpegCutShort(bytes);
    }
    if (mimeType == "image/gif") {
        if (const auto within = shortOfSignature(bytes, "GIF8")) return within;
        return bytes.startsWith("GIF8") && gifCutShort(bytes);
    }
    // Both say in their header how long the whole file is.
    if (mimeType == "image/bmp") {
        if (const auto within = shortOfSignature(bytes, "BM")) return within;
        if (!bytes.startsWith("BM")) return false;
        return bytes.size() < 6 || bytes.size() < qint64(littleEndian32(bytes, 2));
    }
    if (mimeType == "image/webp") {
        if (const auto within = shortOfSignature(bytes, "RIFF")) return within;
        if (!bytes.startsWith("RIFF")) return false;
        if (bytes.size() < 12) {
            const QByteArrayView kind = QByteArrayView(bytes).sliced(std::min<qsizetype>(8, bytes.size()));
            return QByteArrayView("WEBP").startsWith(kind);
        }
        return bytes.mid(8, 4) == "WEBP" && bytes.size() < qint64(littleEndian32(bytes, 4)) + 8;
    }
    return std::nullopt;
}

}  // namespace nubo
