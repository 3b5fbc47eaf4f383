#pragma once

#include "core/Clip.h"
#include "core/CollectionRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace nubo {

// What "\p-<payload>" puts into the prompt composer.
struct ComposedPromptCommand {
    QString text;
    QString summary;
    QStringList referencePaths;   // at most 10
    QString status;
    QString value;                // the picker's query while composing
};

// Composes the prompt of a non-empty payload: the command before a "-prompt-"
// marker (any case) and the user request after it, "-" read as spaces, with
// mentions of the given shortcuts and records expanded. Until builder apps can
// be parsed no command names an app, so the payload itself is the prompt.
ComposedPromptCommand composePromptCommand(const QString& payload, const QList<Clip>& clips,
                                           const QList<CollectionRecord>& records);

}  // namespace nubo
