/*
 * Adds two readings of a typed code to the shortcut expansion: one for builder commands and one
 * for codes that matched nothing else. Both ask the candidate cache whether the code names a
 * command and answer with a picker card, or with nothing to decline the code. Only the first can
 * start a run, by posting a notification and not by calling the runner.
 */
#include "app/BuilderCommandSteps.h"

#include "builder/commands/BuilderCandidateCache.h"
#include "core/Defaults.h"
#include "core/NotificationCenter.h"
#include "core/TriggerGrammar.h"
#include "trigger/ShortcutExpansion.h"

namespace nubo {

namespace {

// The result a command already saved under the typed code is sent with that
// code; running it again would replace it with a new, paid one.
bool namesSavedShortcut(const ShortcutExpansion& expansion, const QString& trigger) {
    // Brought to the normalized form without its style part, to compare with the stored keys.
    const QString key = normalizedTrigger(parseStyledTrigger(trigger).base);
    // Held in a local so that begin and end belong to the same list.
    const QList<Clip> candidates = expansion.candidateShortcuts();
    return std::any_of(candidates.begin(), candidates.end(),
                       [&](const Clip& clip) { return clip.key.compare(key, Qt::CaseInsensitive) == 0; });
}

}  // namespace

void addBuilderCommandSteps(ShortcutExpansion& expansion, BuilderCandidateCache& candidates, Defaults& defaults) {
    // The steps keep references to all three objects, which must therefore outlive the registered
    // steps.
    expansion.steps().add(ExpansionStage::BuilderCommand,
                          [&expansion, &candidates, &defaults](const TypedCode& typed) -> std::optional<ExpansionResult> {
                              if (!typed.inlineEnding) return std::nullopt;
                              const auto command = candidates.recognise(typed.code, defaults);
                              if (!command || namesSavedShortcut(expansion, typed.trigger)) return std::nullopt;
                              const bool complete = command->isComplete();
                              // Captures copies, since the recognised command is gone once this
                              // step returns.
                              return ExpansionResult::showInPicker(typed.code, [complete, code = typed.code] {
                                  if (complete) notifications::post(notifications::BuilderGenerateShortcut{code});
                              });
                          });
    // Looks up the whole trigger and not the code, and passes no action, so nothing is generated
    // from here.
    expansion.steps().add(ExpansionStage::Unmatched,
                          [&candidates, &defaults](const TypedCode& typed) -> std::optional<ExpansionResult> {
                              if (!candidates.recognise(typed.trigger, defaults)) return std::nullopt;
                              return ExpansionResult::showInPicker(typed.trigger);
                          });
}

}  // namespace nubo
