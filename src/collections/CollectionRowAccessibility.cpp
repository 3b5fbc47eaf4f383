#include "collections/CollectionRowAccessibility.h"

#include "collections/CollectionRowDelegate.h"
#include "collections/CollectionRowsModel.h"
#include "ui/AccessibleControls.h"
#include "ui/AccessibleRowList.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWindow>

#include <optional>

namespace nubo {

namespace {

using Part = CollectionRowDelegate::Part;

constexpr char rowsProperty[] = "nuboAccessibleCollectionRows";

// One row, read afresh from the view each time it is asked: a page turned or
// reloaded leaves no stale words or actions behind.
class AccessibleRow : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    AccessibleRow(QAbstractItemView* view, int row) : m_view(view), m_row(row) {}

    bool isValid() const override { return m_view && m_view->model() && m_row < m_view->model()->rowCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text kind) const override {
        if (!isValid()) return {};
        if (kind == QAccessible::Name) return index().data(Qt::AccessibleTextRole).toString();
        if (kind == QAccessible::Description) return index().data(Qt::AccessibleDescriptionRole).toString();
        return {};
    }

    QRect rect() const override {
        if (!isValid()) return {};
        const QRect shown = m_view->visualRect(index());
        return {m_view->viewport()->mapToGlobal(shown.topLeft()), shown.size()};
    }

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
        if (CollectionRowDelegate::parts(index()).contains(Part::Mark)) {
            const auto* rows = qobject_cast<const CollectionRowsModel*>(m_view->model());
            state.checkable = true;
            state.checked = rows && rows->isSelected(m_row);
        }
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (isValid())
            for (const Part part : CollectionRowDelegate::parts(index())) names << CollectionRowDelegate::partName(part);
        return names;
    }

    void doAction(const QString& name) override {
        auto* delegate = m_view ? qobject_cast<CollectionRowDelegate*>(m_view->itemDelegate()) : nullptr;
        if (const auto part = partNamed(name); delegate && part) delegate->press(*part, index());
    }

    QStringList keyBindingsForAction(const QString& name) const override {
        const auto part = partNamed(name);
        if (!part) return {};
        return {CollectionRowDelegate::partKey(*part).toString(QKeySequence::NativeText)};
    }

private:
    QModelIndex index() const { return m_view->model()->index(m_row, 0); }

    std::optional<Part> partNamed(const QString& name) const {
        if (!isValid()) return std::nullopt;
        for (const Part part : CollectionRowDelegate::parts(index()))
            if (CollectionRowDelegate::partName(part) == name) return part;
        return std::nullopt;
    }

    QPointer<QAbstractItemView> m_view;
    int m_row = 0;
};

// The list itself: its rows are its children (Qt's own reading would give its
// cells, which know nothing of the painted buttons).
using AccessibleRows = AccessibleRowList<AccessibleRow>;

NUBO_QT_INTERNAL_OBJECTS QAccessibleInterface* rowsFactory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType() || !object->property(rowsProperty).toBool()) return nullptr;
    auto* view = qobject_cast<QAbstractItemView*>(object);
    return view ? new AccessibleRows(view) : nullptr;
}

}  // namespace

void makeRowsAccessible(QAbstractItemView* view) {
    view->setProperty(rowsProperty, true);
    // Installing twice is harmless: Qt keeps one copy of a factory.
    QAccessible::installFactory(&rowsFactory);
}

}  // namespace nubo
