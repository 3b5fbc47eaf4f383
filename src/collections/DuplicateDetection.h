#pragma once

#include "core/Clip.h"
#include "core/CollectionRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace nubo {

// Shortcuts whose codes repeat once the leading slash, the type suffix and
// letter case are set aside.
struct DuplicateShortcutGroup {
    QString id;             // equal to `shortcut`
    QString shortcut;       // the shared normalised code
    QList<Clip> clips;      // two or more, in input order
    QStringList collections;   // each once (ignoring case), sorted
};

// Collections whose shortcuts and records are the same after case and
// white space are set aside.
struct DuplicateCollectionGroup {
    QString id;   // the shared content signature
    QStringList collectionNames;   // two or more, sorted
    int matchingItems = 0;
};

// The redundancy finders of the collections library. Pure: they read only
// their arguments, so the page runs them on a background task and the
// dashboard on the main thread. Orders follow the default locale.
QList<DuplicateShortcutGroup> findDuplicateShortcuts(const QList<Clip>& clips);
QList<DuplicateCollectionGroup> findDuplicateCollections(const QStringList& collections, const QList<Clip>& clips,
                                                         const QList<CollectionRecord>& records);

// The code a shortcut is grouped by; empty when it takes no part.
QString normalizedDuplicateCode(const QString& key);
// Trimmed, lower-cased, every run of white space one blank.
QString canonical(const QString& text);
// Unicode scalar order of two texts (after canonical composition by the caller).
int compareCodePoints(QStringView a, QStringView b);

}  // namespace nubo
