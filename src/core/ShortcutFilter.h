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

}  // namespace nubo
