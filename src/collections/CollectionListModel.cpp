#include "collections/CollectionListModel.h"

#include "collections/CollectionLibraryWorkspace.h"
#include "core/BuiltInCollections.h"
#include "ui/SheetLook.h"

namespace nubo {

CollectionListModel::CollectionListModel(CollectionLibraryWorkspace& workspace, QObject* parent)
    : QAbstractListModel(parent), m_workspace(workspace) {
    connect(&m_workspace, &CollectionLibraryWorkspace::collectionListChanged, this, &CollectionListModel::rebuild);
    connect(&m_workspace, &CollectionLibraryWorkspace::contentChanged, this, &CollectionListModel::repaintAll);
    connect(&m_workspace, &CollectionLibraryWorkspace::changed, this, &CollectionListModel::repaintAll);
    rebuild();
}

void CollectionListModel::rebuild() {
    beginResetModel();
    m_rows.clear();
    for (const QString& name : m_workspace.filteredCollectionNames()) {
        const bool hidden = m_workspace.isHidden(name);
        m_rows.append({name, m_workspace.categoryOf(name), hidden ? QStringLiteral("eye.slash") : collectionSymbol(name),
                       collectionColor(name, nullptr), m_workspace.isBuiltIn(name), hidden});
    }
    endResetModel();
}

void CollectionListModel::repaintAll() {
    if (!m_rows.isEmpty()) emit dataChanged(index(0), index(int(m_rows.size()) - 1), {CountRole, SelectedRole});
}

int CollectionListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant CollectionListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const Row& row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return row.name;
    case CategoryRole: return row.category;
    case SymbolRole: return row.symbol;
    case AccentRole: return row.accent;
    case BuiltInRole: return row.builtIn;
    case HiddenRole: return row.hidden;
    case CountRole: return m_workspace.shortcutCount(row.name);
    case SelectedRole: return row.name.compare(m_workspace.selected(), Qt::CaseInsensitive) == 0;
    default: return {};
    }
}

}  // namespace nubo
