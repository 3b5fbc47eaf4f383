#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include <functional>
#include <vector>

namespace nubo {

// Where a banded decoder puts a picture's rows as they are decoded: it keeps
// only what its reader shows, so nothing of the picture is held whole unless
// that is what is wanted. Rows arrive top to bottom as ARGB32, not premultiplied.
class RowSink {
public:
    virtual ~RowSink() = default;

    // The largest reduction of a `stored` picture that still gives this sink
    // all the pixels it keeps: a JPEG is decoded at 1/2, 1/4 or 1/8 of its
    // size when a view shows it that small.
    virtual int reduction(QSize stored) const = 0;
    // Plans the rows of the `decoded` picture it keeps, [first, last] of
    // rows(), and returns the bytes it will hold for them. Nothing allocated yet.
    virtual qint64 plan(QSize decoded) = 0;
    virtual QRect rows() const = 0;
    // Allocates what plan() counted; false when the memory was not there.
    virtual bool allocate() = 0;
    // Row `y` of the decoded picture, its whole width, for y within rows().
    virtual void take(int y, const quint32* row) = 0;
    // The kept picture, premultiplied ARGB32 (RGB32 where a view's picture is
    // opaque), once every row of rows() was taken.
    virtual QImage result() = 0;
};

// `image` as RGB32 where every pixel taken was opaque (`opaque`: their
// alphas and-ed together), so it is drawn and saved as a picture without
// transparency; the pixels stay as they are.
QImage opaqueWhereItIs(QImage image, quint32 opaque);

// Keeps one part of the picture at its stored size: the resizer's crop.
class CroppedRows final : public RowSink {
public:
    explicit CroppedRows(std::function<QRect(QSize)> part) : m_part(std::move(part)) {}
    int reduction(QSize) const override { return 1; }
    qint64 plan(QSize decoded) override;
    QRect rows() const override { return m_rect; }
    bool allocate() override;
    void take(int y, const quint32* row) override;
    QImage result() override { return std::move(m_kept); }

private:
    std::function<QRect(QSize)> m_part;
    QRect m_rect;
    QImage m_kept;
};

// Keeps the whole picture reduced to fit a view's box, averaging the pixels
// each kept pixel covers as the rows go by: only the reduced picture and one
// row of sums are ever held. A picture smaller than the box keeps its size.
class ScaledRows final : public RowSink {
public:
    // An empty box keeps the stored size.
    ScaledRows(QSize box, Qt::AspectRatioMode mode) : m_box(box), m_mode(mode) {}
    // `size` scaled to `box` as `mode` says, a covering one held to
    // coveringBoxes boxes' worth of pixels; at least one pixel a side.
    static QSize fittedSize(QSize size, QSize box, Qt::AspectRatioMode mode);
    // The size a `stored` picture is kept at: fitted, and never larger than itself.
    static QSize keptSize(QSize stored, QSize box, Qt::AspectRatioMode mode);
    // What a picture covering its box may hold, in boxes' worth of pixels.
    static constexpr int coveringBoxes = 16;

    int reduction(QSize stored) const override;
    qint64 plan(QSize decoded) override;
    QRect rows() const override { return QRect(QPoint(0, 0), m_decoded); }
    bool allocate() override;
    void take(int y, const quint32* row) override;
    QImage result() override { return opaqueWhereItIs(std::move(m_kept), m_opaque); }

private:
    void emitRow();

    quint32 m_opaque = 0xffffffffu;
    QSize m_box;
    Qt::AspectRatioMode m_mode;
    QSize m_decoded;
    QSize m_target;
    QImage m_kept;
    std::vector<int> m_column;        // the kept column of each decoded column
    std::vector<int> m_columnCount;   // decoded columns per kept column
    std::vector<quint64> m_sums;      // premultiplied channels of the kept row being gathered
    int m_row = 0;                    // the kept row being gathered
    int m_rowsGathered = 0;
};

}  // namespace nubo
