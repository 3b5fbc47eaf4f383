#pragma once

#include <QAbstractItemView>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWindow>

namespace nubo {

// One row of a list, read afresh from the view each time it is asked, so rows
// rebuilt, filtered or paged leave no stale words or actions behind. What a
// row is called and what it does are its subclass's.
class AccessibleListRow : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    AccessibleListRow(QAbstractItemView* view, int row) : m_view(view), m_row(row) {}

    bool isValid() const override {
        return m_view && m_view->model() && m_row < m_view->model()->rowCount(m_view->rootIndex());
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) return {};
        const QRect shown = m_view->visualRect(index());
        return {m_view->viewport()->mapToGlobal(shown.topLeft()), shown.size()};
    }

    // Focusable, focused while it is the view's current row, off screen while
    // scrolled out of the viewport.
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        state.focused = m_view->hasFocus() && m_view->currentIndex() == index();
        const QRect viewport(m_view->viewport()->mapToGlobal(QPoint(0, 0)), m_view->viewport()->size());
        if (!viewport.intersects(rect())) state.invisible = state.offscreen = true;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

protected:
    QAbstractItemView* view() const { return m_view; }
    int row() const { return m_row; }
    QModelIndex index() const { return m_view->model()->index(m_row, 0, m_view->rootIndex()); }

private:
    QPointer<QAbstractItemView> m_view;
    int m_row = 0;
};

// A list whose rows are its accessible children, each a `Row(view, row)` made
// when first asked for and kept with the list (Qt's own reading gives cells,
// which know nothing of a row's own actions or painted buttons).
template <class Row>
class AccessibleRowList : public QAccessibleWidget {
public:
    explicit AccessibleRowList(QAbstractItemView* view) : QAccessibleWidget(view, QAccessible::List) {}
    ~AccessibleRowList() override {
        for (const Known& known : std::as_const(m_rows)) QAccessible::deleteAccessibleInterface(known.id);
    }

    QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(object()); }

    int childCount() const override { return view()->model() ? view()->model()->rowCount(view()->rootIndex()) : 0; }

    // A row object stands for one item as long as it stays in its place:
    // once the model is reset or rows move, the place gets a new object.
    // Readers keep what they heard of an object (its name above all), so an
    // object reused for another item would go on reading the old one.
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        const QModelIndex item = view()->model()->index(index, 0, view()->rootIndex());
        if (const auto known = m_rows.constFind(index); known != m_rows.constEnd()) {
            if (known->item == item) return QAccessible::accessibleInterface(known->id);
            QAccessible::deleteAccessibleInterface(known->id);
        }
        auto* row = new Row(view(), index);
        m_rows.insert(index, {QAccessible::registerAccessibleInterface(row), QPersistentModelIndex(item)});
        return row;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
            if (QAccessible::accessibleInterface(it->id) == child) return it.key();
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
    struct Known {
        QAccessible::Id id;
        QPersistentModelIndex item;   // invalid after a reset, elsewhere after a move
    };
    mutable QHash<int, Known> m_rows;
};

}  // namespace nubo
