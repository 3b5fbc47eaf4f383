#include "shortcuts/editor/ShortcutEditorHost.h"

#include "core/AtomicFile.h"
#include "core/AttachmentCopy.h"
#include "core/DB.h"
#include "core/LeftoverJournal.h"
#include "core/SayOnceWritten.h"
#include "core/SessionWork.h"
#include "core/WhenFinished.h"
#include "core/WorkerPool.h"
#include "media/PictureReader.h"
#include "media/PngFile.h"
#include "shortcuts/editor/EditSheet.h"
#include "shortcuts/editor/EditSheetModel.h"
#include "shortcuts/editor/PictureCutShort.h"
#include "trigger/TriggerContext.h"
#include "ui/RemovalConfirmation.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <QtConcurrent>

#include <atomic>
#include <memory>
#include <mutex>

namespace nubo {

namespace {

bool containsIgnoringCase(const QStringList& names, const QString& name) {
    return names.contains(name, Qt::CaseInsensitive);
}

QString shownCode(const QString& key) {
    return key.startsWith(QLatin1Char('/')) ? QLatin1Char('\\') + key.mid(1) : key;
}

// The first two words of the name, lower-cased and run together.
QString suggestedStem(const QString& name) {
    QStringList pieces;
    QString piece;
    for (const QChar ch : name.toLower()) {
        if (ch.isLetterOrNumber()) {
            piece += ch;
        } else if (!piece.isEmpty()) {
            pieces << piece;
            piece.clear();
        }
    }
    if (!piece.isEmpty()) pieces << piece;
    const QString stem = pieces.mid(0, 2).join(QString());
    return stem.isEmpty() ? QStringLiteral("clip") : stem;
}

const QString copyingNotice = QStringLiteral("Copying pasted files: ");
const QString savingImageNotice = QStringLiteral("Saving the pasted image…");
const QString stillSavingImageNotice = QStringLiteral("Still saving the pasted image; try again when it is attached.");

// The clipboard's image bytes in every image type offered, by type, PNG
// first. Taken on the window's thread: the clipboard's data is not for a worker.
QList<std::pair<QString, QByteArray>> clipboardImageBytes(const QMimeData& data) {
    QStringList formats = data.formats().filter(QRegularExpression(QStringLiteral("^image/")));
    std::stable_partition(formats.begin(), formats.end(), [](const QString& f) { return f == u"image/png"; });
    QList<std::pair<QString, QByteArray>> offered;
    for (const QString& format : std::as_const(formats)) offered.append({format, data.data(format)});
    return offered;
}

// Why the bytes offered as `format` were not kept. No bytes, or the start of
// such a picture that ends early, is a transfer that gave up midway (X11's
// clipboard hands over what came, or nothing, past its wait), which the same
// copy may well pass next time. Whole bytes the reader cannot read are a
// damaged picture, which no second try mends; so are those of a kind whose
// end cannot be told, unless they are no such picture at all. A picture
// refused for its size, or of a kind the reader does not know, keeps the
// reader's word.
QString clipboardImageFailure(const QString& format, const QByteArray& bytes, const Picture& picture) {
    if (picture.refused) return picture.failure;
    if (bytes.isEmpty()) return ShortcutEditorHost::imageNotWholeReason;
    static const QList<QByteArray> known = pictureMimeTypes();
    if (!known.contains(format.toLatin1())) return picture.failure;
    if (pictureCutShort(format.toLatin1(), bytes).value_or(true)) return ShortcutEditorHost::imageNotWholeReason;
    return ShortcutEditorHost::imageDamagedReason(picture.failure);
}

struct ImageRun {
    std::atomic_bool stopped = false;
    std::mutex lock;
    bool abandoned = false;   // the handle went: nothing will take the PNG
    QString landed;           // the PNG written and not yet taken by the handle
};

struct SavedImage {
    QString path;      // the PNG written; empty when none was
    QString failure;   // why the pasted picture was not saved
};

// Another program's bytes, so they go through the picture reader, at the
// picture's own size (it is saved as a file) and within what a picture may
// use. A large screenshot takes a while to decode and encode: this runs on
// the worker pool. The PNG is noted in `journal` before it is written.
SavedImage saveImage(const std::shared_ptr<ImageRun>& run, const QList<std::pair<QString, QByteArray>>& offered,
                     const QString& folder, const QString& destination, const QString& journal) {
    PictureAsk ask;
    ask.stopped = [run] { return run->stopped.load(); };
    QImage image;
    QString refusal;
    for (const auto& [format, bytes] : offered) {
        Picture picture = readPicture(bytes, ask);
        if (picture.stopped) return {};
        if (picture.ok()) {
            image = std::move(picture.image);
            break;
        }
        if (refusal.isEmpty()) refusal = clipboardImageFailure(format, bytes, picture);
    }
    if (image.isNull()) return {{}, refusal};
    LeftoverJournal(journal).note({destination});
    QString failure;
    const bool written = AtomicFile::makeFolder(folder, &failure) && writePng(destination, image, &failure);
    const std::lock_guard guard(run->lock);
    if (!written) {
        LeftoverJournal(journal).forget({destination});   // nothing was made
        return {{}, failure};
    }
    if (run->abandoned) {
        AttachmentCopy::discard({destination}, journal);
        return {};
    }
    run->landed = destination;
    return {destination, {}};
}

// The handle of a pasted picture being saved. Deleting it stops the read, and
// a PNG written that its caller never took goes with its journal note.
class ImageSave : public QObject {
public:
    ImageSave(std::shared_ptr<ImageRun> run, QString journal, QObject* parent)
        : QObject(parent), m_run(std::move(run)), m_journal(std::move(journal)) {}
    ~ImageSave() override {
        m_run->stopped = true;
        QString orphan;
        {
            const std::lock_guard guard(m_run->lock);
            m_run->abandoned = true;
            orphan = std::exchange(m_run->landed, {});
        }
        if (!orphan.isEmpty()) AttachmentCopy::discard({orphan}, m_journal);
    }
    // The PNG is the caller's from now on.
    void take() {
        const std::lock_guard guard(m_run->lock);
        m_run->landed.clear();
    }

private:
    std::shared_ptr<ImageRun> m_run;
    QString m_journal;
};

}  // namespace

ShortcutEditorHost::ShortcutEditorHost(TriggerContext& window, QObject* parent) : QObject(parent), m_window(window) {}

ShortcutEditorHost::~ShortcutEditorHost() {
    if (m_sheet) delete m_sheet.data();
    delete m_clipboardCopy.data();
    delete m_clipboardImage.data();
}

void ShortcutEditorHost::setDialogParent(QWidget* parent) { m_dialogParent = parent; }

void ShortcutEditorHost::reset() {
    if (m_sheet) m_sheet->close();
    delete m_clipboardCopy.data();
    delete m_clipboardImage.data();
    m_chosen.reset();
    discardCopies(std::exchange(m_chosenCopies, {}));
    m_pendingDelete.reset();
    m_editorDefaultGroup.clear();
    if (m_editor) {
        m_editor = false;
        emit editorChanged(false);
    }
    emit pendingDeleteChanged();
}

void ShortcutEditorHost::setEditor(bool shown) {
    if (shown == m_editor) return;
    m_editor = shown;
    emit editorChanged(shown);
    if (shown) presentEditor();
}

EditSheetModel* ShortcutEditorHost::makeSheetModel(QObject* parent) const {
    DB* db = m_window.db;
    auto* model = new EditSheetModel(m_chosen, db ? db->collections() : QStringList(), m_window.attachmentFolder(),
                                     m_editorDefaultGroup, parent);
    if (db) {
        model->setStoredClips(db->clips());
        model->setCopiesJournal(db->unsavedCopiesJournal());
    }
    model->setSessionWork(m_work);
    return model;
}

void ShortcutEditorHost::newShortcut(const QString& group) {
    m_chosen.reset();
    const bool known = !group.isEmpty() && m_window.db && containsIgnoringCase(m_window.db->collections(), group);
    m_editorDefaultGroup = known ? group : QString();
    setEditor(true);
}

void ShortcutEditorHost::editShortcut(const Clip& clip) {
    m_chosen = clip;
    setEditor(true);
}

void ShortcutEditorHost::editShortcutInGroup(const Clip& clip) {
    m_editorDefaultGroup = clip.group;
    editShortcut(clip);
}

void ShortcutEditorHost::save(const Clip& clip) {
    DB* db = m_window.db;
    if (!db || !readyToWrite(*db)) return;
    // The sheet refuses these already; the profile may have changed since it opened.
    if (const QString refusal = shortcutSaveRefusal(clip, db->clips()); !refusal.isEmpty()) {
        m_window.setNotice(refusal);
        return;
    }
    const FileQueue::Mark before = db->writeMark();
    // Each append is stored at once, and counts for the names after it.
    for (const QString& name : clip.allGroups()) {
        if (containsIgnoringCase(db->collections(), name)) continue;
        QStringList collections = db->collections();
        collections << name;
        db->setCollections(std::move(collections));
    }
    QList<Clip> clips = db->clips();
    const auto stored = std::find_if(clips.begin(), clips.end(), [&](const Clip& c) { return c.id == clip.id; });
    if (stored != clips.end())
        *stored = clip;
    else
        clips << clip;
    db->setClips(std::move(clips));
    reportWhenWritten(before, savedNotice);
    // Once the shortcut is on disk its files are no longer an unsaved sheet's copies.
    db->whenWritten(before, this, [journal = LeftoverJournal(db->unsavedCopiesJournal()), files = clip.files](
                                      const QString& failure) {
        if (failure.isEmpty()) journal.forgetLater(files);
    });
}

bool ShortcutEditorHost::readyToWrite(DB& db) {
    if (db.isLoaded()) return true;
    m_window.setNotice(DB::saveFailedMessage(DB::notLoadedReason()));   // the store refuses changes until then
    return false;
}

void ShortcutEditorHost::reportWhenWritten(quint64 since, const QString& success) {
    // A change without a success of its own says only a failure.
    sayOnceWritten(*m_window.db, since, this, success, [this](const QString& text) {
        if (!text.isEmpty()) m_window.setNotice(text);
    });
}

void ShortcutEditorHost::askToDelete(const Clip& clip) {
    m_pendingDelete = clip;
    emit pendingDeleteChanged();
    presentDeleteConfirmation();
}

QString ShortcutEditorHost::deleteMessage() const {
    return m_pendingDelete ? shownCode(m_pendingDelete->key) + QStringLiteral(" will be removed from Nubo.") : QString();
}

void ShortcutEditorHost::confirmDelete() {
    if (!m_pendingDelete) return;
    const QUuid id = m_pendingDelete->id;
    m_pendingDelete.reset();
    emit pendingDeleteChanged();
    DB* db = m_window.db;
    if (!db || !readyToWrite(*db)) return;
    const FileQueue::Mark before = db->writeMark();
    QList<Clip> clips = db->clips();
    clips.removeIf([&](const Clip& c) { return c.id == id; });
    db->setClips(std::move(clips));
    // An earlier save's report would now speak of a shortcut that is gone.
    if (m_window.notice() == savedNotice) m_window.setNotice(QString());
    reportWhenWritten(before, QString());
}

void ShortcutEditorHost::cancelDelete() {
    if (!m_pendingDelete) return;
    m_pendingDelete.reset();
    emit pendingDeleteChanged();
}

bool ShortcutEditorHost::addClipboardShortcut(const QMimeData& data) {
    if (m_clipboardCopy) {
        m_window.setNotice(QStringLiteral("Still copying the pasted files; try again when they are attached."));
        return false;
    }
    if (m_clipboardImage) {
        m_window.setNotice(stillSavingImageNotice);
        return false;
    }
    // Checked before anything is copied: a pasted folder may be gigabytes
    // that no sheet would take.
    if (m_editor) {
        m_window.setNotice(editorBusyNotice);
        return false;
    }
    const QString folder = m_window.attachmentFolder();
    const QString text = data.hasText() ? data.text() : QString();

    QStringList sources;
    const QList<QUrl> urls = data.urls();
    for (const QUrl& url : urls.mid(0, 10))
        if (url.isLocalFile()) sources << QDir::cleanPath(url.toLocalFile());
    QList<AttachmentCopy::Item> items = AttachmentCopy::into(folder, sources, attachmentFileName);
    if (!items.isEmpty()) {
        // A pasted video or folder may be gigabytes: copied off the main thread.
        auto* copy = new AttachmentCopy(this);
        m_clipboardCopy = copy;
        connect(copy, &AttachmentCopy::progressChanged, this, [this](qint64 done, qint64 total) {
            m_window.setNotice(copyingNotice + AttachmentCopy::progressText(done, total));
        });
        connect(copy, &AttachmentCopy::finished, this,
                [this, copy, text](const AttachmentCopy::Outcome& outcome) {
                    copy->deleteLater();   // its own signal is still being delivered
                    m_clipboardCopy = nullptr;
                    if (outcome.failure)
                        m_window.setNotice(outcome.failure->message);
                    else if (m_window.notice().startsWith(copyingNotice))
                        m_window.setNotice(QString());
                    if (outcome.copied.isEmpty() && text.trimmed().isEmpty()) return;
                    openClipboardEditor(text, outcome.copied);
                });
        // The copies would open a sheet for the next account: a sign-out stops them.
        if (m_work)
            m_work->add(copy, [copy] {
                delete copy;
                return clipboardCopySignedOutNotice;
            });
        copy->start(std::move(items), m_window.db ? m_window.db->unsavedCopiesJournal() : QString());
        return true;
    }

    if (auto offered = clipboardImageBytes(data); !offered.isEmpty()) {
        saveClipboardImage(text, std::move(offered));
        return true;
    }
    if (text.trimmed().isEmpty()) {
        m_window.setNotice(emptyClipboardNotice);
        return false;
    }
    return openClipboardEditor(text, {});
}

void ShortcutEditorHost::saveClipboardImage(const QString& text, QList<std::pair<QString, QByteArray>> offered) {
    const QString folder = m_window.attachmentFolder();
    const QString destination = QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                                                      QStringLiteral("-clipboard-image.png"));
    const QString journal = m_window.db ? m_window.db->unsavedCopiesJournal() : QString();
    auto run = std::make_shared<ImageRun>();
    auto* save = new ImageSave(run, journal, this);
    m_clipboardImage = save;
    // A large screenshot takes a moment to read and write: said until its sheet opens.
    m_window.setNotice(savingImageNotice);
    whenFinished(QtConcurrent::run(workerPool(), saveImage, run, std::move(offered), folder, destination, journal),
                 save, [this, save, text](const SavedImage& saved) {
                     save->take();
                     save->deleteLater();   // its watcher is still delivering
                     m_clipboardImage = nullptr;
                     if (m_window.notice() == savingImageNotice || m_window.notice() == stillSavingImageNotice)
                         m_window.setNotice(QString());
                     if (!saved.failure.isEmpty()) m_window.setNotice(imageNotSavedNotice + saved.failure);
                     const QStringList files = saved.path.isEmpty() ? QStringList() : QStringList{saved.path};
                     if (files.isEmpty() && text.trimmed().isEmpty()) {
                         if (saved.failure.isEmpty()) m_window.setNotice(emptyClipboardNotice);
                         return;
                     }
                     openClipboardEditor(text, files, clipboardImageNotKeptNotice);
                 });
    // The PNG would open a sheet for the next account: a sign-out stops it.
    if (m_work)
        m_work->add(save, [save] {
            delete save;
            return clipboardImageSignedOutNotice;
        });
}

