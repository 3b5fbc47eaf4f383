#pragma once

#include "core/Clip.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <utility>

class QMimeData;
class QWidget;

namespace nubo {

class AttachmentCopy;
class DB;
class EditSheet;
class EditSheetModel;
class SessionWork;
class TriggerContext;

// The main window's side of the shortcut editor: what the sheet opens on
// (a blank new shortcut, an existing one, one prepared from the clipboard),
// storing what it hands back into the profile, and the delete confirmation.
// The state is kept here so that tests reach it without a window; with a
// dialog parent set, the host also presents the sheet and the confirmation.
class ShortcutEditorHost : public QObject {
    Q_OBJECT
public:
    static inline const QString savedNotice = QStringLiteral("Shortcut saved");
    static inline const QString emptyClipboardNotice = QStringLiteral("Copy some text, an image, or a file first.");
    static inline const QString imageNotSavedNotice = QStringLiteral("Could not save the pasted image: ");
    // Why, when the program it was copied from offered a picture and handed
    // over nothing or only its start: the clipboard gives up on a slow transfer, and
    // the same copy often comes whole next time.
    static inline const QString imageNotWholeReason =
        QStringLiteral("it did not arrive whole from the program it was copied from. Try again.");
    // Why, when it came whole and the reader could not read it (`why`): the
    // same bytes would come again.
    static QString imageDamagedReason(const QString& why) {
        return QStringLiteral("the picture is damaged and cannot be read (%1).").arg(why);
    }
    // What the sign-in screen says of pasted files a sign-out stopped copying.
    static inline const QString clipboardCopySignedOutNotice =
        QStringLiteral("The pasted files being copied for a new shortcut were not saved.");
    // The same of a pasted picture a sign-out stopped saving.
    static inline const QString clipboardImageSignedOutNotice =
        QStringLiteral("The pasted image being saved for a new shortcut was not saved.");
    // What "From clipboard" says while the user is editing a shortcut: the
    // open sheet is theirs, so nothing replaces it.
    static inline const QString editorBusyNotice = QStringLiteral("Save or cancel the shortcut being edited first.");
    // What it says of pasted files whose copy ended after another sheet opened.
    static inline const QString clipboardFilesNotKeptNotice =
        QStringLiteral("The pasted files were not kept: a shortcut was being edited.");
    static inline const QString clipboardImageNotKeptNotice =
        QStringLiteral("The pasted image was not kept: a shortcut was being edited.");

    explicit ShortcutEditorHost(TriggerContext& window, QObject* parent = nullptr);
    ~ShortcutEditorHost() override;

    // Where the sheet and the confirmation are shown; without one nothing is
    // presented (the state still changes).
    void setDialogParent(QWidget* parent);
    // The signed-in session's work: a sign-out stops the copies of pasted
    // files and of a sheet's attachments and names them.
    void setSessionWork(SessionWork* work) { m_work = work; }
    // Forgets the editor's shortcut and any pending delete and closes its sheet
    // (a sign-out: nothing of one account may reach the next).
    void reset();

    bool editor() const { return m_editor; }
    void setEditor(bool shown);
    const std::optional<Clip>& chosen() const { return m_chosen; }
    void setChosen(std::optional<Clip> clip) { m_chosen = std::move(clip); }
    QString editorDefaultGroup() const { return m_editorDefaultGroup; }
    void setEditorDefaultGroup(const QString& group) { m_editorDefaultGroup = group; }
    const std::optional<Clip>& pendingDelete() const { return m_pendingDelete; }

    // The working copy a sheet opened now would show.
    EditSheetModel* makeSheetModel(QObject* parent) const;
    // The confirmation's message for the shortcut waiting to be deleted.
    QString deleteMessage() const;

    // Prepares a new shortcut from clipboard content (files, an image, text).
    // Returns false, with the notice set, when nothing there is usable, while
    // pasted files or a pasted image are still on their way, or while a sheet
    // is open. Pasted files and folders are copied in the background with
    // their progress in the notice, and a pasted image is read and saved as a
    // PNG there; the editor opens once that is done, and if a sheet opened
    // meanwhile what was made is removed instead. `data` is read before this
    // returns.
    bool addClipboardShortcut(const QMimeData& data);
    bool copyingClipboardFiles() const { return !m_clipboardCopy.isNull(); }
    bool savingClipboardImage() const { return !m_clipboardImage.isNull(); }

public slots:
    // A blank new shortcut, starting in `group` when such a collection exists.
    void newShortcut(const QString& group = QString());
    // Opens the editor on a stored shortcut (shortcut rows).
    void editShortcut(const nubo::Clip& clip);
    // The same, starting from the shortcut's primary collection (picker, collections library).
    void editShortcutInGroup(const nubo::Clip& clip);
    // Stores what the editor hands back: missing collections first, then the
    // shortcut in place of the one with its id, or at the end.
    void save(const nubo::Clip& clip);
    // Sets `pendingDelete`; the confirmation follows.
    void askToDelete(const nubo::Clip& clip);
    void confirmDelete();
    void cancelDelete();
    // Reads the system clipboard.
    void addClipboardShortcutFromSystem();

signals:
    void editorChanged(bool shown);
    void pendingDeleteChanged();
    // The sheet's "Open Collection Builder" entry.
    void openCollectionBuilderRequested();

private:
    void presentEditor();
    // False, with `files` removed and the notice set, while a sheet is open.
    bool openClipboardEditor(const QString& text, const QStringList& files,
                             const QString& notKeptNotice = clipboardFilesNotKeptNotice);
    // Reads the first of `offered` (another program's image bytes, by type)
    // that is a picture and saves it as a PNG on the worker pool; the sheet
    // opens on `text` and the PNG once it is saved.
    void saveClipboardImage(const QString& text, QList<std::pair<QString, QByteArray>> offered);
    // Removes copies made for a sheet that will not show them.
    void discardCopies(const QStringList& copies) const;
    void presentDeleteConfirmation();
    // False, with the failure told, while the store is still loading.
    bool readyToWrite(DB& db);
    // After a change since the store's write mark `since`: `success` (when not
    // empty) once it is written, the failure otherwise.
    void reportWhenWritten(quint64 since, const QString& success);

    TriggerContext& m_window;
    bool m_editor = false;
    std::optional<Clip> m_chosen;
    // The pasted files' copies the next sheet shows: made for it alone.
    QStringList m_chosenCopies;
    QString m_editorDefaultGroup;
    std::optional<Clip> m_pendingDelete;
    QPointer<QWidget> m_dialogParent;
    QPointer<EditSheet> m_sheet;
    SessionWork* m_work = nullptr;
    // The pasted files being copied (the session's child while there is a
    // session); deleting it stops the copy and removes what it made.
    QPointer<AttachmentCopy> m_clipboardCopy;
    // The pasted picture being read and saved, the same way.
    QPointer<QObject> m_clipboardImage;
};

}  // namespace nubo
