#include "ui/RowChoice.h"

#include "ui/AccessibleControls.h"
#include "ui/AccessibleRowList.h"
#include "ui/FocusRing.h"
#include "ui/IsolatedText.h"
#include "ui/Theme.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWindow>

#include <algorithm>
#include <memory>

namespace nubo {

namespace {

struct Look {
    static constexpr qreal stockRadius = 4;
};

constexpr char choosableProperty[] = "nuboChoosableRows";

// Holds the view's choice and hears its keys; a child of the view, so it lives
// exactly as long as the view.
class RowChooser final : public QObject {
public:
    RowChooser(QAbstractItemView* view, std::function<void(const QModelIndex&)> choose)
        : QObject(view), m_view(view), m_choose(std::move(choose)) {
        setObjectName(name);
    }

    // Found by its name: without a meta-object of its own, a search by type would take any child.
    static RowChooser* of(const QAbstractItemView* view) {
        return view ? static_cast<RowChooser*>(view->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) : nullptr;
    }

    void choose(const QModelIndex& index) {
        if (!index.isValid() || index.model() != m_view->model() || !(index.flags() & Qt::ItemIsEnabled)) return;
        // The keyboard's place goes to the row chosen, whichever way it was chosen.
        if (m_view->currentIndex() != index && m_view->selectionModel())
            m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        m_choose(index);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier) return false;
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter && key->key() != Qt::Key_Space) return false;
        const QModelIndex current = m_view->currentIndex();
        // Without a current row, Return goes on to the window (a dialog's default button).
        if (!current.isValid()) return false;
        choose(current);
        return true;
    }

private:
    static inline const QString name = QStringLiteral("nuboRowChooser");

    QAbstractItemView* m_view;
    std::function<void(const QModelIndex&)> m_choose;
};

// One row: its words from the model, and one press that chooses it.
class AccessibleChoosableRow final : public AccessibleListRow {
public:
    using AccessibleListRow::AccessibleListRow;

    QString text(QAccessible::Text kind) const override {
        if (!isValid()) return {};
        if (kind == QAccessible::Description) return index().data(Qt::AccessibleDescriptionRole).toString();
        if (kind != QAccessible::Name) return {};
        const QString name = index().data(Qt::AccessibleTextRole).toString();
        // Often a stranger's name or file name: a turned one is set apart.
        return isolatedText(name.isEmpty() ? index().data(Qt::DisplayRole).toString() : name);
    }

    QAccessible::State state() const override {
        QAccessible::State state = AccessibleListRow::state();
        if (isValid() && !(index().flags() & Qt::ItemIsEnabled)) state.disabled = true;
        return state;
    }

    QStringList actionNames() const override {
        if (!isValid() || !(index().flags() & Qt::ItemIsEnabled)) return {};
        return {pressAction()};
    }

    void doAction(const QString& name) override {
        if (name != pressAction() || !isValid()) return;
        if (RowChooser* chooser = RowChooser::of(view())) chooser->choose(index());
    }

    QStringList keyBindingsForAction(const QString& name) const override {
        if (name != pressAction()) return {};
        return {QKeySequence(Qt::Key_Return).toString(QKeySequence::NativeText)};
    }
};

// The list: its rows are its children, each with the press above (Qt's own
// reading gives cells whose only action toggles a selection).
using AccessibleChoosableList = AccessibleRowList<AccessibleChoosableRow>;

NUBO_QT_INTERNAL_OBJECTS QAccessibleInterface* choosableRowsFactory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType() || !object->property(choosableProperty).toBool()) return nullptr;
    auto* view = qobject_cast<QAbstractItemView*>(object);
    return view ? new AccessibleChoosableList(view) : nullptr;
}

class OutlinedRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem stock = option;
        stock.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, stock, index);
        paintRowFocus(painter, option, QRectF(option.rect), Look::stockRadius);
    }
};

}  // namespace

void chooseRowsBy(QAbstractItemView* view, std::function<void(const QModelIndex&)> choose) {
    auto* chooser = new RowChooser(view, std::move(choose));
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->installEventFilter(chooser);
    QObject::connect(view, &QAbstractItemView::clicked, chooser, [chooser](const QModelIndex& index) { chooser->choose(index); });
    view->setProperty(choosableProperty, true);
    // Installing twice is harmless: Qt keeps one copy of a factory.
    QAccessible::installFactory(&choosableRowsFactory);
    // Qt keeps the first interface it made for a widget (setting an accessible
    // name makes one while a reader listens): that one would read stock cells.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(view))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void paintRowFocus(QPainter* painter, const QStyleOptionViewItem& option, const QRectF& shape, qreal radius) {
    if (!(option.state & QStyle::State_HasFocus)) return;
    paintFocusOutline(painter, shape, radius, Theme::of(option.widget).color(Theme::Role::BrandInk));
}

void keepCurrentRowPlace(QAbstractItemView* view) {
    QAbstractItemModel* model = view->model();
    if (!model) return;
    auto place = std::make_shared<int>(-1);
    QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, view,
                     [view, place] { *place = view->currentIndex().row(); });
    QObject::connect(model, &QAbstractItemModel::modelReset, view, [view, place] {
        const int rows = view->model()->rowCount(view->rootIndex());
        if (*place >= 0 && rows > 0 && view->selectionModel())
            view->selectionModel()->setCurrentIndex(view->model()->index(std::min(*place, rows - 1), 0, view->rootIndex()),
                                                    QItemSelectionModel::NoUpdate);
        *place = -1;
    });
}

QStyledItemDelegate* outlinedRowDelegate(QObject* parent) { return new OutlinedRowDelegate(parent); }

}  // namespace nubo
