#pragma once

namespace nubo {

class BuilderCandidateCache;
class Defaults;
class ShortcutExpansion;

// The builder commands among the readings of a typed code: a command typed in
// full starts its run and shows its card in the picker, an incomplete one waits
// there for its values, and a code that matched nothing else but names a
// builder app shows its card.
void addBuilderCommandSteps(ShortcutExpansion& expansion, BuilderCandidateCache& candidates, Defaults& defaults);

}  // namespace nubo
