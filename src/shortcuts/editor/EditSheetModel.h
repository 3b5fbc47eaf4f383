#pragma once

#include "core/AttachmentCopy.h"
#include "core/Clip.h"
#include "net/HttpClient.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

namespace nubo {

class SessionWork;

// The working copy behind the shortcut editor sheet: every field the user
// edits, the rules that enable saving, the live-value tokens, the collection
// choices and the attachments (copied or downloaded into the profile's
// attachment folder). One model per showing of the sheet; it never writes to
// the profile store, it only builds the finished shortcut. As it goes it
// removes the copies it made that no shortcut was handed: nothing else would
// reach them until the next start.
class EditSheetModel : public QObject {
    Q_OBJECT
public:
    static constexpr int maxAttachments = 10;
    static inline const QString importedCollection = QStringLiteral("Imported");
    // What the notice line says of a copy the sheet's closing stops, and what
    // the sign-in screen says of one a sign-out stopped.
    static inline const QString copyClosedNotice =
        QStringLiteral("The files being attached were not kept: the shortcut editor was closed.");
    static inline const QString copySignedOutNotice =
        QStringLiteral("The files being attached to a shortcut were not saved.");

    struct Token {
        QString title;
        QString token;
    };
    // The live-value buttons, row by row.
    static const QList<QList<Token>>& tokenRows();

    EditSheetModel(std::optional<Clip> item, QStringList collections, QString attachmentDirectory,
                   QString defaultGroup, QObject* parent = nullptr);
    ~EditSheetModel() override;

    const std::optional<Clip>& item() const { return m_item; }
    const QStringList& collections() const { return m_collections; }
    QString attachmentDirectory() const { return m_attachmentDirectory; }

    QString key() const { return m_key; }
    void setKey(const QString& key);
    QString name() const { return m_name; }
    void setName(const QString& name);
    QString text() const { return m_text; }
    void setText(const QString& text);
    QString webURL() const { return m_webURL; }
    void setWebURL(const QString& url);
    QString group() const { return m_group; }
    // Choosing a primary collection drops the same spelling from the further ones.
    void setGroup(const QString& group);
    // In the order chosen; a name appears once.
    const QStringList& additionalGroups() const { return m_additionalGroups; }
    void setAdditionalGroup(const QString& name, bool chosen);
    void clearAdditionalGroups();
    const QStringList& files() const { return m_files; }
    bool directMediaPaste() const { return m_directMediaPaste; }
    void setDirectMediaPaste(bool on);
    QString mediaURL() const { return m_mediaURL; }
    void setMediaURL(const QString& url);
    bool downloadingURL() const { return m_downloadingURL; }
    QString mediaNotice() const { return m_mediaNotice; }

    // What the sheet shows.
    QString title() const;
    bool showsWebURL() const;
    QString collectionCaption() const;
    QString dropdownTitle() const;
    QStringList dropdownOptions() const;
    QString attachmentCounter() const;
    bool canSave() const;
    bool canAttach() const;
    bool canDownload() const;

    // Appends `token` and one space to the end of the text, after a space
    // when the text does not already end with one.
    void insertToken(const QString& token);

    // Copies the picked files into the attachment folder under new names, in
    // the background, and appends the copies when they are complete; at most
    // as many as the limit leaves free. The progress and any file that could
    // not be copied (or a batch the disk has no room for) show in mediaNotice.
    void addFiles(const QStringList& paths);
    bool copyingFiles() const { return m_copy && m_copy->running(); }
    // Takes the path out of the list. The file stays on disk while the sheet
    // is open; a copy the sheet made goes with it unless handed over.
    void removeFile(const QString& path);
    // Files made for this sheet alone (a pasted file's copy): like the copies
    // it makes itself, those it does not hand over go with it.
    void adoptCopies(const QStringList& copies) { m_copies << copies; }

    // Where the copies and downloads this sheet attaches are noted until the
    // shortcut is saved (a LeftoverJournal): a start after the program was
    // killed with the sheet open removes those no saved shortcut names.
    void setCopiesJournal(const QString& journal) { m_copiesJournal = journal; }
    // The signed-in session's work, whose sign-out stops a copy still running.
    void setSessionWork(SessionWork* work) { m_work = work; }

    // Starts downloading `mediaURL` into the attachment folder; the outcome
    // ends up in `mediaNotice` and `files`.
    void downloadMediaURL();
    // The rules of the download; tests lower the limits.
    DownloadPolicy& downloadPolicy() { return m_policy; }

    // The shortcut the sheet would hand back.
    Clip finishedClip() const;
    // The shortcut handed back as the user saves: the copies it holds are no
    // longer the sheet's to remove.
    Clip handOver();
    // The profile's shortcuts, whose codes a saved one must not repeat.
    void setStoredClips(QList<Clip> clips) { m_storedClips = std::move(clips); }
    // Why the finished shortcut may not be saved; empty when it may.
    QString saveRefusal() const;

signals:
    void changed();
    void downloadFinished();

private:
    void finishDownload(const DownloadResult& result);
    void endDownload(const QString& notice);
    void finishCopy(const AttachmentCopy::Outcome& outcome);
    void stopCopy();

    std::optional<Clip> m_item;
    QStringList m_collections;
    QString m_attachmentDirectory;

    QString m_key;
    QString m_name;
    QString m_text;
    QString m_webURL;
    QString m_group;
    QStringList m_additionalGroups;
    QStringList m_files;
    bool m_directMediaPaste = false;
    QString m_mediaURL;
    bool m_downloadingURL = false;
    QString m_mediaNotice;

    QString m_copiesJournal;
    SessionWork* m_work = nullptr;
    // The copy under way; the session's child while there is a session.
    QPointer<AttachmentCopy> m_copy;
    // What the sheet made (or adopted) in the attachment folder and has not
    // handed to a shortcut: nobody's once the sheet goes.
    QStringList m_copies;
    DownloadPolicy m_policy;
    QList<Clip> m_storedClips;
};

// Why `clip` may not be stored among `stored`: a new or changed code that
// cannot be typed, or a new code that another shortcut already has (letter
// case ignored). A shortcut that keeps its own code is not held up by an older
// twin, nor by that code being untypable. Empty when it may.
QString shortcutSaveRefusal(const Clip& clip, const QList<Clip>& stored);

// The name a copy gets in the attachment folder: a new upper-case UUID, "-"
// and `sourceName` reduced to one plain file name (never a path, never "..").
QString attachmentFileName(const QString& sourceName);

}  // namespace nubo
