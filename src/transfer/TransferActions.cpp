#include "transfer/TransferActions.h"

#include "core/DB.h"
#include "transfer/BulkSheet.h"
#include "transfer/BulkSheetModel.h"
#include "transfer/CsvTransfer.h"
#include "transfer/ProfileBackup.h"
#include "transfer/RowImport.h"
#include "transfer/ShortcutCsv.h"
#include "ui/FileChooser.h"

#include <QDir>

namespace nubo {

TransferActions::TransferActions(Parts parts, QObject* parent) : QObject(parent), m_parts(std::move(parts)) {}

void TransferActions::setDialogParent(QWidget* parent) { m_dialogParent = parent; }

void TransferActions::exportCSV() {
    const QString path = m_parts.files.saveFile(QStringLiteral("Export CSV"),
                                                QDir::home().filePath(ShortcutCsv::suggestedFileName),
                                                QStringLiteral("CSV (*.csv)"));
    if (!path.isEmpty()) m_parts.csv.exportCSV(path);
}

void TransferActions::importCSV() {
    // One panel that accepts both kinds, rather than a filter the user must switch.
    const QString path = m_parts.files.openFile(QStringLiteral("Import CSV"), QDir::homePath(), csvFilter);
    if (!path.isEmpty()) m_parts.csv.importFile(path);
}

void TransferActions::exportProfileBackup() {
    const QString suggested = ProfileBackup::suggestedFileName(m_parts.username ? m_parts.username() : QString());
    const QString path =
        m_parts.files.saveFile(QStringLiteral("Export backup"), QDir::home().filePath(suggested), zipFilter);
    if (!path.isEmpty()) m_parts.backup.exportProfileBackup(path);
}

void TransferActions::importProfileBackup() {
    const QString path = m_parts.files.openFile(QStringLiteral("Import backup"), QDir::homePath(), zipFilter);
    if (!path.isEmpty()) m_parts.backup.importProfileBackup(path);
}

// "Paste many": the typed rows survive the sheet, so a closed sheet loses nothing.
void TransferActions::openBulkImport() {
    auto* model = new BulkSheetModel(
        m_bulkText, m_parts.db.collections(),
        [this](const QList<QStringList>& rows, bool download, const QStringList& collections,
               std::function<void()> done) {
            m_parts.rows.importRowsAndDownload(rows, download, collections, std::move(done));
        });
    connect(model, &BulkSheetModel::changed, this, [this, model] { m_bulkText = model->text(); });
    auto* sheet = new BulkSheet(*model, m_dialogParent);
    model->setParent(sheet);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

}  // namespace nubo
