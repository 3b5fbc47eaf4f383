/*
 * Lays out and paints all record cards in one widget, with child widgets just for previewable
 * media. New records rebuild the cards and media, drop the cached layout and refit the height.
 * Painting, height and media positions all read the same cached rectangles, so what is drawn
 * matches what was measured. Cards, placements and files correspond by index, and their order must
 * not change between these steps.
 */
#include "builder/output/panels/RecordCardsView.h"

#include "builder/editor/BuilderEditorWidgets.h"
#include "builder/output/panels/OutputPanelLook.h"
#include "builder/views/BuilderLiveMediaPreview.h"
#include "ui/ElidedLabel.h"
#include "ui/IsolatedText.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QPaintEvent>
#include <QResizeEvent>
#include <QPainter>
#include <QPainterPath>

namespace nubo {

namespace {

struct Look {
    static constexpr int spacing = 8;
    static constexpr int padX = 10;
    static constexpr int padY = 8;
    static constexpr int lineGap = 4;
    static constexpr int mediaHeight = 88;
    static constexpr int radius = 10;
    static constexpr int tintAlpha = 30;
};

}  // namespace

RecordCardsView::RecordCardsView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("livePreviewRecordCards"));
    // A fixed height that follows the width: wrapped texts need no
    // height-for-width pass through every layout above.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void RecordCardsView::setRecords(const QList<Clip>& records) {
    qDeleteAll(m_media);
    m_media.clear();
    m_cards.clear();
    m_cards.reserve(records.size());
    for (const Clip& record : records) {
        m_cards << livePreview::recordCard(record);
        for (const QString& file : record.files)
            if (livePreview::isPreviewableMedia(file)) {
                // Created in card and file order, the order in which fitToWidth hands out the
                // rectangles.
                auto* media = new BuilderLiveMediaPreview(file, this);
                media->setFixedHeight(Look::mediaHeight);
                // A child added to a parent that is already visible stays hidden until shown.
                media->show();
                m_media << media;
            }
    }
    QStringList names;
    // The cards are painted, not widgets, so assistive tools learn their codes and names from this
    // one text.
    for (const auto& card : m_cards) names << isolatedText(card.code) + u' ' + isolatedText(card.name);
    setAccessibleName(names.join(u'\n'));
    // Without this, new records at an unchanged width would get the old placements.
    m_placedWidth = -1;
    fitToWidth();
    // If the new cards need the same height, no resize follows to trigger a repaint.
    update();
}

const QList<RecordCardsView::Placed>& RecordCardsView::placed(int width) const {
    // Just one width is cached. A call with another width overwrites the list, including what an
    // earlier returned reference sees.
    if (width == m_placedWidth) return m_placed;
    m_placedWidth = width;
    m_placed.clear();
    m_placed.reserve(m_cards.size());
    const QFontMetrics body(font());
    const QFontMetrics caption(scaledFont(font(), captionScale));
    // Keeps the wrapping width positive when the view is narrower than its two margins.
    const int inner = std::max(1, width - 2 * Look::padX);
    int y = 0;
    for (const auto& card : m_cards) {
        Placed p;
        int top = y + Look::padY;
        p.title = QRect(Look::padX, top, inner, body.height());
        // The bottom of a QRect is its last row, so one more is the first free row. A title 16
        // high starts at 8, ends at 23, and leaves 24 as the next top.
        top = p.title.bottom() + 1;
        if (!card.text.isEmpty()) {
            // The huge height leaves the text free to wrap as far as it needs; just the measured
            // height is kept.
            const QRect bounds = body.boundingRect(QRect(0, 0, inner, 1 << 20), Qt::TextWordWrap, card.text);
            p.text = QRect(Look::padX, top + Look::lineGap, inner, bounds.height());
            top = p.text.bottom() + 1;
        }
        if (!card.attachmentsLine.isEmpty()) {
            p.attachments = QRect(Look::padX, top + Look::lineGap, inner, caption.height());
            top = p.attachments.bottom() + 1;
            for (const QString& file : card.files) {
                const int height = livePreview::isPreviewableMedia(file) ? Look::mediaHeight : caption.height();
                // One rectangle is added per file, media or not, so index f means the same file
                // here, in fitToWidth and in paintEvent.
                p.files << QRect(Look::padX, top + Look::lineGap, inner, height);
                top = p.files.last().bottom() + 1;
            }
        }
        // A first card with only that 16-pixel title is 24 + 8 = 32 high, and the next starts at
        // 40 after the gap.
        p.card = QRect(0, y, width, top + Look::padY - y);
        y = p.card.bottom() + 1 + Look::spacing;
        m_placed << p;
    }
    return m_placed;
}

