/*
 * Writes the phrases as one JSGF grammar, after reducing each to plain lowercase words and
 * dropping those that cannot be used.
 */
#include "speech/VoiceGrammar.h"

#include <QRegularExpression>
#include <QSet>

namespace nubo {

QStringList spokenWords(const QString& phrase) {
    static const QRegularExpression separators(QStringLiteral("[^a-z0-9']+"));
    return phrase.toLower().split(separators, Qt::SkipEmptyParts);
}

QString voiceGrammar(const QStringList& phrases, const std::function<bool(const QString&)>& known) {
    QSet<QString> seen;
    QStringList alternatives;
    for (const QString& phrase : phrases) {
        // The limit counts accepted phrases, so skipped ones and duplicates do not use it up.
        if (alternatives.size() == voiceGrammarLimit) break;
        const QStringList words = spokenWords(phrase);
        if (words.isEmpty()) continue;
        // Duplicates are judged on this joined form: “My-Shortcuts” and “my shortcuts” give one
        // alternative.
        const QString joined = words.join(QLatin1Char(' '));
        // An apostrophe would need quoting in the grammar; such phrases are rare enough to leave out.
        if (joined.contains(QLatin1Char('\'')) || seen.contains(joined)) continue;
        if (!std::all_of(words.cbegin(), words.cend(), known)) continue;
        seen.insert(joined);
        alternatives << joined;
    }
    // A target without alternatives would not be a valid rule. The recogniser takes the empty
    // string as a sign to use dictation instead.
    if (alternatives.isEmpty()) return {};
    return QStringLiteral("#JSGF V1.0;\ngrammar voice;\n"
                          "public <destination> = [<lead>] <target>;\n"
                          "<lead> = open | search | search for | show | go to;\n"
                          "<target> = ") +
           alternatives.join(QStringLiteral(" | ")) + QStringLiteral(";\n");
}

}  // namespace nubo
