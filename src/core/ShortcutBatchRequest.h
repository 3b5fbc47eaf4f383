#pragma once

#include "core/Clip.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace nubo {

// Several saved shortcuts asked for with one typed code: a series ("ps!"),
// a range ("ps3..7") or a list joined by "!", "&" or "%".
struct ShortcutBatchRequest {
    QStringList keys;     // stored-form codes in request order, at most 19
    QString separator;    // "\r\n", or " " for a list that uses "%"
};

// The request a typed code or query asks for; no value when it is none.
std::optional<ShortcutBatchRequest> parseBatchTrigger(const QString& text);

// One shortcut per requested code that has a match, in request order: an
// exact code first, else one whose code differs only by its type suffix,
// preferring one that fits the requested suffix (media, website, application).
QList<Clip> resolveBatch(const ShortcutBatchRequest& request, const QList<Clip>& clips);
// The same over a selection of shortcuts, without copying them.
std::vector<const Clip*> resolveBatch(const ShortcutBatchRequest& request,
                                      const std::vector<const Clip*>& clips);

}  // namespace nubo
