#pragma once

#include "core/Clip.h"
#include "core/CollectionRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace nubo {

// A prompt after its mentions of saved items were replaced by what they hold.
struct PromptShortcutExpansion {
    QString text;
    QStringList referencePaths;   // of the expanded items, each once, at most 10
    QStringList labels;           // names of the expanded items, each once
};

inline constexpr int mostPromptReferencePaths = 10;

// A code or record alias as mentions compare it: trimmed, lower-cased, without
// one leading "/" or "\" and without the first of ".media", ".app", ".ai",
// ".web", ".gif", ".e" that ends it.
QString promptCanonicalAlias(const QString& code);

// Replaces every mention of a saved shortcut (by its code, with or without "\"
// or "/" and a type suffix), a record (by its alias) or a collection (by its
// name) with a block holding its saved content. A mention stands between
// characters other than ASCII letters, digits and "_"; a name that two items
// share is never expanded; of mentions that overlap, the later and then the
// longer one wins. Paths and labels gather from the last mention to the first.
PromptShortcutExpansion expandPromptShortcutMentions(const QString& prompt, const QList<Clip>& clips,
                                                     const QList<CollectionRecord>& records);

}  // namespace nubo
