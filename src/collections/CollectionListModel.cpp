/*
 * Presents the workspace's filtered collection names as a flat list and keeps it in step with the
 * workspace's signals. A change to the list itself resets the model, while other changes go
 * through a comparison with the counts and selection last announced, so that only a needed range
 * of rows is repainted. Category, symbol and colour are cached per row on first use; counts and
 * the selection are read live.
 */
#include "collections/CollectionListModel.h"

#include "collections/CollectionLibraryWorkspace.h"
#include "core/BuiltInCollections.h"
#include "core/CountText.h"
#include "ui/IsolatedText.h"
#include "ui/SheetLook.h"

namespace nubo {

// The model keeps a reference, so the workspace has to outlive it. The signals only report later
// changes, hence the first rebuild() here.
CollectionListModel::CollectionListModel(CollectionLibraryWorkspace& workspace, QObject* parent)
    : QAbstractListModel(parent), m_workspace(workspace) {
    connect(&m_workspace, &CollectionLibraryWorkspace::collectionListChanged, this, &CollectionListModel::rebuild);
    connect(&m_workspace, &CollectionLibraryWorkspace::contentChanged, this, &CollectionListModel::repaintAll);
    connect(&m_workspace, &CollectionLibraryWorkspace::changed, this, &CollectionListModel::repaintAll);
    rebuild();
}

// The decorations are keyed by row number, so they must go whenever m_rows is replaced. Taking the
// current counts and selection as painted lets a following repaintAll() find nothing to do.
void CollectionListModel::rebuild() {
    beginResetModel();
    m_rows = m_workspace.filteredCollectionNames();
    m_decorations.clear();
    m_paintedCounts = m_workspace.shortcutCounts();
    m_paintedSelection = m_workspace.selected();
    endResetModel();
}

// The reference points into the hash: use it at once, since a later insert or rebuild() can
// invalidate it. The row must be in range; data() checks that first.
const CollectionListModel::Decoration& CollectionListModel::decoration(qsizetype row) const {
    const auto found = m_decorations.constFind(row);
    if (found != m_decorations.cend()) return *found;
    const QString& name = m_rows[row];
    const bool hidden = m_workspace.isHidden(name);
    return *m_decorations.insert(row, {m_workspace.categoryOf(name),
                                       hidden ? QStringLiteral("eye.slash") : collectionSymbol(name),
                                       collectionColor(name, nullptr), m_workspace.isBuiltIn(name), hidden});
}

void CollectionListModel::repaintAll() {
    // Only the rows whose count or selection changed: most refreshes change
    // neither. Worked out from the counts table, which holds one entry per
    // collection with shortcuts, not from every row.
    const QHash<QString, int>& counts = m_workspace.shortcutCounts();
    const QString& selection = m_workspace.selected();
    QStringList changed;
    // The default of -1 makes a name without an old entry count as changed. From {A:3, B:1} to
    // {A:4, C:2}, this loop adds A and C, and the next adds B, whose entry is gone.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (m_paintedCounts.value(it.key(), -1) != it.value()) changed.append(it.key());
    for (auto it = m_paintedCounts.cbegin(); it != m_paintedCounts.cend(); ++it)
        if (!counts.contains(it.key())) changed.append(it.key());
    // Both rows need repainting: the old one loses its highlight and the new one gains it.
    if (selection.compare(m_paintedSelection, Qt::CaseInsensitive) != 0) changed << m_paintedSelection << selection;
    m_paintedCounts = counts;
    m_paintedSelection = selection;
    if (changed.isEmpty() || m_rows.isEmpty()) return;

    // Each row is compared with each changed name, so beyond this many names the whole list is
    // announced instead of searched.
    constexpr qsizetype fewNames = 8;
    qsizetype first = 0, last = m_rows.size() - 1;
    if (changed.size() <= fewNames) {
        first = last = -1;
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            if (!changed.contains(m_rows[i], Qt::CaseInsensitive)) continue;
            if (first < 0) first = i;
            last = i;
        }
    }
    // One range covers the first to the last match, including unchanged rows between: changes in
    // rows 2 and 9 announce 2 to 9. When no changed name is listed, first stays -1 and nothing is
    // emitted.
    if (first >= 0) emit dataChanged(index(int(first)), index(int(last)), {CountRole, SelectedRole});
}

// Rows have no children, so a valid parent has none to report.
int CollectionListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant CollectionListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const QString& name = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return name;
    // The rest of what the row shows: its category and how many shortcuts it holds.
    case Qt::AccessibleDescriptionRole: {
        QStringList parts{isolatedText(decoration(index.row()).category),
                          countText(m_workspace.shortcutCount(name), QStringLiteral("shortcut"))};
        // An empty part is dropped so that no separator is left dangling beside it.
        parts.removeAll(QString());
        return parts.join(QStringLiteral(" · "));
    }
    case CategoryRole: return decoration(index.row()).category;
    case SymbolRole: return decoration(index.row()).symbol;
    case AccentRole: return decoration(index.row()).accent;
    case BuiltInRole: return decoration(index.row()).builtIn;
    case HiddenRole: return decoration(index.row()).hidden;
    case CountRole: return m_workspace.shortcutCount(name);
    case SelectedRole: return name.compare(m_workspace.selected(), Qt::CaseInsensitive) == 0;
    default: return {};
    }
}

}  // namespace nubo
