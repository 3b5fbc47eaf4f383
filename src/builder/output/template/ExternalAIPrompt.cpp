/*
 * Assembles one long text prompt from a builder app's values, its source records and its stored
 * purpose, then puts it in the editor state or on the clipboard. The longer overload first gathers
 * lines for collections, records and variables, then appends the sections in a fixed order, with a
 * fallback sentence where a main section is empty. Refreshing and copying both go through the
 * overload that takes the state, and both overwrite externalPrompt. Opening a site is a separate
 * step that passes on only the address, not the prompt.
 */
#include "builder/output/template/ExternalAIPrompt.h"

#include "builder/commands/BuilderStoreKeys.h"
#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/BuilderCollectionsModel.h"
#include "builder/editor/BuilderVariablesModel.h"
#include "builder/editor/FormulaOrderModel.h"
#include "core/Defaults.h"
#include "core/NotificationCenter.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>

namespace nubo::externalAIPrompt {

namespace {

// Only the last path component is kept, so "/home/me/logo.png" is listed as "logo.png" and local
// folders stay out of the prompt.
QString fileNames(const QStringList& paths) {
    QStringList names;
    for (const QString& path : paths) names << QFileInfo(path).fileName();
    return names.join(QStringLiteral(", "));
}

QString flag(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }

// The description wins over the stored prompt. The test is whether a value is present, not whether
// it has text, so a blank description that is present is still used.
QString purpose(const Defaults& defaults, const QString& appName) {
    using namespace builderStore;
    if (auto description = defaults.stringValue(perApp(builderStore::description, appName))) return *description;
    if (auto stored = defaults.stringValue(perApp(builderStore::prompt, appName))) return *stored;
    return QStringLiteral("Use the action name and template below.");
}

}  // namespace

// The list is built on the first call and lives until the program ends, so callers may hold the
// reference.
const QList<Site>& sites() {
    static const QList<Site> list{
        {QStringLiteral("ChatGPT"), QStringLiteral("https://chatgpt.com/")},
        {QStringLiteral("Grok"), QStringLiteral("https://grok.com/")},
        {QStringLiteral("Claude"), QStringLiteral("https://claude.ai/")},
        {QStringLiteral("SeaArt"), QStringLiteral("https://www.seaart.ai/")},
        {QStringLiteral("Meta AI"), QStringLiteral("https://www.meta.ai/")},
        {QStringLiteral("Copilot"), QStringLiteral("https://copilot.microsoft.com/")},
        {QStringLiteral("Seedance · Dreamina"), QStringLiteral("https://dreamina.capcut.com/")},
    };
    return list;
}

QString makeExternalAIPrompt(const BuilderEditorValues& v, const QString& appName, const Defaults& defaults,
                             const QList<Clip>& records) {
    // Without a prefix, the app name in lower case serves as the code: "Invoice" becomes
    // "invoice". Spaces in the name are kept.
    const QString actionCode = v.shortcutPrefix.isEmpty() ? appName.toLower() : v.shortcutPrefix;

    // Sorting gives the same selection the same text, whatever order the container yields.
    QStringList collections(v.selectedCollections.cbegin(), v.selectedCollections.cend());
    std::sort(collections.begin(), collections.end());
    QStringList collectionLines;
    for (const QString& name : collections) {
        // The lookup tells a missing alias from an empty one: a missing key prints "not set",
        // while a stored empty alias prints nothing after the colon.
        const auto alias = v.collectionValues.constFind(name);
        collectionLines << name + QStringLiteral(" (command alias: ") +
                               (alias == v.collectionValues.cend() ? QStringLiteral("not set") : *alias) + u')';
    }

    QStringList recordLines;
    QStringList mediaCommands;
    for (const Clip& record : records) {
        // A record with code "rent", name "Lease" and groups A and B starts as "• rent — Lease [A,
        // B]". Expanded text and media follow on indented lines, when there are any.
        const QString code = builderCollections::shownCode(record);
        QString line = QStringLiteral("• ") + code + QStringLiteral(" — ") + record.name + QStringLiteral(" [") +
                       record.allGroups().join(QStringLiteral(", ")) + u']';
        if (const QString text = record.text.trimmed(); !text.isEmpty())
            line += QStringLiteral("\n  Expanded information: ") + text;
        if (!record.files.isEmpty()) {
            line += QStringLiteral("\n  Reference media: ") + fileNames(record.files) +
                    QStringLiteral("\n  Attach with Nubo command: ") + code;
            // Kept a second time for the attachment section near the end, which lists only records
            // that have files.
            mediaCommands << code;
        }
        recordLines << line;
    }

    QStringList variableLines;
    const QStringList variables = variableList(v);
    // The loop runs by index because variableType is asked by position, so this list must not be
    // filtered or reordered on the way.
    for (int i = 0; i < variables.size(); ++i) {
        // A variable with no entry and one holding only spaces both become NOT PROVIDED. The rules
        // at the end of the prompt refer to that mark by the same words, so the two must change
        // together.
        const QString value = v.inputValues.value(variables.at(i)).trimmed();
        variableLines << QStringLiteral("• ") + variables.at(i) + QStringLiteral(" [") +
                             builderVariables::variableType(v, i) + QStringLiteral("]: ") +
                             (value.isEmpty() ? QStringLiteral("NOT PROVIDED — ask for it; never guess") : value);
    }

    const QString formulas = v.formulaRules.trimmed();
    const QString templateText = v.prompt.trimmed();

    QString prompt = QStringLiteral("Create the requested ") + v.outputFormat +
                     QStringLiteral(" output. Return the finished deliverable only, with no explanation.\n\nACTION\n"
                                    "Name: ") +
                     appName;
    // The literal holds one backslash, so the code "invoice" is printed as "\invoice".
    prompt += QStringLiteral("\nAction code: \\") + actionCode;
    prompt += QStringLiteral("\nPurpose and instructions: ") + purpose(defaults, appName);
    // The two fallbacks are independent: collections may be selected while no record is, and then
    // only the second sentence appears.
    prompt += QStringLiteral("\n\nCOLLECTIONS AND EXPANDED SHORTCUT INFORMATION\n") +
              (collectionLines.isEmpty() ? QStringLiteral("No source collections selected.") : collectionLines.join(u'\n')) +
              u'\n' + (recordLines.isEmpty() ? QStringLiteral("No shortcuts selected yet.") : recordLines.join(u'\n'));
    prompt += QStringLiteral("\n\nMISSING INFORMATION / VARIABLES\n") +
              (variableLines.isEmpty() ? QStringLiteral("No variable inputs configured.") : variableLines.join(u'\n'));
    prompt += QStringLiteral("\n\nFORMULAS\n") +
              (formulas.isEmpty() ? QStringLiteral("No calculated fields configured.") : formulas) +
              QStringLiteral("\nExample values for preview only: ") + builderFormulas::formulaPreview(v);
    prompt += QStringLiteral("\n\nOUTPUT TEMPLATE\nFormat: ") + v.outputFormat + QStringLiteral("\nStyle: ") +
              v.templateStyle;
    prompt += QStringLiteral("\nTemplate text: ") +
              (templateText.isEmpty()
                   ? QStringLiteral("Create a clean, polished template using only the configured information.")
                   : templateText);
    // Trimming is used only for the blank test here; the details themselves go in with their own
    // spacing.
    prompt += QStringLiteral("\nFixed brand details: ") +
              (v.predefinedDetails.trimmed().isEmpty() ? QStringLiteral("None") : v.predefinedDetails);
    // The cast drops a fraction, so a size of 12.5 prints as 12.
    prompt += QStringLiteral("\nTypography: bold=") + flag(v.templateBold) + QStringLiteral(", italic=") +
              flag(v.templateItalic) + QStringLiteral(", underline=") + flag(v.templateUnderline) +
              QStringLiteral(", size=") + QString::number(qint64(v.templateFontSize)) + QStringLiteral(" pt, colour=") +
              v.templateFontColor + u'.';
    // This part and the next two are left out altogether when empty. They give file names only, so
    // the files themselves have to be attached by hand.
    if (!v.referenceTemplatePaths.isEmpty())
        prompt += QStringLiteral("\nVisual reference templates (use as layout/style references only): ") +
                  fileNames(v.referenceTemplatePaths) + u'.';
    if (!v.assetPath.isEmpty())
        prompt += QStringLiteral("\nBrand asset to attach separately: ") + QFileInfo(v.assetPath).fileName() + u'.';
    if (!mediaCommands.isEmpty())
        prompt += QStringLiteral("\n\nREFERENCE MEDIA ATTACHMENTS\nAfter pasting this prompt into the AI composer, "
                                 "invoke these Nubo shortcuts there as separate attachments: ") +
                  mediaCommands.join(QStringLiteral(", ")) +
                  QStringLiteral(". Use the actual uploaded media as visual references; do not treat the command text "
                                 "as content.");
    prompt += QStringLiteral("\n\nRULES\nUse only the supplied collection records, entered variables, configured "
                             "formulas, and fixed details. Do not invent names, dates, amounts, contact information, or "
                             "facts. If a required value is marked NOT PROVIDED, ask for it before creating the final "
                             "output. Preserve the template’s purpose and create a readable, professional result.");
    return prompt;
}

QString makeExternalAIPrompt(const AIUtilityBuilderState& state) {
    return makeExternalAIPrompt(state.values(), state.name(), state.defaults(), state.previewSourceRecords());
}

// The prompt is built before the edit begins, and the code above never reads externalPrompt, so a
// rebuild replaces the old text instead of growing from it.
void refreshExternalPrompt(AIUtilityBuilderState& state) {
    const QString prompt = makeExternalAIPrompt(state);
    state.edit([&](BuilderEditorValues& v) { v.externalPrompt = prompt; });
}

void copyExternalPrompt(AIUtilityBuilderState& state) {
    const QString prompt = makeExternalAIPrompt(state);
    // The mode is named so that the text goes to the ordinary clipboard, not to the mouse
    // selection some platforms keep as well.
    QGuiApplication::clipboard()->setText(prompt, QClipboard::Clipboard);
    // The same string goes into the box, so what is shown matches what was copied. Text and status
    // change in one edit.
    state.edit([&](BuilderEditorValues& v) {
        v.externalPrompt = prompt;
        v.status = copiedStatus;
    });
}

// Only posts the request, with the address under the key "url"; nothing is returned, so the caller
// doesn't learn whether a page opened.
void openWexaBrowser(const QString& url) {
    NotificationCenter::shared().post(notifications::wexaOpenAPIConfiguration, {{QStringLiteral("url"), url}});
}

}  // namespace nubo::externalAIPrompt
