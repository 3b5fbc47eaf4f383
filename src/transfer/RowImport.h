#pragma once

#include "core/Clip.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace nubo {

class DB;
class MediaDownloader;

// Turns rows of text cells (code, expansion, name, collections, media
// addresses) into new shortcuts at the front of the profile's list, optionally
// downloading the addresses into the profile's "Attachments" folder. Runs on
// the main thread; it only waits while a download is in flight, one at a time.
// Each finished row is saved at once, so an interrupted import keeps them.
class RowImport : public QObject {
    Q_OBJECT
public:
    static constexpr int maxDownloadsPerRow = 10;
    static inline const QString fallbackCollection = QStringLiteral("Imported");

    // What one usable row asks for, before any download.
    struct ImportRow {
        QString code;                // trimmed, as written
        QString name;
        QString text;
        QStringList collections;     // never empty, primary first, no repeats ignoring case
        QStringList downloads;       // addresses to fetch, in order
    };

    RowImport(DB& db, std::function<void(const QString&)> setNotice, QObject* parent = nullptr);
    ~RowImport() override;

    MediaDownloader& downloader() const { return *m_downloader; }

    // Starts the import on a later turn of the event loop and returns at once.
    void importRows(const QList<QStringList>& rows, bool downloadMediaURLs);
    // Imports and reports the summary through the notice; `done` runs when the
    // last row is saved (also after the folder error).
    void importRowsAndDownload(const QList<QStringList>& rows, bool downloadMediaURLs, const QStringList& defaultGroups,
                               std::function<void()> done = {});

    // No value for rows that are skipped: fewer than two cells, empty code, a header.
    static std::optional<ImportRow> readRow(const QStringList& row, const QStringList& defaultGroups,
                                            bool downloadMediaURLs);
    static QString summary(int imported, int downloaded, int failed);

private:
    struct Task;
    void nextRow(const std::shared_ptr<Task>& task);
    void nextDownload(const std::shared_ptr<Task>& task);
    void finishRow(const std::shared_ptr<Task>& task);

    DB& m_db;
    std::function<void(const QString&)> m_setNotice;
    MediaDownloader* m_downloader = nullptr;
};

}  // namespace nubo
