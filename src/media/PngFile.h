#pragma once

#include <QRect>
#include <QString>

#include <functional>

class QImage;
class QIODevice;

namespace nubo {

// Saves `image` as a PNG at `path` through AtomicFile: the whole file for its
// owner only, or nothing (an earlier file there stays as it was). On failure
// `failure`, when given, receives the encoder's or the system's reason.
bool writePng(const QString& path, const QImage& image, QString* failure = nullptr);

// Long picture work asks its `stopped` once per band of about 64K pixels (a
// millisecond or two), so a stop ends it soon whatever the picture's size,
// without a call per pixel.
class BandedStop {
public:
    explicit BandedStop(const std::function<bool()>& stopped) : m_stopped(stopped) {}
    // Counts `pixels` more done; true once a band is complete and a stop was asked for.
    bool after(qint64 pixels) {
        m_done += pixels;
        if (m_done < bandPixels)
            return false;
        m_done = 0;
        return m_stopped && m_stopped();
    }

    static constexpr qint64 bandPixels = qint64(1) << 16;

private:
    const std::function<bool()>& m_stopped;
    qint64 m_done = 0;
};

enum class BandedResult { done, failed, stopped };

// Decodes the PNG in `device` row by row, keeping only the part `part` picks
// from the picture's size, as premultiplied ARGB32 in `image`, in the stored
// orientation and without gamma applied (as QImageReader gives it). A picture
// of more than `byteLimit` decoded bytes is refused. On failure `failure`
// receives the decoder's reason.
BandedResult readPngInBands(QIODevice& device, const std::function<QRect(QSize)>& part, qint64 byteLimit,
                            const std::function<bool()>& stopped, QImage* image, QString* failure);

// Like writePng, for an image with alpha, written as 8-bit RGBA the way Qt's
// encoder writes it, but encoded in bands: once `stopped` says so, nothing is written.
BandedResult writePngInBands(const QString& path, const QImage& image, const std::function<bool()>& stopped,
                             QString* failure);

}  // namespace nubo
