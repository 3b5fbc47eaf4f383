#pragma once

#include "core/Clip.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace nubo {

// The shortcuts a page of the main window lists: those of visible collections
// (all when `includeHidden`), matched by the query (a batch request, or text
// in the code, name or phrase), narrowed by the page's section. Pure; it runs
// on a background task with copies of the store's arrays.
QList<Clip> filterShortcutClips(const QList<Clip>& clips, const QStringList& hidden,
                                const QString& query, const QString& section,
                                const QString& collection, bool includeHidden = false);

// Lists of at least twice this many candidates are scanned in slices on several threads.
inline constexpr qsizetype filterSliceMinimum = 8192;

// The same choice as positions in `clips`, in list order, so that a list of
// 100,000 shortcuts is not copied per keystroke. With `within`, only those
// positions are tried: the answer to an earlier query this one narrows (see
// queryNarrows) over the same shortcuts and filters.
QList<qsizetype> filterShortcutPositions(const QList<Clip>& clips, const QStringList& hidden,
                                         const QString& query, const QString& section,
                                         const QString& collection, bool includeHidden = false,
                                         const QList<qsizetype>* within = nullptr);

// True when every shortcut `next` finds is also found by `previous`, as when
// the user types one more character. Batch requests never narrow.
bool queryNarrows(const QString& previous, const QString& next);

}  // namespace nubo