bool ShortcutEditorHost::openClipboardEditor(const QString& text, const QStringList& files,
                                             const QString& notKeptNotice) {
    // A sheet opened while the pasted files were copied: it keeps what the
    // user typed there, and the copies, which no sheet will show, go.
    if (m_editor) {
        discardCopies(files);
        m_window.setNotice(files.isEmpty() ? editorBusyNotice : notKeptNotice);
        return false;
    }
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|[\\n\\r\\x{2028}\\x{2029}\\x{85}\\x{0B}\\x{0C}]"));
    QString name = text.split(lineBreak).value(0).left(36).trimmed();
    if (name.isEmpty()) name = files.isEmpty() ? QStringLiteral("Clipboard item") : QFileInfo(files.first()).completeBaseName();

    const QString stem = suggestedStem(name);
    QStringList taken;
    if (m_window.db)
        for (const Clip& clip : m_window.db->clips()) taken << clip.key;
    QString code = QLatin1Char('/') + stem;
    for (int n = 2; containsIgnoringCase(taken, code); ++n) code = QLatin1Char('/') + stem + QString::number(n);

    m_editorDefaultGroup.clear();
    Clip clip;
    clip.key = code;
    clip.name = name;
    clip.text = text;
    clip.group = QString();
    clip.files = files;
    clip.directMediaPaste = !files.isEmpty() && text.isEmpty();
    m_chosen = clip;
    m_chosenCopies = files;
    setEditor(true);
    return true;
}

