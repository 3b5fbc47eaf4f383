#include "transfer/CsvTransfer.h"

#include "core/AtomicFile.h"
#include "core/CountText.h"
#include "core/DB.h"
#include "core/ReasonText.h"
#include "core/RegularFile.h"
#include "core/RunningWrite.h"
#include "core/WhenFinished.h"
#include "core/WorkerPool.h"
#include "transfer/RowImport.h"
#include "transfer/ShortcutCsv.h"
#include "ui/IsolatedText.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace nubo {

CsvTransfer::CsvTransfer(DB& db, RowImport& rows, std::function<void(const QString&)> setNotice, QObject* parent)
    : QObject(parent), m_db(db), m_rows(rows), m_setNotice(std::move(setNotice)) {}

// Encoding and writing every shortcut of a large library takes a while: it
// runs on the worker pool with a copy of the list, and the notice follows.
// A quit lets it end, or names the file as not saved.
void CsvTransfer::exportCSV(const QString& path) {
    whenFinished(QtConcurrent::run(workerPool(), [clips = m_db.clips(), write = std::make_shared<RunningWrite>(path)] {
                     QString failure = QStringLiteral("Nubo quit before the file was whole.");
                     const bool written = write->run([&] {
                         const QByteArray data = ShortcutCsv::exportText(clips).toUtf8();
                         // Beside the chosen file in pieces, so a quit can stop it and a kill leaves nothing for good.
                         return AtomicFile::writeChosen(write->path(), data, &failure, write.get());
                     });
                     if (!written) return QStringLiteral("Export failed: ") + AtomicFile::chosenNotWritten(write->path(), failure);
                     return QStringLiteral("Exported %1 to %2").arg(countText(clips.size(), QStringLiteral("shortcut")),
                                                                   isolatedText(QFileInfo(write->path()).fileName()));
                 }),
                 this, [this](const QString& notice) { m_setNotice(notice); });
}

std::optional<QString> CsvTransfer::decodeFile(const QByteArray& data) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(data);
    if (decoder.hasError()) return std::nullopt;
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

CsvTransfer::FileRead CsvTransfer::readFile(const QString& path) {
    const QString name = isolatedText(QFileInfo(path).fileName());
    FileRead csv;
    // A pipe picked as the file would hold the worker, and the quit, for good;
    // a file of gigabytes picked by mistake would fill the memory.
    QString reason;
    const std::unique_ptr<RegularFile> file = RegularFile::open(path, largestFile, &reason);
    if (!file) {
        csv.failure = QStringLiteral("Could not import %1: %2").arg(name, reasonSentence(reason));
        return csv;
    }
    const QByteArray bytes = file->readAll();
    if (file->error() != QFileDevice::NoError) {
        csv.failure = QStringLiteral("Could not import %1: %2").arg(name, reasonSentence(file->errorString()));
        return csv;
    }
    const auto text = decodeFile(bytes);
    if (!text) {
        csv.failure = QStringLiteral("Could not import %1: the file is not UTF-8 text.").arg(name);
        return csv;
    }
    csv.read = ShortcutCsv::readCSV(*text);
    return csv;
}

// Reading and parsing a large file runs on the worker pool; the rows go to the
// row import back on this thread, which reports the outcome.
void CsvTransfer::importFile(const QString& path) {
    m_setNotice(QStringLiteral("Reading %1\u2026").arg(isolatedText(QFileInfo(path).fileName())));
    whenFinished(QtConcurrent::run(workerPool(), [path] { return readFile(path); }),
                 this, [this](const FileRead& csv) {
                     if (!csv.failure.isEmpty()) {
                         m_setNotice(csv.failure);
                         return;
                     }
                     // The rows before the break are imported; the summary says where reading stopped.
                     const QString note =
                         csv.read.unclosedQuoteLine == 0
                             ? QString()
                             : QStringLiteral(" \u00B7 line %1 opens a quote that is never closed, so nothing from "
                                              "there on was imported")
                                   .arg(csv.read.unclosedQuoteLine);
                     // The row import says "Imported" once the store has written the rows, or why it could not.
                     m_rows.importRowsAndDownload(csv.read.rows, false, {}, {}, note);
                 });
}

}  // namespace nubo
