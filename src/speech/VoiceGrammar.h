#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace nubo {

// The words of a phrase as the recogniser's dictionary spells them: lowercase,
// split at everything but letters, digits and apostrophes.
QStringList spokenWords(const QString& phrase);

// The decoder compiles a grammar in time that grows faster than its size
// (2,000 phrases: about 70 ms, 100,000: minutes), so only the first phrases
// are taken: callers list sections and collections before shortcut names.
constexpr int voiceGrammarLimit = 2500;

// A JSGF grammar that accepts one of the first voiceGrammarLimit phrases, optionally after "open",
// "search", "search for", "show" or "go to". A phrase with a word that `known`
// rejects is left out, because the decoder cannot hear a word it cannot
// pronounce. Empty when no phrase is left.
QString voiceGrammar(const QStringList& phrases, const std::function<bool(const QString&)>& known);

}  // namespace nubo
