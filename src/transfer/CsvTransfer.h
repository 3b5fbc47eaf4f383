#pragma once

#include "transfer/ShortcutCsv.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace nubo {

class DB;
class RowImport;

// The "Export CSV…" and "Import CSV…" actions of the shortcut list. The main
// window asks for the file (save or open dialog) and passes its path here.
class CsvTransfer : public QObject {
    Q_OBJECT
public:
    CsvTransfer(DB& db, RowImport& rows, std::function<void(const QString&)> setNotice, QObject* parent = nullptr);

    // Writes every shortcut of the profile to `path` atomically in the
    // background and reports it once written.
    void exportCSV(const QString& path);
    // Reads `path` in the background and hands its rows to the row import
    // (downloads off, no default collections), which reports its summary once
    // the store has written the rows.
    // A file that cannot be read as UTF-8 text imports nothing and says why; a
    // quote that is never closed ends the import at its row, and the summary
    // names its line.
    void importFile(const QString& path);

    // The text of a CSV file: strict UTF-8, a leading byte-order mark dropped
    // (other tools write one and it would hide the header's first cell).
    static std::optional<QString> decodeFile(const QByteArray& data);

    // The largest file imported: three times the 100,000 shortcuts a library
    // is measured with. A larger one is refused before a byte is read.
    static constexpr qint64 largestFile = qint64(128) << 20;

    // The rows of the CSV file `path`, or why there are none ("Could not
    // import big.csv: it is larger than 128 MB."). Call it off the window's thread.
    struct FileRead {
        QString failure;
        ShortcutCsv::Read read;
    };
    static FileRead readFile(const QString& path);

private:
    DB& m_db;
    RowImport& m_rows;
    std::function<void(const QString&)> m_setNotice;
};

}  // namespace nubo
