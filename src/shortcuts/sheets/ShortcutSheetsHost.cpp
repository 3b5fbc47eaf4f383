/*
 * Opens each sheet with data read from the database at that moment and passes callbacks that write
 * the result back. The sheets run without blocking, so the open slots return before the user has
 * chosen anything, and the callbacks use this object, the database and the selection later on.
 * Those three must therefore outlive an open sheet.
 */
#include "shortcuts/sheets/ShortcutSheetsHost.h"

#include "core/CountText.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "core/SayOnceWritten.h"
#include "shortcuts/list/ShortcutSelection.h"
#include "shortcuts/sheets/BulkShortcutRenameSheet.h"
#include "shortcuts/sheets/CollectionAssignmentSheet.h"
#include "shortcuts/sheets/CollectionCategoryManagerSheet.h"
#include "shortcuts/sheets/CollectionManagerSheet.h"

#include <QSet>
#include <QWidget>

namespace nubo {

namespace {

void present(QDialog* sheet) {
    // open() returns at once and no pointer to the sheet is kept, so it has to delete itself when
    // closed.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

}  // namespace

ShortcutSheetsHost::ShortcutSheetsHost(DB& db, ShortcutSelection& selection, QObject* parent)
    : QObject(parent), m_db(db), m_selection(selection) {}

void ShortcutSheetsHost::setDialogParent(QWidget* parent) { m_dialogParent = parent; }

void ShortcutSheetsHost::applyRename(const BulkRenameResult& result) {
    // Taken before setClips(), so that the write queued below counts as coming after the mark.
    const FileQueue::Mark before = m_db.writeMark();
    QList<Clip> clips = m_db.clips();
    for (Clip& clip : clips) {
        const auto found = result.constFind(clip.id);
        // Shortcuts without an entry in the result go back into the list unchanged.
        if (found == result.constEnd()) continue;
        clip.key = found->key;
        clip.name = found->name;
    }
    m_db.setClips(std::move(clips));   // one write for codes and names together
    m_selection.finish();
    // "Renamed" only once the shortcuts are on disk.
    const QString renamed = QStringLiteral("Renamed ") + countText(result.size(), QStringLiteral("selected shortcut")) + QLatin1Char('.');
    sayOnceWritten(m_db, before, this, renamed, [this](const QString& text) { emit notice(text); });
}

void ShortcutSheetsHost::saveCollections(const QStringList& names) {
    m_db.setCollections(names);
    emit collectionsSaved(names);
}

void ShortcutSheetsHost::saveHidden(const QStringList& names) {
    // Hidden names of collections deleted in the sheet fall away here.
    QStringList kept;
    // Compares with the collections now in the database, so saveCollections() must have run first.
    // If "Old" was hidden and then deleted, it is dropped, while a hidden "Work" that still exists
    // stays.
    for (const QString& name : names)
        if (m_db.collections().contains(name, Qt::CaseInsensitive)) kept.append(name);
    m_db.setHiddenCollections(kept);
    emit hiddenCollectionsSaved();
    QSet<QUuid> available;
    // Read after the hidden names are stored, so shortcuts that are no longer available drop out
    // of the selection.
    for (const Clip& clip : m_db.availableClips()) available.insert(clip.id);
    m_selection.keepOnly(available);
}

void ShortcutSheetsHost::openBulkRename() {
    // The guarded pointer is null before a parent is set and again once that widget is destroyed;
    // the slot then does nothing.
    if (!m_dialogParent) return;
    present(new BulkShortcutRenameSheet(m_selection.selectedClips(), m_db.clips(),
                                        [this](const BulkRenameResult& result) { applyRename(result); },
                                        m_dialogParent));
}

void ShortcutSheetsHost::openMoveSelected() {
    if (!m_dialogParent) return;
    present(new CollectionAssignmentSheet(
        m_db.collections(), m_db.hiddenCollections(), moveTitle, moveActionTitle,
        [this](const QStringList& names) { m_selection.moveSelectedShortcuts(names); }, m_dialogParent));
}

void ShortcutSheetsHost::openCollectionManager() {
    if (!m_dialogParent) return;
    QSet<QString> inUse;
    // A shortcut can belong to several collections, and each of them counts as in use, which keeps
    // it from being deleted in the sheet.
    for (const Clip& clip : m_db.clips())
        for (const QString& name : clip.allGroups()) inUse.insert(name);
    present(new CollectionManagerSheet(
        m_db.collections(), inUse, m_db.hiddenCollections(),
        [this](const QStringList& names) { saveCollections(names); },
        [this](const QStringList& names) { saveHidden(names); }, m_dialogParent));
}

void ShortcutSheetsHost::openCategoryManager() {
    if (!m_dialogParent) return;
    present(new CollectionCategoryManagerSheet(
        m_db.collections(), m_db.collectionDefinitions(),
        [this](const QList<CollectionDefinition>& definitions) { m_db.setCollectionDefinitions(definitions); },
        Defaults::shared(), m_dialogParent));
}

}  // namespace nubo
