/*
 * Turns decoded rows into the premultiplied picture a reader keeps, either cut out at stored size
 * or shrunk by averaging blocks of pixels. Planning fixes the geometry that allocation and
 * row-taking index with, so the calls must come in that order. When shrinking, rows add into
 * per-column sums that are written out whenever the kept row changes, so rows must arrive in
 * order, without gaps, down to the last.
 */
#include "media/RowSink.h"

#include <algorithm>
#include <cmath>

namespace nubo {

QImage opaqueWhereItIs(QImage image, quint32 opaque) {
    if (qAlpha(opaque) == 255) image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

qint64 CroppedRows::plan(QSize decoded) {
    // Clipped to the picture, so take() can't index beyond a row; a part wholly outside leaves an
    // empty rect and 0 bytes.
    m_rect = m_part(decoded) & QRect(QPoint(0, 0), decoded);
    return qint64(m_rect.width()) * m_rect.height() * 4;
}

bool CroppedRows::allocate() {
    m_kept = QImage(m_rect.size(), QImage::Format_ARGB32_Premultiplied);
    return !m_kept.isNull();
}

void CroppedRows::take(int y, const quint32* row) {
    auto* out = reinterpret_cast<quint32*>(m_kept.scanLine(y - m_rect.top()));
    row += m_rect.left();
    for (int x = 0; x < m_rect.width(); ++x)
        out[x] = qPremultiply(row[x]);
}

QSize ScaledRows::fittedSize(QSize size, QSize box, Qt::AspectRatioMode mode) {
    QSize fitted = size.scaled(box, mode);
    // Covering its box, a strip picture would be kept at nearly its whole
    // length (60 pixels high and a million long): it is held to a few boxes'
    // worth of pixels, and its short side falls below the box's.
    const double most = double(coveringBoxes) * box.width() * box.height();
    if (const double area = double(fitted.width()) * fitted.height(); area > most) {
        // Area grows with the square of the side, hence the root: 1666666x100 for a 100x100 box
        // shrinks to 51639x3.
        const double by = std::sqrt(most / area);
        fitted = QSize(int(fitted.width() * by), int(fitted.height() * by));
    }
    return fitted.expandedTo(QSize(1, 1));
}

QSize ScaledRows::keptSize(QSize stored, QSize box, Qt::AspectRatioMode mode) {
    if (box.isEmpty() || stored.isEmpty()) return stored;
    const QSize fitted = fittedSize(stored, box, mode);
    // Never larger than the picture itself: a view scales up what it draws.
    if (fitted.width() >= stored.width() || fitted.height() >= stored.height()) return stored;
    return fitted;
}

int ScaledRows::reduction(QSize stored) const {
    const QSize target = keptSize(stored, m_box, m_mode);
    // Strongest first, sides rounded up: for 1000x800 kept at 200x160, 8 gives 125x100, too small,
    // and 4 gives 250x200, enough.
    for (const int by : {8, 4, 2}) {
        const int width = (stored.width() + by - 1) / by;
        const int height = (stored.height() + by - 1) / by;
        if (width >= target.width() && height >= target.height()) return by;
    }
    return 1;
}

qint64 ScaledRows::plan(QSize decoded) {
    m_decoded = decoded;
    m_target = keptSize(decoded, m_box, m_mode);
    return qint64(m_target.width()) * m_target.height() * 4 + qint64(decoded.width()) * 2 * sizeof(int) +
           qint64(m_target.width()) * 4 * sizeof(quint64);
}

bool ScaledRows::allocate() {
    m_kept = QImage(m_target, QImage::Format_ARGB32_Premultiplied);
    if (m_kept.isNull()) return false;
    m_column.resize(size_t(m_decoded.width()));
    m_columnCount.assign(size_t(m_target.width()), 0);
    for (int x = 0; x < m_decoded.width(); ++x) {
        // The target is never wider than the decoded row, so each kept column gets at least one
        // decoded column and emitRow() never divides by zero. 10 columns onto 4 are shared out 3,
        // 2, 3, 2.
        const int kept = int(qint64(x) * m_target.width() / m_decoded.width());
        m_column[size_t(x)] = kept;
        ++m_columnCount[size_t(kept)];
    }
    m_sums.assign(size_t(m_target.width()) * 4, 0);
    m_row = 0;
    m_rowsGathered = 0;
    return true;
}

void ScaledRows::take(int y, const quint32* row) {
    const int kept = int(qint64(y) * m_target.height() / m_decoded.height());
    if (kept != m_row && m_rowsGathered > 0) emitRow();
    m_row = kept;
    quint64* sums = m_sums.data();
    for (int x = 0; x < m_decoded.width(); ++x) {
        // Premultiplied before summing, so a transparent pixel's colour adds nothing: opaque red
        // beside transparent green averages to half-transparent red.
        const QRgb pixel = qPremultiply(row[x]);
        m_opaque &= row[x];
        quint64* sum = sums + size_t(m_column[size_t(x)]) * 4;
        sum[0] += qAlpha(pixel);
        sum[1] += qRed(pixel);
        sum[2] += qGreen(pixel);
        sum[3] += qBlue(pixel);
    }
    ++m_rowsGathered;
    // No later row follows to trigger the last kept row.
    if (y + 1 == m_decoded.height()) emitRow();
}

void ScaledRows::emitRow() {
    auto* out = reinterpret_cast<QRgb*>(m_kept.scanLine(m_row));
    for (int x = 0; x < m_target.width(); ++x) {
        const quint64 count = quint64(m_columnCount[size_t(x)]) * quint64(m_rowsGathered);
        quint64* sum = m_sums.data() + size_t(x) * 4;
        // Half the count is added to round to nearest: a sum of 10 over 4 pixels gives 3.
        const auto mean = [&](int channel) { return int((sum[channel] + count / 2) / count); };
        out[x] = qRgba(mean(1), mean(2), mean(3), mean(0));
        std::fill(sum, sum + 4, 0);
    }
    m_rowsGathered = 0;
}

}  // namespace nubo
