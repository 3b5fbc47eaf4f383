#pragma once

#include "core/Clip.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace nubo {

// One researched entry under review: never stored, it lives in the builder
// screen until it is added or published.
struct AIGeneratedDraft {
    QUuid id;
    QString shortcut;   // prefix + code + suffix, without the leading "/"
    QString name;
    QString text;
    QStringList sources;

    bool operator==(const AIGeneratedDraft&) const = default;
};

// How the codes of one run are framed and chosen.
struct DraftCodeRules {
    QString prefix;
    QString suffix;
    bool deriveFromPhrase = true;
};

// What a reply turned into: drafts, or the status text that says why none came.
struct DraftParse {
    QList<AIGeneratedDraft> drafts;
    std::optional<QString> failure;
};

namespace collection_drafts {

inline constexpr int shortestCode = 3;
inline constexpr int longestCode = 6;
inline constexpr int longestPrefix = 12;
inline constexpr int longestSuffix = 10;

QString removeWrappingQuotes(const QString& text);
// A 3 to 6 character code from the entry's important words, avoiding `used`
// while that can be done.
QString phraseShortcut(const QString& name, const QString& phrase, int index, const QSet<QString>& used);
QString safePrefix(const QString& prefix);
// ".ai" from "AI", ".AI" or ".ai"; empty when nothing usable is left.
QString cleanSuffix(const QString& suffix);
// The code of the entry at `index` (between prefix and suffix).
QString entryCode(const DraftCodeRules& rules, const QString& name, const QString& text, const QString& proposed,
                  int index, const QSet<QString>& used);
// Only http and https addresses.
bool isWebSource(const QString& address);
// Reads at most `requestedCount` entries of a reply; every draft carries the
// reply's own citations besides its entry's sources.
DraftParse parseDrafts(const QString& replyText, const QStringList& replySources, int requestedCount,
                       const DraftCodeRules& rules);
// The shortcuts the drafts become (new ids on every call).
QList<Clip> reviewedClips(const QList<AIGeneratedDraft>& drafts, const QString& title, bool includeSources);
// Letters, numbers (any script) and "." only: what a typed code keeps.
QString filterDraftCode(const QString& typed);
// The listing price as typed: "," ignored, the whole text one finite decimal
// number. Absent when it does not read.
std::optional<double> priceValue(const QString& typed);

}  // namespace collection_drafts

}  // namespace nubo
