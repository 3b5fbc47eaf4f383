#pragma once

#include "core/Clip.h"
#include "core/CollectionRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace nubo {

// A prompt after its mentions of saved shortcuts were replaced by what they hold.
struct PromptShortcutExpansion {
    QString text;
    QStringList mediaPaths;   // of the mentioned shortcuts and records, each once, at most 10
    QStringList labels;       // names of the mentioned items, each once, in order of first mention
};

inline constexpr int mostPromptReferencePaths = 10;

// A code or record alias as mentions compare it: trimmed, lower-cased, without
// one leading "/" or "\" and without the first of ".media", ".app", ".ai",
// ".web", ".gif", ".e" that ends it.
QString promptCanonicalAlias(const QString& code);

// Replaces every "/code" or "\code" in `prompt` that names a saved shortcut
// (or, failing that, a record alias) by its text with the prompt tokens
// resolved; an item without text stands as its name. Punctuation that ends a
// sentence after a mention is not part of it. The first shortcut or record
// with a code wins; shortcuts win over records.
PromptShortcutExpansion expandPromptShortcutMentions(const QString& prompt, const QList<Clip>& clips,
                                                     const QList<CollectionRecord>& records);

}  // namespace nubo