int RecordCardsView::heightForWidth(int width) const {
    const auto& cards = placed(width);
    // The gap after the last card is not counted.
    return cards.isEmpty() ? 0 : cards.last().card.bottom() + 1;
}

void RecordCardsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Setting the height causes another resize event, but with the same width, so the chain stops
    // there.
    if (event->size().width() != event->oldSize().width()) fitToWidth();
}

void RecordCardsView::fitToWidth() {
    setFixedHeight(heightForWidth(width()));
    if (m_media.isEmpty()) return;
    const auto& cards = placed(width());
    // Counts through the media across all cards, advancing only on previewable files; the bound
    // keeps it inside the list.
    int next = 0;
    for (int i = 0; i < m_cards.size(); ++i)
        for (int f = 0; f < m_cards.at(i).files.size(); ++f)
            if (livePreview::isPreviewableMedia(m_cards.at(i).files.at(f)) && next < m_media.size())
                m_media.at(next++)->setGeometry(cards.at(i).files.at(f));
}

void RecordCardsView::paintEvent(QPaintEvent* event) {
    const auto theme = Theme::of(this);
    const auto& cards = placed(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = theme.named(AccentColor::pink);
    tint.setAlpha(Look::tintAlpha);
    const QFont mono = builderEditorWidgets::monospaced(font());
    const QFont caption = scaledFont(font(), captionScale);
    const QColor link = theme.named(AccentColor::blue);
    // Cards are in top-to-bottom order: find the first one the repaint reaches.
    const int top = event->rect().top();
    // With cards at rows 0 to 31 and 40 to 71, a repaint from row 35 starts at the second card.
    auto first = std::lower_bound(cards.cbegin(), cards.cend(), top,
                                  [](const Placed& p, int y) { return p.card.bottom() < y; });
    for (auto it = first; it != cards.cend() && it->card.top() <= event->rect().bottom(); ++it) {
        const auto& card = m_cards.at(it - cards.cbegin());
        QPainterPath path;
        path.addRoundedRect(QRectF(it->card), Look::radius, Look::radius);
        painter.fillPath(path, tint);
        painter.setPen(theme.color(Theme::Role::Text));
        painter.setFont(mono);
        // Codes and names are a stranger's: only what the title line could show is measured.
        const QString code = ElidedLabel::fittingPrefix(card.code, mono, it->title.width());
        // The added space makes the gap before the name; the cap stops a long code from pushing
        // the name's rectangle past the card.
        const int codeWidth = std::min(it->title.width(), QFontMetrics(mono).horizontalAdvance(code + u' '));
        painter.drawText(it->title.adjusted(0, 0, codeWidth - it->title.width(), 0), Qt::AlignLeft | Qt::AlignVCenter,
                         code);
        painter.setFont(font());
        const QRect nameRect = it->title.adjusted(codeWidth, 0, 0, 0);
        painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                         ElidedLabel::elidedText(card.name, font(), nameRect.width(), 1));
        // Needs the same font and wrap flag as the measurement in placed, or the text would not
        // fit its rectangle.
        if (!card.text.isEmpty()) painter.drawText(it->text, Qt::TextWordWrap, card.text);
        if (card.attachmentsLine.isEmpty()) continue;
        painter.setFont(caption);
        painter.setPen(theme.color(Theme::Role::SecondaryText));
        painter.drawText(it->attachments, Qt::AlignLeft | Qt::AlignVCenter, card.attachmentsLine);
        painter.setPen(link);
        for (int f = 0; f < card.files.size(); ++f) {
            // Media files are drawn by their own child widgets.
            if (livePreview::isPreviewableMedia(card.files.at(f))) continue;
            const QRect line = it->files.at(f);
            // The icon takes a square as high as the line: at 20 pixels the name starts 24 in and
            // loses 24 of its width.
            const int glyph = line.height();
            painter.setFont(symbolFont(glyph - 2));
            painter.drawText(QRect(line.left(), line.top(), glyph, glyph), Qt::AlignCenter,
                             symbolGlyph(QStringLiteral("paperclip")));
            painter.setFont(caption);
            const QString name = card.files.at(f).section(u'/', -1);
            painter.drawText(line.adjusted(glyph + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             QFontMetrics(caption).elidedText(name, Qt::ElideMiddle, line.width() - glyph - 4));
        }
    }
}

}  // namespace nubo
