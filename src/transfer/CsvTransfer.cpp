#include "transfer/CsvTransfer.h"

#include "core/DB.h"
#include "transfer/RowImport.h"
#include "transfer/ShortcutCsv.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace nubo {

CsvTransfer::CsvTransfer(DB& db, RowImport& rows, std::function<void(const QString&)> setNotice, QObject* parent)
    : QObject(parent), m_db(db), m_rows(rows), m_setNotice(std::move(setNotice)) {}

void CsvTransfer::exportCSV(const QString& path) {
    const QByteArray data = ShortcutCsv::exportText(m_db.clips()).toUtf8();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        m_setNotice(QStringLiteral("Export failed: ") + file.errorString());
        return;
    }
    m_setNotice(QStringLiteral("Exported %1 shortcuts to %2").arg(m_db.clips().size()).arg(QFileInfo(path).fileName()));
}

std::optional<QString> CsvTransfer::decodeFile(const QByteArray& data) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(data);
    if (decoder.hasError()) return std::nullopt;
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

void CsvTransfer::importFile(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_setNotice(QStringLiteral("Could not import %1: %2").arg(name, file.errorString()));
        return;
    }
    const auto text = decodeFile(file.readAll());
    if (!text) {
        m_setNotice(QStringLiteral("Could not import %1: the file is not UTF-8 text.").arg(name));
        return;
    }
    const ShortcutCsv::Read read = ShortcutCsv::readCSV(*text);
    // The rows before the break are imported; the summary says where reading stopped.
    const QString note = read.unclosedQuoteLine == 0
                             ? QString()
                             : QStringLiteral(" \u00B7 line %1 opens a quote that is never closed, so nothing from "
                                              "there on was imported")
                                   .arg(read.unclosedQuoteLine);
    m_rows.importRows(read.rows, false, note);
    m_setNotice(QStringLiteral("Imported shortcuts from ") + name);
}

}  // namespace nubo
