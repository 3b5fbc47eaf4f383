#pragma once

#include "transfer/BulkMediaDraft.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace nubo {

class BulkMediaSheet;
class CsvTransfer;
class DB;
class FileChooser;
class ProfileBackup;
class RowImport;

// The shortcut library's file actions as the user starts them: asks for the
// file, then hands it to the CSV transfer or the profile backup; the
// "Paste many" sheet, whose typed rows outlive the sheet; and the bulk media
// sheet with the saving of its drafts.
class TransferActions : public QObject {
    Q_OBJECT
public:
    static inline const QString csvFilter = QStringLiteral("CSV or text (*.csv *.txt)");
    static inline const QString zipFilter = QStringLiteral("Zip archive (*.zip)");

    struct Parts {
        DB& db;
        CsvTransfer& csv;
        ProfileBackup& backup;
        RowImport& rows;
        FileChooser& files;
        // The signed-in username, for the backup's suggested file name.
        std::function<QString()> username;
        // The window's notice line.
        std::function<void(const QString&)> setNotice = {};
    };

    explicit TransferActions(Parts parts, QObject* parent = nullptr);

    // Sheets open over this window.
    void setDialogParent(QWidget* parent);

    // Shortcuts from before profiles (or an old e-mail profile) go to an account
    // only when its owner says so: asks over the window, while there is one.
    void askTakeOver();

    void exportCSV();
    void importCSV();
    void exportProfileBackup();
    void importProfileBackup();
    void openBulkImport();
    // One sheet at a time: a second request shows the open one.
    void openBulkMedia();
    // Each draft becomes a media shortcut at the front of the list, in `group`
    // ("Imported" when empty), with a code made unique ignoring case; the
    // notice follows the store's answer.
    void saveBulkMedia(const QList<BulkMediaDraft>& drafts, const QString& group);

    QString bulkText() const { return m_bulkText; }
    void clearBulkText() { m_bulkText.clear(); }

private:
    Parts m_parts;
    QPointer<QWidget> m_dialogParent;
    QString m_bulkText;
    QPointer<BulkMediaSheet> m_bulkMedia;
};

}  // namespace nubo
