#pragma once

#include <QStyledItemDelegate>

namespace nubo {

class Theme;

class RowThumbnailCache;

// Draws a shortcut row or a record card of the content pane and turns clicks
// on its buttons into requests; rows have no click action of their own.
class CollectionRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 84;
    enum class Part { None, Mark, Edit, Delete, Thumbnail };

    CollectionRowDelegate(RowThumbnailCache& thumbnails, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Where a part of the row at `rect` lies (an empty rect when it has none).
    static QRect partRect(Part part, const QRect& rect, const QModelIndex& index);

signals:
    void markClicked(int row);
    void editClicked(int row);
    void deleteClicked(int row);

private:
    void paintShortcut(QPainter* painter, const Theme& theme, const QRect& rect, const QModelIndex& index) const;
    void paintRecord(QPainter* painter, const Theme& theme, const QRect& rect, const QModelIndex& index) const;

    RowThumbnailCache& m_thumbnails;
};

}  // namespace nubo
