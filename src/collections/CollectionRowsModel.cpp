#include "collections/CollectionRowsModel.h"

#include "collections/CollectionLibraryWorkspace.h"

namespace nubo {

CollectionRowsModel::CollectionRowsModel(CollectionLibraryWorkspace& workspace, QObject* parent)
    : QAbstractListModel(parent), m_workspace(workspace) {
    connect(&m_workspace, &CollectionLibraryWorkspace::contentChanged, this, &CollectionRowsModel::reload);
    connect(&m_workspace, &CollectionLibraryWorkspace::changed, this, [this] {
        // Selection marks change without a new page: repaint in place.
        if (m_workspace.showsRecords() != m_records) return reload();
        m_selecting = m_workspace.selectingShortcuts();
        m_selected = m_workspace.selectedShortcutIDs();
        if (!m_clips.isEmpty()) emit dataChanged(index(0), index(int(m_clips.size()) - 1));
    });
    reload();
}

void CollectionRowsModel::reload() {
    beginResetModel();
    m_records = m_workspace.showsRecords();
    m_selecting = m_workspace.selectingShortcuts();
    m_selected = m_workspace.selectedShortcutIDs();
    m_clips.clear();
    m_categories.clear();
    m_recordList.clear();
    if (m_records) {
        m_recordList = m_workspace.pageRecords();
    } else {
        m_clips = m_workspace.pageShortcuts();
        for (const Clip& clip : m_clips) m_categories.append(m_workspace.categoryOf(clip.group));
    }
    endResetModel();
}

bool CollectionRowsModel::isSelected(int row) const {
    return !m_records && row >= 0 && row < m_clips.size() && m_selected.contains(m_clips[row].id);
}

int CollectionRowsModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return int(m_records ? m_recordList.size() : m_clips.size());
}

QVariant CollectionRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return m_records ? m_recordList[index.row()].name : m_clips[index.row()].name;
    return {};
}

}  // namespace nubo
