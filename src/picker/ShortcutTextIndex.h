#pragma once

#include "core/Clip.h"

#include <QList>
#include <QString>
#include <QStringMatcher>
#include <QStringView>

namespace nubo {

// Every shortcut's code, name and text, case-folded into one buffer, so that a
// plain query costs one case-sensitive search over a stretch of shortcuts
// instead of three case-insensitive searches per shortcut. Immutable once
// built; built off the main thread from a snapshot of the shortcut list.
class ShortcutTextIndex {
public:
    // Ends every field: a query without it cannot match across two fields.
    static constexpr char16_t separator = u'\0';

    explicit ShortcutTextIndex(const QList<Clip>& clips);

    // Folds each UTF-16 unit on its own, the way a case-insensitive
    // QStringMatcher compares units.
    static QString folded(QStringView text);
    // Whether searching for this folded query here answers exactly as a
    // case-insensitive match of each field would. Surrogates are left out:
    // the matcher folds a pair as one code point.
    static bool canSearch(QStringView foldedQuery);

    qsizetype size() const { return m_starts.size() - 1; }
    // Position of the first shortcut in [from, to) whose code, name or text
    // holds the needle (a case-sensitive matcher of a folded query); -1 if none.
    qsizetype firstMatch(const QStringMatcher& needle, qsizetype from, qsizetype to) const;

private:
    QString m_text;
    QList<qsizetype> m_starts;   // where each shortcut begins, then the end of the buffer
};

}  // namespace nubo
