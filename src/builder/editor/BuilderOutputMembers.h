#pragma once

#include "builder/editor/BuilderEditorValues.h"

namespace nubo {

// The output-side values the editor's steps read, through the builder
// output's own rules over the editor's values.
CollectionAIModelProfile selectedModel(const BuilderEditorValues& values);
QList<CollectionAIModelProfile> imageModelProfiles(const BuilderEditorValues& values);
bool isCoverVideo(const BuilderEditorValues& values);
// The command key for the current values ("invoice-maker-2500").
QString shortcutKey(const BuilderEditorValues& values);

}  // namespace nubo
