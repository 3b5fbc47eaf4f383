/*
 * Holds the text and options of a bulk import and turns the text into rows of cells. startImport()
 * locks the options, passes the parsed rows to the supplied callback and waits for it to call
 * done, which unlocks the model and emits finished(). rowsFromText() cuts the text into lines and
 * leaves those without tabs to splitRow().
 */
#include "transfer/BulkSheetModel.h"
#include "ui/IsolatedText.h"

#include <QPointer>
#include <QRegularExpression>

namespace nubo {

BulkSheetModel::BulkSheetModel(QString text, QStringList collections, DoImport doImport, QObject* parent)
    : QObject(parent), m_text(std::move(text)), m_collections(std::move(collections)), m_doImport(std::move(doImport)) {}

void BulkSheetModel::setText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    emit changed();
}

void BulkSheetModel::setDownloadMediaURLs(bool on) {
    if (m_importing || on == m_downloadMediaURLs) return;
    m_downloadMediaURLs = on;
    emit changed();
}

void BulkSheetModel::toggleCollection(const QString& collection) {
    if (m_importing) return;
    // remove() reports whether the name was there, so one call both tests and unticks.
    if (!m_selectedCollections.remove(collection)) m_selectedCollections.insert(collection);
    emit changed();
}

void BulkSheetModel::clearSelection() {
    if (m_importing) return;
    m_selectedCollections.clear();
    emit changed();
}

QStringList BulkSheetModel::chosenCollections() const {
    QStringList chosen;
    // Walks the offered list instead of the set, which gives display order.
    for (const QString& name : m_collections)
        if (m_selectedCollections.contains(name)) chosen.append(name);
    return chosen;
}

QString BulkSheetModel::collectionLabel() const {
    QStringList chosen = chosenCollections();
    for (QString& name : chosen) name = isolatedText(name);   // one name's direction never turns the next
    return chosen.isEmpty() ? QStringLiteral("Choose one or more collections") : chosen.join(QStringLiteral(", "));
}

QString BulkSheetModel::downloadCaption() const {
    return m_downloadMediaURLs
               ? QStringLiteral("Nubo downloads URLs in the phrase column or column 5, attaches each file to that row\u2019s "
                                "shortcut, and pastes the media instead of URL text. Separate multiple links with "
                                "semicolons. The import waits until downloads finish.")
               : QStringLiteral("With this off, column 5 URLs are kept as text in the expansion.");
}

QString BulkSheetModel::mainButtonTitle() const {
    if (m_importing) return QStringLiteral("Working\u2026");
    return m_downloadMediaURLs ? QStringLiteral("Download & import") : QStringLiteral("Import shortcuts");
}

bool BulkSheetModel::canImport() const { return !m_importing && !m_text.trimmed().isEmpty(); }

void BulkSheetModel::startImport() {
    if (!canImport()) return;
    m_importing = true;
    emit changed();
    // done may be called after the model is gone; the guarded pointer is null by then.
    QPointer<BulkSheetModel> self(this);
    auto done = [self] {
        if (!self) return;
        self->m_importing = false;
        emit self->changed();
        emit self->finished();
    };
    // Without a callback the import ends at once, so the sheet does not stay locked.
    if (m_doImport)
        m_doImport(rowsFromText(m_text), m_downloadMediaURLs, chosenCollections(), done);
    else
        done();
}

QList<QStringList> BulkSheetModel::rowsFromText(const QString& text) {
    // Lines are cut before quotes are read, so a quoted cell cannot span two lines.
    static const QRegularExpression lineBreaks(QStringLiteral("[\\n\\x{0B}\\f\\r\\x{85}\\x{2028}\\x{2029}]"));
    QList<QStringList> rows;
    for (const QString& line : text.split(lineBreaks)) {
        if (line.trimmed().isEmpty()) continue;
        // A single tab makes the whole line tab-separated; its commas and quotes then stay as
        // text.
        rows.append(line.contains(u'\t') ? line.split(u'\t') : splitRow(line));
    }
    return rows;
}

// The line a,"b, ""c""",d gives three cells: a, then b, "c" with its comma, then d.
QStringList BulkSheetModel::splitRow(const QString& line) {
    QStringList cells;
    QString cell;
    bool inQuotes = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'"' && inQuotes && i + 1 < line.size() && line[i + 1] == u'"') {
            cell += u'"';
            ++i;
        } else if (c == u'"') {
            // The quote itself is dropped. If it is not closed, the rest of the line stays in one
            // cell.
            inQuotes = !inQuotes;
        } else if (c == u',' && !inQuotes) {
            cells.append(cell);
            cell.clear();
        } else {
            cell += c;
        }
    }
    // Added even when empty, so "a," gives two cells.
    cells.append(cell);
    return cells;
}

}  // namespace nubo
