#include "collections/CollectionRowsModel.h"

#include "collections/CollectionLibraryWorkspace.h"
#include "collections/CollectionRowText.h"
#include "core/TriggerGrammar.h"
#include "ui/IsolatedText.h"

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

namespace {

// Whether two pages of shortcuts show the same: every stored field compared,
// so an edit anywhere in a row counts.
bool samePage(const QList<Clip>& a, const QList<Clip>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || toJson(a[i]) != toJson(b[i])) return false;
    return true;
}

}  // namespace

void CollectionRowsModel::reload() {
    const bool records = m_workspace.showsRecords();
    const bool selecting = m_workspace.selectingShortcuts();
    QSet<QUuid> selected = m_workspace.selectedShortcutIDs();
    QList<Clip> clips;
    QStringList categories;
    QList<CollectionRecord> recordList;
    if (records) {
        recordList = m_workspace.pageRecords();
    } else {
        clips = m_workspace.pageShortcuts();
        for (const Clip& clip : clips) categories.append(m_workspace.categoryOf(clip.group));
    }
    // A refresh that leaves the page as it is (a change elsewhere in the
    // library) repaints nothing: a reset would redraw every row.
    const bool same = records == m_records && selecting == m_selecting && selected == m_selected &&
                      categories == m_categories && recordList == m_recordList && samePage(clips, m_clips);
    if (same) return;
    beginResetModel();
    m_records = records;
    m_selecting = selecting;
    m_selected = std::move(selected);
    m_clips = std::move(clips);
    m_categories = std::move(categories);
    m_recordList = std::move(recordList);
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
    if (role == Qt::AccessibleDescriptionRole) {
        // What the row shows beside its name, read in the order it is drawn.
        QStringList parts;
        if (m_records) {
            const CollectionRecord& record = m_recordList[index.row()];
            parts << record.alias << recordValuesLine(record);
            if (!record.files.isEmpty()) parts << attachmentCountText(record.files.size());
        } else {
            const Clip& clip = m_clips[index.row()];
            parts << displayTrigger(clip.key) << m_categories.value(index.row()) << shortcutPreview(clip).simplified();
        }
        parts.removeAll(QString());
        for (QString& part : parts) part = isolatedText(part);   // one part's direction never turns the next
        return parts.join(QStringLiteral(" · "));
    }
    return {};
}

}  // namespace nubo
