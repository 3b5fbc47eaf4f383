#pragma once

#include "builder/editor/BuilderEditorValues.h"
#include "builder/output/BuilderEditorSnapshot.h"
#include "builder/output/TemplateTokenRules.h"

namespace nubo {

// The output-side values the editor's steps read, through the builder
// output's own rules over the editor's values.
CollectionAIModelProfile selectedModel(const BuilderEditorValues& values);
QList<CollectionAIModelProfile> imageModelProfiles(const BuilderEditorValues& values);
bool isCoverVideo(const BuilderEditorValues& values);
// The command key for the current values ("invoice-maker-2500").
QString shortcutKey(const BuilderEditorValues& values);
// What the template token rules measure the app's templates against.
TemplateTokenScope templateTokenScope(const BuilderEditorValues& values);
// The fields a generation reads, copied from the editor when a run starts.
BuilderEditorSnapshot generationSnapshot(const QString& appName, const BuilderEditorValues& values,
                                         const QList<Clip>& clips, const QString& attachmentDirectory,
                                         const QString& actionPurposeText);

}  // namespace nubo
