/*
 * Keeps MediaPreview widgets laid over the list's viewport in step with the attachments of the
 * rows on screen. A paint or resize of the viewport, seen by the event filter, queues one place()
 * for the next turn of the event loop, while scrolling calls place() at once. place() reuses the
 * widgets in m_tiles that still fit, makes the missing ones and deletes the rest.
 */
#include "collections/CollectionMediaTiles.h"

#include "apps/media/MediaPreview.h"
#include "collections/CollectionRowDelegate.h"
#include "collections/CollectionRowsModel.h"

#include <QEvent>
#include <QListView>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace nubo {

CollectionMediaTiles::CollectionMediaTiles(QListView& list) : QObject(&list), m_list(list), m_viewport(list.viewport()) {
    m_viewport->installEventFilter(this);
    connect(m_list.verticalScrollBar(), &QScrollBar::valueChanged, this, &CollectionMediaTiles::place);
}

QList<MediaPreview*> CollectionMediaTiles::tiles() const {
    QList<QPair<int, int>> keys = m_tiles.keys();
    // The hash has no order, so its (row, tile) keys are sorted: (2, 0) comes before (2, 1), and
    // both before (3, 0).
    std::sort(keys.begin(), keys.end());
    QList<MediaPreview*> shown;
    for (const auto& key : keys)
        if (MediaPreview* tile = m_tiles.value(key); tile && tile->isVisibleTo(m_viewport)) shown.append(tile);
    return shown;
}

bool CollectionMediaTiles::eventFilter(QObject* watched, QEvent* event) {
    // Every new page, selection change or resize repaints the list first.
    if (watched == m_viewport && (event->type() == QEvent::Paint || event->type() == QEvent::Resize)) schedule();
    return QObject::eventFilter(watched, event);
}

void CollectionMediaTiles::schedule() {
    if (m_scheduled) return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before place(), so that a repaint it causes can queue a further pass.
        m_scheduled = false;
        place();
    });
}

void CollectionMediaTiles::place() {
    QHash<QPair<int, int>, QPointer<MediaPreview>> kept;
    const auto* rows = qobject_cast<const CollectionRowsModel*>(m_list.model());
    QWidget* viewport = m_list.viewport();
    if (rows && !rows->showsRecords() && m_list.isVisible()) {
        // Invalid when no row covers that point; the scan then starts at row 0 and skips rows
        // above the viewport.
        const QModelIndex first = m_list.indexAt(QPoint(viewport->width() / 2, 0));
        for (int row = first.isValid() ? first.row() : 0; row < rows->rowCount(); ++row) {
            const QModelIndex index = rows->index(row, 0);
            const QRect item = m_list.visualRect(index);
            if (item.top() > viewport->height()) break;
            if (item.bottom() < 0) continue;
            const QStringList& files = rows->clipAt(row).files;
            for (int tile = 0; tile < CollectionRowDelegate::maxTiles && tile < files.size(); ++tile) {
                const QPair<int, int> key{row, tile};
                // Taking the entry out saves it from the deletion below. Deleting a tile with
                // another path clears the QPointer, so the line after makes its replacement.
                QPointer<MediaPreview> widget = m_tiles.take(key);
                if (widget && widget->path() != files[tile]) delete widget;
                if (!widget) widget = new MediaPreview(files[tile], viewport);
                widget->setGeometry(CollectionRowDelegate::tileRect(tile, item, index));
                widget->show();
                kept.insert(key, widget);
            }
        }
    }
    // Tiles of rows that left the screen or the page go, with their previews.
    for (const QPointer<MediaPreview>& widget : std::as_const(m_tiles)) delete widget;
    m_tiles = std::move(kept);
}

}  // namespace nubo
