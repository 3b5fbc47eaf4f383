#pragma once

#include <QStyledItemDelegate>

namespace nubo {

class Theme;

// Draws a shortcut row or a record card of the content pane and turns clicks
// on its buttons into requests; rows have no click action of their own. The
// attachment tiles are widgets of their own over the row (CollectionMediaTiles).
class CollectionRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 84;
    static constexpr int maxTiles = 3;
    enum class Part { None, Mark, Edit, Delete, Thumbnail };

    explicit CollectionRowDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Where a part of the row at `rect` lies (an empty rect when it has none).
    static QRect partRect(Part part, const QRect& rect, const QModelIndex& index);
    // Where the row at `itemRect` shows its attachment number `tile` (an empty
    // rect when it has no such attachment).
    static QRect tileRect(int tile, const QRect& itemRect, const QModelIndex& index);

signals:
    void markClicked(int row);
    void editClicked(int row);
    void deleteClicked(int row);

private:
    void paintShortcut(QPainter* painter, const Theme& theme, const QRect& rect, const QModelIndex& index) const;
    void paintRecord(QPainter* painter, const Theme& theme, const QRect& rect, const QModelIndex& index) const;
};

}  // namespace nubo
