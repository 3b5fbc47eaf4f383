#pragma once

#include "core/Clip.h"
#include "core/CollectionRecord.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QUuid>

namespace nubo {

class CollectionLibraryWorkspace;

// The rows of the content pane's current page: shortcuts, or record cards in
// "Records" mode. Follows the workspace; holds at most one page.
class CollectionRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit CollectionRowsModel(CollectionLibraryWorkspace& workspace, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    bool showsRecords() const { return m_records; }
    bool selecting() const { return m_selecting; }
    bool isSelected(int row) const;
    const Clip& clipAt(int row) const { return m_clips[row]; }
    const CollectionRecord& recordAt(int row) const { return m_recordList[row]; }
    // The category of the shortcut's primary collection.
    QString categoryAt(int row) const { return m_categories.value(row); }

    // Follows the workspace's page, mode and selection.
    void reload();

private:
    CollectionLibraryWorkspace& m_workspace;
    bool m_records = false;
    bool m_selecting = false;
    QList<Clip> m_clips;
    QStringList m_categories;
    QList<CollectionRecord> m_recordList;
    QSet<QUuid> m_selected;
};

}  // namespace nubo
