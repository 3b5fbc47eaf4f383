#pragma once

#include <QAbstractItemView>
#include <QHash>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

namespace nubo::test {

// Draws a view's rows as its own delegate does and remembers the box each row
// was last drawn in, and how its text was to be cut: what the user sees.
class PaintedRows : public QStyledItemDelegate {
public:
    struct Painted {
        QRect rect;
        Qt::TextElideMode elide = Qt::ElideNone;
    };

    explicit PaintedRows(QAbstractItemView* view) : QStyledItemDelegate(view) { view->setItemDelegate(this); }

    Painted painted(const QModelIndex& index) const { return m_painted.value(index); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem shown = option;
        initStyleOption(&shown, index);
        m_painted.insert(index, {shown.rect, shown.textElideMode});
        QStyledItemDelegate::paint(painter, option, index);
    }

private:
    mutable QHash<QPersistentModelIndex, Painted> m_painted;
};

}  // namespace nubo::test