void ShortcutEditorHost::discardCopies(const QStringList& copies) const {
    AttachmentCopy::discard(copies, m_window.db ? m_window.db->unsavedCopiesJournal() : QString());
}

void ShortcutEditorHost::addClipboardShortcutFromSystem() {
    const QMimeData* data = QApplication::clipboard() ? QApplication::clipboard()->mimeData() : nullptr;
    QMimeData empty;
    addClipboardShortcut(data ? *data : empty);
}

void ShortcutEditorHost::presentEditor() {
    if (!m_dialogParent) return;
    if (m_sheet) m_sheet->deleteLater();
    EditSheetModel* model = makeSheetModel(nullptr);
    model->adoptCopies(std::exchange(m_chosenCopies, {}));
    auto* sheet = new EditSheet(model, m_dialogParent);
    m_sheet = sheet;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &EditSheet::saveRequested, this, &ShortcutEditorHost::save);
    connect(sheet, &EditSheet::openBuilderRequested, this, &ShortcutEditorHost::openCollectionBuilderRequested);
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        // A copy still running is the closed sheet's alone: it stops as the sheet goes.
        if (sheet->model().copyingFiles()) m_window.setNotice(EditSheetModel::copyClosedNotice);
        setEditor(false);
    });
    sheet->open();
}

void ShortcutEditorHost::presentDeleteConfirmation() {
    if (!m_dialogParent) return;
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Delete shortcut?"), deleteMessage(),
                                QMessageBox::NoButton, m_dialogParent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* remove = addRemovalAnswers(box, QStringLiteral("Delete"));
    connect(box, &QMessageBox::finished, this, [this, box, remove] {
        if (box->clickedButton() == remove)
            confirmDelete();
        else
            cancelDelete();
    });
    box->open();
}

}  // namespace nubo
