#pragma once

#include <QHash>
#include <QObject>
#include <QPair>
#include <QPointer>

class QListView;
class QWidget;

namespace nubo {

class MediaPreview;

// Puts the media tile of My shortcuts (picture or kind symbol, enlarged
// preview on hover) over each attachment place of the visible Collections
// rows. Only rows on screen get tiles, at most three each.
class CollectionMediaTiles : public QObject {
    Q_OBJECT
public:
    explicit CollectionMediaTiles(QListView& list);

    // The tiles on screen now, top row first.
    QList<MediaPreview*> tiles() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void schedule();
    void place();

    QListView& m_list;
    QWidget* m_viewport;   // kept: the filter sees its events while the list is being torn down
    QHash<QPair<int, int>, QPointer<MediaPreview>> m_tiles;   // (row, tile) -> its widget
    bool m_scheduled = false;
};

}  // namespace nubo
