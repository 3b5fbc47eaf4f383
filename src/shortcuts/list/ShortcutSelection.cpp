/*
 * Keeps the set of ticked shortcut ids and carries out the bulk delete and move on the stored
 * list. Both actions copy the list from the DB, change the ticked entries, hand the whole list
 * back through setClips() and end with finish(), which empties the set. Views follow along through
 * changed(), while notice() carries texts meant for the user.
 */
#include "shortcuts/list/ShortcutSelection.h"

#include "core/DB.h"
#include "core/SayOnceWritten.h"

namespace nubo {

ShortcutSelection::ShortcutSelection(DB& db, QObject* parent) : QObject(parent), m_db(db) {}

void ShortcutSelection::toggleMode() {
    m_selectingShortcuts = !m_selectingShortcuts;
    if (!m_selectingShortcuts) m_selectedShortcutIDs.clear();
    emit changed();
}

void ShortcutSelection::beginSharing() {
    m_selectingShortcuts = true;
    emit changed();
    emit notice(QStringLiteral("Select one or more shortcuts, then choose Share selected."));
}

void ShortcutSelection::toggleSelection(const Clip& clip) {
    // remove() returns false when the id was not in the set, so one lookup both unticks a ticked
    // shortcut and detects an unticked one.
    if (!m_selectedShortcutIDs.remove(clip.id)) m_selectedShortcutIDs.insert(clip.id);
    emit changed();
}

void ShortcutSelection::finish() {
    m_selectedShortcutIDs.clear();
    m_selectingShortcuts = false;
    emit changed();
}

void ShortcutSelection::keepOnly(const QSet<QUuid>& ids) {
    const qsizetype before = m_selectedShortcutIDs.size();
    m_selectedShortcutIDs.intersect(ids);
    // intersect() can only shrink the set, so an equal size means the ticks are unchanged.
    if (m_selectedShortcutIDs.size() != before) emit changed();
}

QList<Clip> ShortcutSelection::selectedClips() const {
    QList<Clip> clips;
    for (const Clip& clip : m_db.clips())
        if (m_selectedShortcutIDs.contains(clip.id)) clips << clip;
    return clips;
}

void ShortcutSelection::deleteSelected() {
    QList<Clip> clips = m_db.clips();
    clips.removeIf([this](const Clip& clip) { return m_selectedShortcutIDs.contains(clip.id); });
    m_db.setClips(std::move(clips));   // writes the store
    // Has to come last, because the filter above reads the ids that this clears.
    finish();
}

void ShortcutSelection::moveSelectedShortcuts(const QStringList& names) {
    if (m_selectedShortcutIDs.isEmpty() || names.isEmpty()) return;
    // Taken before setClips(), so that the write started there counts as later than the mark.
    const FileQueue::Mark before = m_db.writeMark();
    QList<Clip> clips = m_db.clips();
    for (Clip& clip : clips) {
        if (!m_selectedShortcutIDs.contains(clip.id)) continue;
        clip.group = names.first();
        // One name leaves the list unset; {"Work", "Home"} gives group "Work" and groups with both
        // names.
        clip.groups = names.size() > 1 ? std::optional<QStringList>(names) : std::nullopt;
    }
    m_db.setClips(std::move(clips));
    finish();
    // "Moved" only once the shortcuts are on disk.
    const QString moved = QStringLiteral("Moved selected shortcuts to ") + names.join(QStringLiteral(", ")) + QStringLiteral(".");
    sayOnceWritten(m_db, before, this, moved, [this](const QString& text) { emit notice(text); });
}

}  // namespace nubo
