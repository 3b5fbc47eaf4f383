#pragma once

#include "builder/editor/BuilderEditorValues.h"
#include "core/Clip.h"

#include <QString>

#include <functional>

namespace nubo {

class AIUtilityBuilderState;

// An editable template drafted by the app's text model from the app's
// configuration and its reference templates; the answer is held to the app's
// token rules before it replaces the template.
namespace templateDrafting {

inline const QString noModelStatus =
    QStringLiteral("Select a configured model in the right panel or API configuration.");
inline const QString emptyStatus = QStringLiteral("AI returned an empty template.");
inline const QString failedPrefix = QStringLiteral("Template draft failed: ");
constexpr int lineLimit = 6;
constexpr int wordsPerLine = 18;
constexpr int plainTokens = 900;
constexpr int referenceTokens = 2200;

// Strips code fences, keeps the first `limit` non-empty lines, each cut to 18 words.
QString limitTemplateLines(const QString& text, int limit);

// The request for a draft. A reference template is attached when the app lists one.
QString templateDraftPrompt(const BuilderEditorValues& values, const QString& appName, const QList<Clip>& records,
                            const QString& referenceText);

// Puts an answer into the template: shortened unless a reference is attached,
// held to the token rules, the rich twin dropped. An answer that comes to
// nothing leaves the template as it was.
void applyTemplateDraft(BuilderEditorValues& values, const QString& answer, bool hasReference,
                        const QString& modelName);

// The whole draft: reads the references on the thread pool, asks the selected
// text model and applies its answer; reports through status and templateBusy.
// The prompt is made from the values as they stand when it starts. `done`
// runs once it ended (also when it could not start); nothing runs after the
// state is gone.
void generateTemplateWithAI(AIUtilityBuilderState& state, std::function<void()> done = {});

}  // namespace templateDrafting
}  // namespace nubo
