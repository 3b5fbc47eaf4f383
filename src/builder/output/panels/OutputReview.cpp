/*
 * Turns the editor's current result into a clip and hands it to the host. Saving runs in a fixed
 * order: key, destinations, collections, clip, then the host's answer. The status line reports
 * success only after the host has returned a code and, where it offers a way to wait, after the
 * write has finished.
 */
#include "builder/output/panels/OutputReview.h"

#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/BuilderCollectionsModel.h"
#include "builder/editor/BuilderEditorHost.h"
#include "builder/editor/BuilderOutputMembers.h"
#include "builder/editor/FormulaOrderModel.h"
#include "core/TriggerGrammar.h"
#include "ui/IsolatedText.h"

#include <QFileInfo>

namespace nubo::outputReview {

namespace {

const QStringList textFormats{QStringLiteral("Text"), QStringLiteral("Email"), QStringLiteral("WhatsApp")};

}  // namespace

QStringList saveDestinations(const QString& appName, const BuilderEditorValues& v, const QStringList& options) {
    if (v.selectedOutputCollections.isEmpty()) return {appName};
    QStringList destinations;
    // The chosen names are a set without order, so the options are walked instead: with A, B, C
    // offered and C, A, D chosen, the result is A, C.
    for (const QString& option : options)
        if (v.selectedOutputCollections.contains(option)) destinations << option;
    return destinations;
}

Clip resultShortcut(const QString& appName, const BuilderEditorValues& v, const QStringList& destinations,
                    const QString& key) {
    QStringList values;
    // Variables without an entry are skipped, but an entry that is empty still takes its place
    // between separators. An app "Invoice" with "Ann" and "May" is named "Invoice · Ann · May".
    for (const QString& variable : variableList(v)) {
        const auto entry = v.inputValues.constFind(variable);
        if (entry != v.inputValues.cend()) values << *entry;   // as typed, not trimmed
    }
    const QString joined = values.join(QStringLiteral(" \u00B7 "));
    Clip clip;
    clip.key = normalizedTrigger(QLatin1Char('/') + key);
    clip.name = joined.isEmpty() ? appName : appName + QStringLiteral(" \u00B7 ") + joined;
    // Other formats carry their result as the attached file, so the text stays empty.
    clip.text = textFormats.contains(v.outputFormat) ? v.output : QString();
    // An empty destination list falls back to the app's own name.
    clip.group = destinations.value(0, appName);
    if (!v.outputPath.isEmpty()) clip.files = {v.outputPath};
    clip.directMediaPaste = !v.outputPath.isEmpty();
    // The list is filled only for two or more destinations, and then repeats the one already in
    // the single group field.
    if (destinations.size() >= 2) clip.groups = destinations;
    return clip;
}

FileLabel fileLabel(const QString& path) {
    // Lower-casing makes "REPORT.PDF" count as a PDF. An unknown suffix is described as an image.
    const QString lower = path.toLower();
    if (lower.endsWith(QLatin1String(".pdf"))) return {QStringLiteral("doc.richtext"), QStringLiteral("all PDF pages")};
    if (lower.endsWith(QLatin1String(".mp4"))) return {QStringLiteral("film"), QStringLiteral("video preview")};
    if (lower.endsWith(QLatin1String(".html"))) return {QStringLiteral("photo"), QStringLiteral("HTML page preview")};
    return {QStringLiteral("photo"), QStringLiteral("image preview")};
}

void saveResultAsShortcut(AIUtilityBuilderState& state, const BuilderEditorHost& host) {
    const BuilderEditorValues v = state.values();
    const QString key = shortcutKey(v);
    if (key.isEmpty()) return;   // the button is disabled then; never save under a bare "/"
    const QStringList destinations = saveDestinations(
        state.name(), v, builderCollections::outputCollectionOptions(v, state.clips(), state.name()));
    // Comes before the save, so the host has been asked for the collections before it receives a
    // clip that names them.
    if (host.onEnsureCollections) host.onEnsureCollections(destinations);
    const Clip clip = resultShortcut(state.name(), v, destinations, key);
    // The host may store another code than the computed one ("…-2"), or none at all.
    const SavedOutput saved = host.onSave ? host.onSave(clip) : SavedOutput{};
    if (saved.code.isEmpty()) return state.setStatus(notSavedStatus);
    const QString said = savedStatus(saved.code);
    if (!saved.whenWritten) return state.setStatus(said);   // a host that writes nothing to wait for
    // This may run after the function has returned, so it holds the finished message by copy and
    // the state by pointer. An empty argument means the write succeeded.
    saved.whenWritten(&state, [state = &state, said](const QString& notSaved) {
        state->setStatus(notSaved.isEmpty() ? said : notSaved);
    });
}

QString savedStatus(const QString& code) {
    return QStringLiteral("Saved as ") + isolatedText(code) + QStringLiteral(". Type it in another app to expand or attach the result.");
}

}  // namespace nubo::outputReview
