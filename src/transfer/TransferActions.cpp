/*
 * Runs the user's import, export and bulk entry actions: each gets a path or opens a sheet, then
 * passes the result to the part that does the work. Those parts are held by reference and must
 * outlive this object. The sheets and the take-over question open without blocking and answer
 * through callbacks, while the restore question blocks until it is answered. Saving bulk media
 * drafts is the one action with logic of its own: it builds unique codes, changes the store, and
 * ties both the notice and the journal cleanup to one write mark.
 */
#include "transfer/TransferActions.h"

#include "core/CountText.h"
#include "core/DB.h"
#include "core/LeftoverJournal.h"
#include "core/SayOnceWritten.h"
#include "core/TextCharacters.h"
#include "core/TriggerGrammar.h"
#include "transfer/BulkMediaSheet.h"
#include "transfer/BulkMediaSheetModel.h"
#include "transfer/BulkSheet.h"
#include "transfer/BulkSheetModel.h"
#include "transfer/CsvTransfer.h"
#include "transfer/ProfileBackup.h"
#include "transfer/RowImport.h"
#include "transfer/ShortcutCsv.h"
#include "ui/FileChooser.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>

#include <algorithm>

namespace nubo {

namespace {

constexpr qsizetype maxCodeCharacters = BulkMediaSheetModel::maxShortcutCharacters;

// The room a collection's type suffix takes at the end of a numbered code.
qsizetype suffixRoom(const QString& collection) {
    // Matched ignoring case. The numbers are the lengths of the suffixes: 6 for ".media", 4 for
    // ".app" and ".web", 3 for ".ai".
    const QString lower = collection.toLower();
    if (lower == QLatin1String("media files")) return 6;
    if (lower == QLatin1String("applications") || lower == QLatin1String("websites & urls")) return 4;
    if (lower == QLatin1String("ai engines")) return 3;
    return 0;
}

// At most 20 characters; a ".media", ".app", ".ai" or ".web" suffix stays whole.
QString fittedCode(const QString& code) {
    for (const QLatin1StringView suffix : {QLatin1StringView(".media"), QLatin1StringView(".app"),
                                           QLatin1StringView(".ai"), QLatin1StringView(".web")}) {
        if (!code.endsWith(suffix)) continue;
        const QString stem = code.left(code.size() - suffix.size());
        // Only the stem is shortened. With a limit of 20, a 24-character code ending in ".media"
        // keeps the first 14 characters of its stem and the 6 of the suffix. At least one stem
        // character is asked for, whatever the suffix length.
        return leftCharacters(stem, std::max<qsizetype>(1, maxCodeCharacters - suffix.size())) + suffix;
    }
    return leftCharacters(code, maxCodeCharacters);
}

}  // namespace

// The confirm callback captures this object, so the backup must not ask its question once this
// object is gone.
TransferActions::TransferActions(Parts parts, QObject* parent) : QObject(parent), m_parts(std::move(parts)) {
    // A restore replaces the whole shortcut list: the user hears what the backup brings first.
    m_parts.backup.setConfirm([this](const QString& question) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Import backup"), question, QMessageBox::NoButton,
                        m_dialogParent);
        QPushButton* restore = box.addButton(tr("Restore"), QMessageBox::AcceptRole);
        // Cancel is the default button, so pressing Enter by habit does not replace the shortcuts.
        box.setDefaultButton(box.addButton(QMessageBox::Cancel));
        box.exec();
        // Only a click on Restore gives true; closing the box or pressing Escape counts as a
        // refusal.
        return box.clickedButton() == restore;
    });
}

void TransferActions::setDialogParent(QWidget* parent) { m_dialogParent = parent; }

void TransferActions::exportCSV() {
    const QString path = m_parts.files.saveFile(QStringLiteral("Export CSV"),
                                                QDir::home().filePath(ShortcutCsv::suggestedFileName),
                                                QStringLiteral("CSV (*.csv)"));
    if (!path.isEmpty()) m_parts.csv.exportCSV(path);
}

void TransferActions::askTakeOver() {
    // With no window nothing is asked, and the store is told neither yes nor no.
    if (!m_dialogParent) return;
    DB& db = m_parts.db;
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Import earlier shortcuts?"),
                                db.takeOverQuestion(), QMessageBox::NoButton, m_dialogParent);
    QPushButton* import = box->addButton(QStringLiteral("Import"), QMessageBox::AcceptRole);
    box->addButton(QStringLiteral("Not now"), QMessageBox::RejectRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The store is the connection's context, so the answer still reaches it if this object goes
    // first, and the connection ends if the store goes. Any way of closing the box other than
    // Import counts as declining.
    connect(box, &QMessageBox::finished, &db, [&db, box, import] {
        if (box->clickedButton() == import) db.acceptTakeOver();
        else db.declineTakeOver();
    });
    // open() returns at once, which is why the box lives on the heap and deletes itself on
    // closing.
    box->open();
}

void TransferActions::importCSV() {
    // One panel that accepts both kinds, rather than a filter the user must switch.
    const QString path = m_parts.files.openFile(QStringLiteral("Import CSV"), QDir::homePath(), csvFilter);
    if (!path.isEmpty()) m_parts.csv.importFile(path);
}

