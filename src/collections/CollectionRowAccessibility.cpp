#include "collections/CollectionRowAccessibility.h"

#include "collections/CollectionRowDelegate.h"
#include "collections/CollectionRowsModel.h"
#include "ui/AccessibleControls.h"
#include "ui/AccessibleRowList.h"
#include "ui/IsolatedText.h"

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

// One row: its words from the model, and an action for each of its painted buttons.
class AccessibleRow : public AccessibleListRow {
public:
    using AccessibleListRow::AccessibleListRow;

    QString text(QAccessible::Text kind) const override {
        if (!isValid()) return {};
        // A shortcut's or record's name: a turned one is set apart.
        if (kind == QAccessible::Name) return isolatedText(index().data(Qt::AccessibleTextRole).toString());
        if (kind == QAccessible::Description) return index().data(Qt::AccessibleDescriptionRole).toString();
        return {};
    }

    QAccessible::State state() const override {
        QAccessible::State state = AccessibleListRow::state();
        if (isValid() && CollectionRowDelegate::parts(index()).contains(Part::Mark)) {
            const auto* rows = qobject_cast<const CollectionRowsModel*>(view()->model());
            state.checkable = true;
            state.checked = rows && rows->isSelected(row());
        }
        return state;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (isValid())
            for (const Part part : CollectionRowDelegate::parts(index())) names << CollectionRowDelegate::partName(part);
        return names;
    }

    void doAction(const QString& name) override {
        auto* delegate = view() ? qobject_cast<CollectionRowDelegate*>(view()->itemDelegate()) : nullptr;
        if (const auto part = partNamed(name); delegate && part) delegate->press(*part, index());
    }

    QStringList keyBindingsForAction(const QString& name) const override {
        const auto part = partNamed(name);
        if (!part) return {};
        return {CollectionRowDelegate::partKey(*part).toString(QKeySequence::NativeText)};
    }

private:
    std::optional<Part> partNamed(const QString& name) const {
        if (!isValid()) return std::nullopt;
        for (const Part part : CollectionRowDelegate::parts(index()))
            if (CollectionRowDelegate::partName(part) == name) return part;
        return std::nullopt;
    }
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
