/*
 * Turns the app's configuration into a request for the text model and puts the answer into the
 * template. generateTemplateWithAI drives the run: it copies the values, marks the state busy, has
 * the reference material read, sends the text from templateDraftPrompt and passes a successful
 * reply to applyTemplateDraft. The run is asynchronous. The copy taken at the start fixes the
 * prompt, model, key and reference mode, while the answer goes into the values the state holds
 * when the reply arrives. templateBusy spans the run and is cleared on success, on an empty answer
 * and on a failed reply.
 */
#include "builder/output/template/TemplateDrafting.h"

#include "ai/SharedAIClient.h"
#include "builder/commands/BuilderFormulas.h"
#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/BuilderCollectionsModel.h"
#include "builder/editor/BuilderOutputMembers.h"
#include "builder/editor/BuilderVariablesModel.h"
#include "builder/editor/FormulaOrderModel.h"
#include "builder/output/GenerationInputs.h"
#include "builder/output/template/ReferenceTemplates.h"
#include "builder/output/TemplateTokenRules.h"
#include "core/CountText.h"
#include "core/WhenFinished.h"
#include "ui/IsolatedText.h"

#include <QPointer>
#include <QRegularExpression>

namespace nubo::templateDrafting {

namespace {

const QString none = QStringLiteral("none");

QString listOrNone(const QStringList& items) { return items.isEmpty() ? none : items.join(QStringLiteral(", ")); }

QStringList braced(const QStringList& tokens) {
    QStringList out;
    for (const QString& token : tokens) out << QStringLiteral("{{") + token + QStringLiteral("}}");
    return out;
}

// Picks the slots of one kind and strips the kind's prefix, keeping their order. With kind "k:",
// the slots "k:Total" and "z:Sum" give just "Total".
QStringList slotNames(const QStringList& commandSlots, const QString& kind) {
    QStringList names;
    for (const QString& slot : commandSlots)
        if (slot.startsWith(kind)) names << slot.mid(kind.size());
    return names;
}

}  // namespace

QString limitTemplateLines(const QString& text, int limit) {
    static const QRegularExpression fence(QStringLiteral("```[a-zA-Z]*"));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QStringList lines;
    // Fences go before the split, so a fence line turns blank and does not use up the limit:
    // "```text", "Dear X", "", "Thanks", "```" gives two lines. The copy is needed because
    // remove() changes the string in place.
    for (const QString& line : QString(text).remove(fence).split(u'\n')) {
        // Tested before adding, so a limit of 0 keeps nothing; a negative limit would never match
        // and would keep every line.
        if (lines.size() == limit) break;
        if (const QString trimmed = line.trimmed(); !trimmed.isEmpty()) lines << trimmed;
    }
    QStringList kept;
    for (const QString& line : lines) {
        // Splitting on whitespace runs and joining with one space also collapses inner spacing. A
        // 20-word line loses its last two words, even in the middle of a sentence.
        const QString cut = line.split(space, Qt::SkipEmptyParts).mid(0, wordsPerLine).join(u' ');
        if (!cut.isEmpty()) kept << cut;
    }
    return kept.join(u'\n');
}

QString templateDraftPrompt(const BuilderEditorValues& v, const QString& appName, const QList<Clip>& records,
                            const QString& referenceText) {
    const QStringList commandSlots = effectiveFormulaOrder(v);
    const QStringList collections = slotNames(commandSlots, formulaBlocks::collection);
    const QStringList slotInputs = slotNames(commandSlots, formulaBlocks::variable);
    QStringList collectionTokens;
    // Collections are addressed by position, not by name: two collection slots give collection1
    // and collection2, in slot order. Reordering the slots therefore changes which collection a
    // number means.
    for (int i = 1; i <= collections.size(); ++i) collectionTokens << QStringLiteral("collection%1").arg(i);
    QStringList inputTokens;
    // The prompt shows an input under its configured name in the list of inputs, but under its
    // token key wherever a placeholder is meant.
    for (const QString& input : slotInputs) inputTokens << builderTokenKey(input);
    const QStringList calculations = builderCalculationNames(v.formulaRules);
    const QStringList allowed = inputTokens + calculations + collectionTokens + builtInTemplateTokens();
    const bool hasReference = !v.referenceTemplatePaths.isEmpty();

    // One line for each record: key "K1", name "Lamp", text "Blue" and two files give "K1 · Lamp:
    // Blue [2 media files]". Of the files, only their number is put into this text.
    QStringList recordLines;
    for (const Clip& record : records)
        recordLines << record.key + QStringLiteral(" · ") + record.name + QStringLiteral(": ") + record.text +
                           QStringLiteral(" [%1 media files]").arg(record.files.size());

    QString prompt = QStringLiteral("Create a concise, ready-to-use ") + v.templateStyle +
                     QStringLiteral(" template for action ") + appName + QStringLiteral(".\n");
    prompt += QStringLiteral("Configured source collections (use only when relevant): ") + listOrNone(collections) +
              QStringLiteral(".\n");
    prompt += QStringLiteral("Configured user inputs (use only these; do not invent more): ") +
              listOrNone(slotInputs) + QStringLiteral(". Types: ") + builderVariables::variableTypeDescription(v) +
              QStringLiteral(".\n");
    if (!calculations.isEmpty())
        prompt += QStringLiteral("Use these calculated fields where relevant: ") +
                  calculations.join(QStringLiteral(", ")) +
                  QStringLiteral(". Represent the result of the configured formulas; do not explain the math.\n");
    prompt += QStringLiteral("Selected collection information for context only (do not invent or add fields):\n") +
              (recordLines.isEmpty()
                   ? QStringLiteral("No individual records selected; use only configured collection placeholders.")
                   : recordLines.join(u'\n')) +
              u'\n';
    prompt += QStringLiteral("Allowed collection placeholders: ") + listOrNone(braced(collectionTokens)) +
              QStringLiteral(". Allowed input placeholders: ") + listOrNone(braced(inputTokens)) +
              QStringLiteral(". Use computed and built-in live fields only when configured or needed.\n");
    // This choice pairs with applyTemplateDraft, which shortens the answer only when there is no
    // reference. The 6 lines and 18 words are spelled out in the text, so a change to lineLimit or
    // wordsPerLine has to be made here too.
    prompt += hasReference
                  ? QStringLiteral("A reference template is attached. Follow its visual hierarchy and document purpose, "
                                   "but adapt it to ONLY the configured collections, inputs, calculations, and brand "
                                   "details. Keep wording lean; omit sections that require unconfigured information. "
                                   "Do not copy sample personal or financial data.\n")
                  : QStringLiteral("STRICT LENGTH: return 1 to 6 short, non-empty lines total, with no more than 18 "
                                   "words per line. Each line should be part of the finished template, not an "
                                   "explanation. Use only configured collections, variables, and computed formula "
                                   "values. No introduction, conclusion, repeated instructions, extra headings, or "
                                   "markdown fences.\n");
    // The current template is sent along, so drafting again builds on the previous draft or on
    // what the user typed as its purpose.
    prompt += QStringLiteral("Return only editable template text. Do not invent facts.\nCurrent draft/purpose:\n") +
              v.prompt + QStringLiteral("\nBrand details:\n") + v.predefinedDetails +
              QStringLiteral("\nReference text:\n") + referenceText + QStringLiteral("\nAllowed tokens: ") +
              allowed.join(QStringLiteral(", "));
    return prompt;
}

void applyTemplateDraft(BuilderEditorValues& v, const QString& answer, bool hasReference, const QString& modelName) {
    // Cleared ahead of the early return below, so an empty answer ends the busy state as well.
    v.templateBusy = false;
    QString draft = answer.trimmed();
    if (!hasReference) draft = limitTemplateLines(draft, lineLimit);
    // Runs after the shortening and for both kinds of draft. The scope comes from the values as
    // they are now, so inputs changed while the model was working are judged by their current
    // state.
    draft = restrictTemplateTokens(draft, templateTokenScope(v));
    // Shortening and the token rules can leave nothing (a bare code fence):
    // that must not wipe the template.
    if (draft.trimmed().isEmpty()) {
        v.status = emptyStatus;
        return;
    }
    v.prompt = draft;
    // The rich data still holds the previous text, so keeping it would leave two different
    // templates side by side.
    v.templateRTFData.reset();
    if (hasReference) {
        v.status = QStringLiteral("Concise reference-based draft ready using ") + isolatedText(modelName) +
                   QStringLiteral(". Review and edit it.");
        return;
    }
    // Counts the finished draft rather than the raw answer: of eight answered lines at most six
    // are counted.
    int filled = 0;
    for (const QString& line : draft.split(u'\n'))
        if (!line.trimmed().isEmpty()) ++filled;
    v.status = QStringLiteral("Concise draft ready · %1 maximum, based on your configured inputs and formulas. "
                              "Review and edit it.")
                   .arg(countText(filled, QStringLiteral("line")));
}

void generateTemplateWithAI(AIUtilityBuilderState& state, std::function<void()> done) {
    // Calling an empty std::function throws, hence the test. `done` is captured by value because
    // the reply comes after this function has returned.
    const auto finish = [done] {
        if (done) done();
    };
    // A copy, not a reference: the edit below changes the state's values, and the callbacks need
    // the ones from the start. It is taken before templateBusy is set.
    const BuilderEditorValues values = state.values();
    if (values.apiKey.isEmpty()) {
        state.setStatus(noModelStatus);
        // Here `done` runs before the function returns, unlike after a reply, so a caller must be
        // ready for both.
        return finish();
    }
    const CollectionAIModelProfile model = selectedModel(values);
    state.edit([&](BuilderEditorValues& v) {
        v.templateBusy = true;
        v.status = QStringLiteral("Drafting an editable ") + v.templateStyle + QStringLiteral(" template with ") +
                   model.name + QStringLiteral("…");
    });
    const QList<Clip> clips = state.clips();
    const QList<Clip> records = builderCollections::previewSourceRecords(values, clips);
    const QStringList imagePaths = selectedImageReferences(generationSnapshot(state.name(), values, clips, {}, {}));
    // Fixed for the whole run, so that adding or removing a reference meanwhile cannot have the
    // answer handled by other rules than the prompt asked for.
    const bool hasReference = !values.referenceTemplatePaths.isEmpty();
    const QString appName = state.name();
    // The pointer turns null when the state is destroyed; the plain reference must not be used in
    // the callbacks.
    QPointer<AIUtilityBuilderState> guard(&state);
    whenFinished(
        referenceTemplates::readReferenceMaterial(values.referenceTemplatePaths, imagePaths), &state,
        [=](const referenceTemplates::ReferenceMaterial& material) {
            const QString prompt = templateDraftPrompt(values, appName, records, material.text);
            // A draft with a reference gets 2200 tokens instead of 900, as its prompt sets no line
            // limit.
            SharedAIClient::generate(
                model, values.apiKey, prompt, material.images, hasReference ? referenceTokens : plainTokens,
                guard.data(), [=](Result<QString> reply) {
                    // With the state gone there is nothing to write to, and `done` is left out
                    // too, since it may rely on the same editor.
                    if (!guard) return;
                    guard->edit([&](BuilderEditorValues& v) {
                        if (reply) return applyTemplateDraft(v, reply.value(), hasReference, model.name);
                        // A failed reply touches only the flag and the status; the template stays
                        // as it was.
                        v.templateBusy = false;
                        v.status = failedPrefix + reply.error();
                    });
                    finish();
                });
        });
}

}  // namespace nubo::templateDrafting
