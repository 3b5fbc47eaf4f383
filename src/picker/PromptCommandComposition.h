#pragma once

#include "builder/commands/CustomBuilderCommand.h"
#include "core/Clip.h"
#include "core/CollectionRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace nubo {

// What "\p-<payload>" puts into the prompt composer.
struct ComposedPromptCommand {
    QString text;
    QString source;               // `text` before its mentions were expanded
    QString summary;
    QStringList referencePaths;   // at most 10
    QString status;
    QString value;                // the picker's query while composing
};

// The builder command a typed text names, if any.
using BuilderCommandReader = std::function<std::optional<CustomBuilderCommand>(const QString& text)>;

// Composes the prompt of a non-empty payload: the command before a "-prompt-"
// marker (any case) and the user request after it, "-" read as spaces. A
// command that names a builder app gives the app's action, a line per slot
// (the saved text of the shortcut or record a collection value names) and its
// details; any other payload is the prompt itself. Mentions of the given
// shortcuts and records are then expanded.
ComposedPromptCommand composePromptCommand(const QString& payload, const QList<Clip>& clips,
                                           const QList<CollectionRecord>& records,
                                           const BuilderCommandReader& readCommand = {});

}  // namespace nubo
