#pragma once

#include "core/Result.h"
#include "net/HttpClient.h"
#include "transfer/BulkMediaDraft.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace nubo {

// State and rules of the "Create shortcuts from media" sheet: the picked files
// or pasted addresses, the preparation that copies or downloads them into the
// attachments, and the drafts under review. The drafts own their prepared
// files: a removed draft, a cancelled sheet or a failed run deletes them;
// only a save hands them on. Main thread only; copies run in the background
// one file at a time, downloads one address at a time.
class BulkMediaSheetModel : public QObject {
    Q_OBJECT
public:
    static inline const QString errorDomain = QStringLiteral("WexaBulkMedia");
    static constexpr int invalidURLCode = 1;
    static constexpr int tooLargeCode = 2;
    static constexpr int nothingAddedCode = 3;
    static constexpr int maxItems = 10;
    static constexpr int maxShortcutCharacters = 20;
    static inline const QString filesMode = QStringLiteral("Files");
    static inline const QString urlsMode = QStringLiteral("URLs");
    static inline const QString readyMessage = QStringLiteral("Media ready. Edit shortcut names, then save.");
    static inline const QString limitMessage = QStringLiteral("Nubo can create up to 10 media shortcuts at a time.");

    // Receives the reviewed drafts in display order and the chosen collection (empty: none).
    using OnSave = std::function<void(const QList<BulkMediaDraft>& drafts, const QString& group)>;

    BulkMediaSheetModel(QString attachmentDirectory, QStringList collections, OnSave onSave,
                        QObject* parent = nullptr);
    // Files of an unsaved sheet, and of a run still under way, go with it.
    ~BulkMediaSheetModel() override;

    const QString& attachmentDirectory() const { return m_attachmentDirectory; }
    const QStringList& collections() const { return m_collections; }

    const QString& sourceMode() const { return m_sourceMode; }
    void setSourceMode(const QString& mode);   // refused while working or reviewing
    const QString& selectedCollection() const { return m_selectedCollection; }
    void setSelectedCollection(const QString& collection);   // refused while working

    const QStringList& pickedFiles() const { return m_pickedFiles; }
    // Merges the files chosen in the open panel: new ones after the earlier
    // picks, none twice (same canonical path), at most ten.
    void addPickedFiles(const QStringList& chosen);
    void removePickedFile(const QString& path);

    const QString& urlsText() const { return m_urlsText; }
    void setUrlsText(const QString& text);   // allowed at any time
    QStringList pastedURLs() const { return pastedURLs(m_urlsText); }
    // The text split at ";" and line breaks, trimmed, empty pieces dropped.
    static QStringList pastedURLs(const QString& text);

    const QList<BulkMediaDraft>& pending() const { return m_pending; }
    // The code is cut to its first 20 characters.
    void setDraftShortcut(const QUuid& id, const QString& shortcut);
    void setDraftName(const QUuid& id, const QString& name);
    // Drops the draft and deletes its file.
    void removeDraft(const QUuid& id);

    bool isWorking() const { return m_isWorking; }
    const QString& status() const { return m_status; }
    const QString& progress() const { return m_progress; }
    bool didSave() const { return m_didSave; }
    // The failure behind the status text of the last run, for callers that need its code.
    const std::optional<Failure>& lastFailure() const { return m_lastFailure; }

    bool isReviewing() const { return !m_pending.isEmpty(); }
    bool canChooseFiles() const { return !m_isWorking && m_pickedFiles.size() < maxItems; }
    bool canSubmit() const;
    QString primaryTitle() const;
    QString collectionCaption() const;
    QString fileCounter() const;
    QString urlCounter() const;
    bool urlCounterOverLimit() const { return pastedURLs().size() > maxItems; }
    // Success reads green: any status that says "ready".
    bool statusIsSuccess() const { return m_status.contains(QStringLiteral("ready")); }

    // The primary button: hands the drafts to onSave, or starts the preparation.
    void submit();
    // Copies the picked files or downloads the pasted addresses, then proposes one draft each.
    void prepareMedia();
    // Deletes the file of every draft still pending; the list itself stays.
    void cleanup();

    // The code proposed for a name: lower-case a-z and 0-9 runs joined by "-", at most 20 characters with the "/".
    static QString defaultShortcut(const QString& name);

    // The download rules; tests lower the size cap.
    DownloadPolicy& downloadPolicy() { return m_policy; }
    // Where the prepared files are noted until their drafts are saved (a
    // LeftoverJournal): a start after the program was killed with the sheet
    // open removes those no saved shortcut names.
    void setCopiesJournal(const QString& journal) { m_copiesJournal = journal; }

signals:
    void changed();
    // Drafts were added or removed (not merely edited).
    void pendingChanged();
    // The drafts went to onSave; the sheet closes.
    void saved();

private:
    struct Run;

    void copyNext(const std::shared_ptr<Run>& run);
    void downloadNext(const std::shared_ptr<Run>& run);
    void finishRun(const std::shared_ptr<Run>& run);
    void failRun(const std::shared_ptr<Run>& run, Failure failure);
    void setProgress(const QString& text);
    // The last run's failure, once the input of `mode` it was about has changed.
    void dropFailureAbout(const QString& mode);
    BulkMediaDraft* draft(const QUuid& id);

    QString m_attachmentDirectory;
    QStringList m_collections;
    OnSave m_onSave;
    DownloadPolicy m_policy;
    QString m_copiesJournal;

    QString m_sourceMode = filesMode;
    QString m_selectedCollection;
    QStringList m_pickedFiles;
    QString m_urlsText;
    QList<BulkMediaDraft> m_pending;
    bool m_isWorking = false;
    QString m_status;
    QString m_progress;
    bool m_didSave = false;
    std::optional<Failure> m_lastFailure;
    QString m_failedMode;   // the source mode whose input the failed run took
    std::shared_ptr<Run> m_run;
};

}  // namespace nubo
