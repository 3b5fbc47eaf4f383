#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace nubo {

// State and rules of the "Add shortcuts in bulk" sheet: the pasted rows, the
// collections ticked for every row and the download toggle. The text belongs
// to the main window (it survives the sheet); everything else starts afresh
// with each showing.
class BulkSheetModel : public QObject {
    Q_OBJECT
public:
    // Runs the import and calls `done` when it has returned.
    using DoImport = std::function<void(const QList<QStringList>& rows, bool downloadMediaURLs,
                                        const QStringList& collections, std::function<void()> done)>;

    BulkSheetModel(QString text, QStringList collections, DoImport doImport, QObject* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    const QStringList& collections() const { return m_collections; }

    bool downloadMediaURLs() const { return m_downloadMediaURLs; }
    void setDownloadMediaURLs(bool on);
    bool importing() const { return m_importing; }

    bool isSelected(const QString& collection) const { return m_selectedCollections.contains(collection); }
    void toggleCollection(const QString& collection);
    void clearSelection();
    // The ticked names in the order of `collections`, not in the order of ticking.
    QStringList chosenCollections() const;

    QString collectionLabel() const;
    QString downloadCaption() const;
    QString mainButtonTitle() const;
    bool canImport() const;

    // Starts the import of the text's rows; `finished` follows when it returned.
    void startImport();

    // Lines with a tab are split at every tab as they are; others by splitRow.
    static QList<QStringList> rowsFromText(const QString& text);
    // The comma splitter: "" inside quotes is one quote, quotes are not kept.
    static QStringList splitRow(const QString& line);

signals:
    void changed();
    void finished();

private:
    QString m_text;
    QStringList m_collections;
    DoImport m_doImport;
    bool m_downloadMediaURLs = false;
    bool m_importing = false;
    QSet<QString> m_selectedCollections;
};

}  // namespace nubo
