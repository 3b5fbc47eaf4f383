/*
 * Reads and writes shortcut CSV text in memory, without opening a file. Both readers run the same
 * one-pass character scanner and differ only in what happens to a row whose quote never closes.
 * The writer quotes each cell and doubles the quotes inside it, which the scanner undoes, so a
 * cell's text comes back unchanged.
 */
#include "transfer/ShortcutCsv.h"

#include <QFileInfo>

namespace nubo {

namespace {

// `keepUnclosed`: a cell whose quote never closes runs to the end of the text
// and its row is kept; otherwise that row is left out.
ShortcutCsv::Read parseText(const QString& text, bool keepUnclosed) {
    ShortcutCsv::Read read;
    QList<QStringList>& rows = read.rows;
    QStringList row;
    QString cell;
    bool inQuotes = false;
    int line = 1;
    int quoteLine = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        // CR LF is one line break; so is a lone CR or LF.
        if (c == u'\n' || (c == u'\r' && !(i + 1 < size && text[i + 1] == u'\n'))) ++line;
        if (inQuotes) {
            if (c != u'"') {
                cell += c;
            } else if (i + 1 < size && text[i + 1] == u'"') {
                // The second quote of the pair is skipped so that it cannot close the cell: "a""b"
                // gives a"b.
                cell += u'"';
                ++i;
            } else {
                inQuotes = false;
            }
            continue;
        }
        if (c == u'"') {
            // A quote opens quoting anywhere in a cell, not just at its start: ab"c,d" reads as
            // the single cell abc,d.
            inQuotes = true;
            quoteLine = line;
        } else if (c == u',') {
            row.append(cell);
            cell.clear();
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n') {
                ++i;
                // The count at the top of the loop passes over the CR of a CR LF, and the LF is
                // skipped here, so the break is counted here. Inside quotes the loop visits the LF
                // itself.
                ++line;
            }
            row.append(cell);
            cell.clear();
            // A lone "" counts as blank too, while a line holding just a comma has two empty cells
            // and is kept.
            const bool blankLine = row.size() == 1 && row.front().isEmpty();
            if (!blankLine) rows.append(row);
            row.clear();
        } else {
            cell += c;
        }
    }
    if (inQuotes) {
        read.unclosedQuoteLine = quoteLine;
        // The rows finished before the open quote are still returned.
        if (!keepUnclosed) return read;
    }
    // Adds a last row that has no line break after it. Text ending in "a," leaves an empty cell
    // but a filled row, so the empty second cell is still added.
    if (!cell.isEmpty() || !row.isEmpty()) {
        row.append(cell);
        rows.append(row);
    }
    return read;
}

}  // namespace

ShortcutCsv::Read ShortcutCsv::readCSV(const QString& text) { return parseText(text, false); }

QList<QStringList> ShortcutCsv::parseCSV(const QString& text) { return parseText(text, true).rows; }

QString ShortcutCsv::quoteCell(const QString& cell) {
    QString quoted = cell;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString ShortcutCsv::exportText(const QList<Clip>& clips) {
    QStringList lines{header};
    lines.reserve(clips.size() + 1);
    for (const Clip& clip : clips) {
        QStringList names;
        for (const QString& path : clip.files) names.append(QFileInfo(path).fileName());
        const QStringList cells{clip.key, clip.text, clip.name, clip.group, names.join(QStringLiteral("; "))};
        QStringList quoted;
        for (const QString& cell : cells) quoted.append(quoteCell(cell));
        lines.append(quoted.join(u','));
    }
    return lines.join(u'\n');
}

}  // namespace nubo
