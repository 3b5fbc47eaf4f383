#pragma once

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QHash>

namespace nubo {

// A list whose rows are its accessible children, each a `Row(view, row)` made
// when first asked for and kept with the list (Qt's own reading gives cells,
// which know nothing of a row's own actions or painted buttons).
template <class Row>
class AccessibleRowList : public QAccessibleWidget {
public:
    explicit AccessibleRowList(QAbstractItemView* view) : QAccessibleWidget(view, QAccessible::List) {}
    ~AccessibleRowList() override {
        for (const QAccessible::Id id : std::as_const(m_rows)) QAccessible::deleteAccessibleInterface(id);
    }

    QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(object()); }

    int childCount() const override { return view()->model() ? view()->model()->rowCount(view()->rootIndex()) : 0; }

    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        if (const auto known = m_rows.constFind(index); known != m_rows.constEnd())
            return QAccessible::accessibleInterface(*known);
        auto* row = new Row(view(), index);
        m_rows.insert(index, QAccessible::registerAccessibleInterface(row));
        return row;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child) return it.key();
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }

    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = view()->currentIndex();
        return view()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }

private:
    mutable QHash<int, QAccessible::Id> m_rows;
};

}  // namespace nubo
