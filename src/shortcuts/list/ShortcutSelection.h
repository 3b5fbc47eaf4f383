#pragma once

#include "core/Clip.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace nubo {

class DB;

// Selection mode of the shortcut pages and the ticked shortcuts. It holds
// identifiers only, so a ticked shortcut stays ticked while a filter or
// another page hides it, and the bulk actions reach it all the same.
class ShortcutSelection : public QObject {
    Q_OBJECT
public:
    explicit ShortcutSelection(DB& db, QObject* parent = nullptr);

    bool selectingShortcuts() const { return m_selectingShortcuts; }
    const QSet<QUuid>& selectedShortcutIDs() const { return m_selectedShortcutIDs; }
    bool isSelected(const QUuid& id) const { return m_selectedShortcutIDs.contains(id); }

    // The mode button: leaving the mode forgets the ticks.
    void toggleMode();
    // "Share" of "My shortcuts" outside selection mode: enter the mode and tell the user how to go on.
    void beginSharing();
    void toggleSelection(const Clip& clip);
    // Ends the mode after a completed bulk action.
    void finish();
    // Drops the ticks of shortcuts outside `ids` (for instance after hiding collections).
    void keepOnly(const QSet<QUuid>& ids);

    // The stored shortcuts whose id is ticked, in store order.
    QList<Clip> selectedClips() const;
    // Removes every ticked shortcut from the store and ends the mode.
    void deleteSelected();
    // Gives every ticked shortcut `names` as its collections (the first is primary) and ends the mode.
    void moveSelectedShortcuts(const QStringList& names);

signals:
    void changed();
    void notice(const QString& text);

private:
    DB& m_db;
    bool m_selectingShortcuts = false;
    QSet<QUuid> m_selectedShortcutIDs;
};

}  // namespace nubo
