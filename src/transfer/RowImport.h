#pragma once

#include "core/Clip.h"
#include "net/HttpClient.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace nubo {

class DB;

// Turns rows of text cells (code, expansion, name, collections, media
// addresses) into new shortcuts at the front of the profile's list, optionally
// downloading the addresses into the profile's "Attachments" folder. Without
// downloads the rows are read and merged into the list on a worker; with them
// the rows run on the main thread, which only waits while a download is in
// flight, one at a time. The profile is written once per import, and also
// before each wait for a download, so an interrupted import keeps the rows
// finished so far.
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

    // The rules of the media downloads; tests lower the limits.
    DownloadPolicy& downloadPolicy() { return m_policy; }

    // Imports and reports the summary through the notice once the store has
    // written the rows; `done` runs after the report (also after the folder
    // error). Rows go only into the profile the import started in. `note` ends
    // the summary (what of the source could not be read).
    void importRowsAndDownload(const QList<QStringList>& rows, bool downloadMediaURLs, const QStringList& defaultGroups,
                               std::function<void()> done = {}, const QString& note = {});

    // No value for rows that are skipped: fewer than two cells, empty code, a header.
    static std::optional<ImportRow> readRow(const QStringList& row, const QStringList& defaultGroups,
                                            bool downloadMediaURLs);
    // `refusal`: the first refused code and why, for the summary.
    static QString summary(int imported, int downloaded, int failed, int refused = 0, const QString& refusal = {});

private:
    struct Task;
    void nextRow(const std::shared_ptr<Task>& task);
    void nextDownload(const std::shared_ptr<Task>& task);
    void finishRow(const std::shared_ptr<Task>& task);
    // Puts the finished rows before the store's shortcuts, merged on a worker,
    // then runs `then`.
    void store(const std::shared_ptr<Task>& task, std::function<void()> then);
    void readAllRows(const std::shared_ptr<Task>& task);
    // Reports the summary once the store has written the rows, or its refusal.
    void finish(const std::shared_ptr<Task>& task);
    // Ends an import whose profile is no longer the store's, or whose store
    // refuses changes: nothing more is stored, and the unstored rows' downloads go.
    void abandon(const std::shared_ptr<Task>& task);

    DB& m_db;
    std::function<void(const QString&)> m_setNotice;
    DownloadPolicy m_policy;
};

}  // namespace nubo