void TransferActions::exportProfileBackup() {
    // The username callback may be unset; the name is then suggested for an empty username.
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
    // Each change is copied back at once, so the text is already held here when the sheet and its
    // model are deleted.
    connect(model, &BulkSheetModel::changed, this, [this, model] { m_bulkText = model->text(); });
    auto* sheet = new BulkSheet(*model, m_dialogParent);
    // The sheet takes the model by reference, so the model has to exist first. As the sheet's
    // child it is then deleted together with it on closing.
    model->setParent(sheet);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}


void TransferActions::openBulkMedia() {
    // The pointer is a QPointer: it turns null when the closed sheet is deleted, and the next
    // request then builds a new one.
    if (m_bulkMedia) {
        m_bulkMedia->raise();
        m_bulkMedia->activateWindow();
        return;
    }
    if (m_parts.db.dir().isEmpty()) return;   // nobody is signed in
    auto* model = new BulkMediaSheetModel(
        QDir(m_parts.db.dir()).filePath(DB::attachmentsFolder), m_parts.db.collections(),
        [this](const QList<BulkMediaDraft>& drafts, const QString& group) { saveBulkMedia(drafts, group); });
    // Set before the sheet is built on the model, so the journal is in place before the user can
    // add files.
    model->setCopiesJournal(m_parts.db.unsavedCopiesJournal());
    auto* sheet = new BulkMediaSheet(*model, m_parts.files, m_dialogParent);
    model->setParent(sheet);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_bulkMedia = sheet;
    sheet->open();
}

// Works in a fixed order: settle the collection name, build all new clips with free codes, take
// the write mark, change the store, then attach the notice and the journal cleanup to that mark.
void TransferActions::saveBulkMedia(const QList<BulkMediaDraft>& drafts, const QString& group) {
    DB& db = m_parts.db;
    const auto setNotice = [this](const QString& text) {
        if (m_parts.setNotice) m_parts.setNotice(text);
    };
    // Leaves before anything is built, so a store that is not loaded is never written to; the
    // notice gives the reason.
    if (!db.isLoaded()) return setNotice(DB::saveFailedMessage(DB::notLoadedReason()));
    QString target = group.isEmpty() ? RowImport::fallbackCollection : group;
    // The stored spelling of the collection wins, so "imported" never gains an "Imported" twin.
    bool known = false;
    for (const QString& name : db.collections()) {
        if (name.compare(target, Qt::CaseInsensitive) != 0) continue;
        target = name;
        known = true;
        break;
    }

    // Codes are compared in lower case. Each new code joins the set as well, so two drafts with
    // the same shortcut in one request also get different codes.
    QSet<QString> taken;
    for (const Clip& clip : db.clips()) taken.insert(clip.key.toLower());
    QList<Clip> created;
    for (const BulkMediaDraft& draft : drafts) {
        const QString base = normalizedTrigger(leftCharacters(draft.shortcut.trimmed(), maxCodeCharacters));
        QString code = fittedCode(collectionTrigger(base, target));
        // Numbering starts at 2, since the unnumbered code counts as the first. The base is cut
        // anew each round because the number grows: from 10 on it takes three characters instead
        // of two.
        for (int n = 2; taken.contains(code.toLower()); ++n) {
            const QString number = QLatin1Char('-') + QString::number(n);
            // Room for the number and the suffix is set aside beforehand, or fittedCode() could
            // cut the number off and the loop would meet the same code again. For "-2" in "Media
            // Files" that leaves 20 - 2 - 6 = 12 characters of the base.
            const qsizetype room = std::max<qsizetype>(1, maxCodeCharacters - number.size() - suffixRoom(target));
            code = fittedCode(collectionTrigger(leftCharacters(base, room) + number, target));
        }
        taken.insert(code.toLower());

        Clip clip;
        clip.key = code;
        clip.name = draft.name.trimmed();
        if (clip.name.isEmpty()) clip.name = code;
        clip.group = target;
        clip.files = {draft.mediaPath};
        clip.directMediaPaste = true;
        created.prepend(std::move(clip));   // each goes to the front: the last draft ends up first
    }
    // Taken before both store changes, so the notice and the cleanup below wait from the same
    // point and cover the clips as well as a new collection.
    const FileQueue::Mark before = db.writeMark();
    if (!created.isEmpty()) db.setClips(created + db.clips());
    if (!known) db.setCollections(db.collections() + QStringList{target});
    // Created only once the store has the shortcuts on disk.
    const QString success = QStringLiteral("Created %1 in %2. Type each shortcut to paste its file.")
                                 .arg(countText(drafts.size(), QStringLiteral("media shortcut")), target);
    sayOnceWritten(db, before, this, success, setNotice);
    // Once the shortcuts are on disk their files are no longer an unsaved sheet's.
    QStringList files;
    for (const BulkMediaDraft& draft : drafts) files << draft.mediaPath;
    // The journal and the file list are captured by value, because this runs after the method has
    // returned. On a failed write the entries stay in the journal.
    db.whenWritten(before, this, [journal = LeftoverJournal(db.unsavedCopiesJournal()), files](const QString& failure) {
        if (failure.isEmpty()) journal.forgetLater(files);
    });
}

}  // namespace nubo
