#pragma once

#include "builder/editor/BuilderEditorValues.h"
#include "core/Clip.h"

#include <QList>
#include <QString>

namespace nubo {

class AIUtilityBuilderState;
class Defaults;

// One self-contained prompt that hands an app's whole job to an outside AI
// site: the user copies it, opens the site in the built-in browser and pastes
// it there. The editor itself makes no generation call.
namespace externalAIPrompt {

struct Site {
    QString name;
    QString url;
};
// The outside AI sites, in the order their buttons show.
const QList<Site>& sites();

inline const QString copiedStatus = QStringLiteral(
    "External AI prompt copied. Paste the listed Nubo media commands in the same prompt to attach references.");

// The prompt for the app's values and its source records; reads only the
// app's two purpose keys from `defaults`.
QString makeExternalAIPrompt(const BuilderEditorValues& values, const QString& appName, const Defaults& defaults,
                             const QList<Clip>& records);
// The prompt of the state as it stands now.
QString makeExternalAIPrompt(const AIUtilityBuilderState& state);

// Rebuilds the prompt into `externalPrompt`.
void refreshExternalPrompt(AIUtilityBuilderState& state);
// Rebuilds the prompt (edits in the box are replaced) and puts it on the clipboard as plain text.
void copyExternalPrompt(AIUtilityBuilderState& state);
// Opens `url` in a new tab of the built-in browser.
void openWexaBrowser(const QString& url);

}  // namespace externalAIPrompt
}  // namespace nubo
