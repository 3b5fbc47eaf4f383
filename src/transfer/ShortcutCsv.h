#pragma once

#include "core/Clip.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace nubo {

// The shortcut CSV file: one line per shortcut with its code, expansion, name,
// primary collection and the file names of its media. The same column order is
// the row layout of the row import and of pasted rows.
class ShortcutCsv {
public:
    static inline const QString header = QStringLiteral("shortcut,expansion,name,collection,media URLs");
    static inline const QString suggestedFileName = QStringLiteral("Nubo-Shortcuts.csv");

    // RFC 4180 reading: quoted cells may hold commas, quotes ("" for one) and
    // line breaks; LF, CR and CR LF each end a row; blank lines are dropped.
    // Never fails: stray or unclosed quotes are read as they come.
    static QList<QStringList> parseCSV(const QString& text);

    // The rows of a file to import. A quote that is never closed would swallow
    // every later row into one cell, so the row it opens in is left out and the
    // line where it opened (1-based) is reported.
    struct Read {
        QList<QStringList> rows;
        int unclosedQuoteLine = 0;   // 0: every quote was closed
    };
    static Read readCSV(const QString& text);

    // The whole file: the header, then one line per clip, LF between lines and
    // none after the last; every cell quoted.
    static QString exportText(const QList<Clip>& clips);
    static QString quoteCell(const QString& cell);
};

}  // namespace nubo
