#include "transfer/ShortcutCsv.h"

#include <QFileInfo>

namespace nubo {

QList<QStringList> ShortcutCsv::parseCSV(const QString& text) {
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool inQuotes = false;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c != u'"') {
                cell += c;
            } else if (i + 1 < size && text[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else {
                inQuotes = false;
            }
            continue;
        }
        if (c == u'"') {
            inQuotes = true;
        } else if (c == u',') {
            row.append(cell);
            cell.clear();
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n') ++i;
            row.append(cell);
            cell.clear();
            const bool blankLine = row.size() == 1 && row.front().isEmpty();
            if (!blankLine) rows.append(row);
            row.clear();
        } else {
            cell += c;
        }
    }
    if (!cell.isEmpty() || !row.isEmpty()) {
        row.append(cell);
        rows.append(row);
    }
    return rows;
}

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
