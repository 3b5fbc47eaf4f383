#pragma once

#include "builder/editor/BuilderEditorValues.h"

namespace nubo {

// The few output-side values the editor's steps read; the builder output keeps
// the same rules.
const CollectionAIModelProfile& selectedModel(const BuilderEditorValues& values);
// Profiles that can make images (OpenAI and Google Gemini).
QList<CollectionAIModelProfile> imageModelProfiles(const BuilderEditorValues& values);
bool isCoverVideo(const BuilderEditorValues& values);
// The command key for the current values: the prefix, then each slot's value in
// command order, cut to 40 characters ("invoice-maker-2500").
QString shortcutKey(const BuilderEditorValues& values);

}  // namespace nubo
