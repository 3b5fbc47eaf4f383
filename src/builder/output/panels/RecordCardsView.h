#pragma once

#include "builder/output/panels/LivePreviewContent.h"

#include <QWidget>

namespace nubo {

class BuilderLiveMediaPreview;

// The live preview's record cards, drawn by one widget: a thousand records
// cost a thousand laid-out texts, not a thousand widgets to build, lay out
// and delete on every change. Only media attachments are widgets of their own.
class RecordCardsView : public QWidget {
    Q_OBJECT
public:
    explicit RecordCardsView(QWidget* parent = nullptr);

    void setRecords(const QList<Clip>& records);
    const QList<livePreview::RecordCard>& cards() const { return m_cards; }
    QList<BuilderLiveMediaPreview*> mediaPreviews() const { return m_media; }

    // The height of all cards at `width`; the view keeps to it at its own width.
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Placed {
        QRect card;
        QRect title;
        QRect text;
        QRect attachments;
        QList<QRect> files;
    };
    // The cards placed at `width`, kept until the width or the records change.
    const QList<Placed>& placed(int width) const;
    // Sets the height the cards need at the current width and places the media there.
    void fitToWidth();

    QList<livePreview::RecordCard> m_cards;
    QList<BuilderLiveMediaPreview*> m_media;   // in card and file order
    mutable int m_placedWidth = -1;
    mutable QList<Placed> m_placed;
};

}  // namespace nubo
