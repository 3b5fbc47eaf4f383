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
    m_painted = paintedNow();
    endResetModel();
}

QList<CollectionListModel::Painted> CollectionListModel::paintedNow() const {
    QList<Painted> painted;
    painted.reserve(m_rows.size());
    for (const Row& row : m_rows)
        painted.append({m_workspace.shortcutCount(row.name),
                        row.name.compare(m_workspace.selected(), Qt::CaseInsensitive) == 0});
    return painted;
}

void CollectionListModel::repaintAll() {
    // Only the rows whose count or selection changed: most refreshes change neither.
    const QList<Painted> now = paintedNow();
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < now.size(); ++i) {
        if (now[i] == m_painted.value(i)) continue;
        if (first < 0) first = i;
        last = i;
    }
    m_painted = now;
    if (first >= 0) emit dataChanged(index(int(first)), index(int(last)), {CountRole, SelectedRole});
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
