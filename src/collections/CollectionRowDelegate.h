#pragma once

#include <QKeySequence>
#include <QList>
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace nubo {

class Theme;

// Draws a shortcut row or a record card of the content pane and turns clicks
// on its buttons into requests; rows have no click action of their own. On the
// focused row keys stand for the buttons, and assistive technology reads them
// as the row's actions (CollectionRowAccessibility). The attachment tiles are
// widgets of their own over the row (CollectionMediaTiles).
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
    // The buttons the row at `index` shows, in reading order.
    static QList<Part> parts(const QModelIndex& index);
    // What a button reads as, and the key that presses it on the focused row.
    static QString partName(Part part);
    static QKeySequence partKey(Part part);
    // Presses the button `part` of the row at `index`, as a click on it does;
    // false when the row shows no such button.
    bool press(Part part, const QModelIndex& index);
    // Lets the keys of the buttons act on `view`'s focused row.
    void takeKeysOf(QAbstractItemView* view);
    // Where the row at `itemRect` shows its attachment number `tile` (an empty
    // rect when it has no such attachment).
    static QRect tileRect(int tile, const QRect& itemRect, const QModelIndex& index);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void markClicked(int row);
    void editClicked(int row);
    void deleteClicked(int row);

private:
    void paintShortcut(QPainter* painter, const Theme& theme, const QRect& rect, const QModelIndex& index) const;
    void paintRecord(QPainter* painter, const Theme& theme, const QRect& rect, const QModelIndex& index) const;
};

}  // namespace nubo
