/*
 * Holds the decisions behind the output card, apart from its widgets: the format names, the badge
 * and title texts, whether a generation can start and what the hint says. Most functions answer
 * from their arguments alone; choosing an image profile and creating a destination change the
 * editor state through edit(). The result of canGenerate() is meant as the first argument of
 * generateHint(). Format names are compared as exact, case-sensitive text.
 */
#include "builder/output/panels/OutputActionRules.h"

#include "ai/APIKeyText.h"
#include "builder/commands/BuilderStoreKeys.h"
#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/BuilderEditorHost.h"
#include "builder/output/BuilderEditorSnapshot.h"
#include "builder/output/GenerationInputs.h"
#include "builder/output/ModelSelection.h"
#include "core/CountText.h"
#include "core/Defaults.h"

#include <algorithm>

namespace nubo::outputAction {

// These strings are the values kept in the state as well as the picker's labels, and the
// comparisons below and in the panel repeat them, so a renamed entry must be changed there too.
const QStringList& formats() {
    static const QStringList list{QStringLiteral("PDF"),  QStringLiteral("Text"),  QStringLiteral("Email"),
                                  QStringLiteral("WhatsApp"), QStringLiteral("HTML"), QStringLiteral("Image"),
                                  QStringLiteral("Video")};
    return list;
}

// An unlisted value such as "Rtf" shows as "RTF", and an empty one gives an empty badge.
QString fileKindBadge(const QString& format) {
    if (format == u"Text" || format == u"Email" || format == u"WhatsApp") return QStringLiteral("TEXT");
    if (format == u"Image") return QStringLiteral("PNG");
    if (format == u"Video") return QStringLiteral("MP4");
    return format.toUpper();   // "PDF", "HTML" and any stored value of elsewhere
}

// With nothing chosen and an app called "Notes" the title is "Save in Notes"; otherwise the number
// of collections takes the place of the app name.
QString destinationTitle(const QSet<QString>& chosen, const QString& app) {
    if (chosen.isEmpty()) return QStringLiteral("Save in ") + app;
    return QStringLiteral("Save in ") + countText(chosen.size(), QStringLiteral("collection"));
}

bool chooseImageProfile(AIUtilityBuilderState& state, const QString& id) {
    const auto& profiles = state.values().modelProfiles;
    const auto found = std::find_if(profiles.begin(), profiles.end(), [&](const auto& p) { return p.id == id; });
    // An unknown id changes and stores nothing.
    if (found == profiles.end()) return false;
    // Worked out before the edit, because `found` points into the state's own list.
    const bool gemini = isGeminiProvider(found->provider);
    state.edit([&](BuilderEditorValues& v) {
        v.imageModelProfileID = id;
        // The model ID changes together with the profile, so an ID of the other provider does not
        // stay behind.
        v.imageModelID = gemini ? QStringLiteral("gemini-3.1-flash-image") : QStringLiteral("gpt-image-2.5-flare");
    });
    state.defaults().setString(builderStore::perApp(builderStore::imageProfile, state.name()), id);
    return true;
}

void createDestination(AIUtilityBuilderState& state, const BuilderEditorHost& host, const QString& name) {
    if (host.onEnsureCollections) host.onEnsureCollections({name});
    state.edit([&](BuilderEditorValues& v) {
        // The text "Work" and the name "Home" give "Work, Home"; a first name gets no separator.
        v.outputCollectionsText += (v.outputCollectionsText.isEmpty() ? QString() : QStringLiteral(", ")) + name;
        v.selectedOutputCollections.insert(name);
    });
}

bool canGenerate(const BuilderEditorValues& values) {
    // Only the fields the check reads: it runs on every change of the editor.
    BuilderEditorSnapshot editor;
    // Fields not copied keep the snapshot's defaults, so a field the check newly depends on must
    // be added here.
    editor.outputFormat = values.outputFormat;
    editor.modelProfiles = values.modelProfiles;
    editor.selectedModelProfileID = values.selectedModelProfileID;
    editor.imageModelProfileID = values.imageModelProfileID;
    editor.apiKey = values.apiKey;
    return canGenerateSelectedOutput(editor);
}

// The order decides when several things hold: a possible generation hides any key trouble, an
// unreadable key comes before one being read, and only then is a key or model called for. A key
// still being read is no warning, as the user has nothing to do yet.
Hint generateHint(bool canGenerate, const QString& format, bool keyUnreadable, bool keyReading) {
    if (canGenerate)
        return {QStringLiteral("Action alone can create a first output. Collections, variables, formulas, and "
                               "template details refine it."),
                false};
    if (keyUnreadable) return {keyUnreadableText, true};
    if (keyReading) return {keyReadingText, false};
    if (format == u"Image")
        return {QStringLiteral("Add an OpenAI or Gemini API key in API configuration to generate an image."), true};
    if (format == u"Video")
        return {QStringLiteral("Select a Google Gemini model with an API key to generate a video."), true};
    return {QStringLiteral("Add an API key for the selected model in API configuration."), true};
}

}  // namespace nubo::outputAction
