#pragma once

#include "core/Clip.h"
#include "core/CollectionDefinition.h"
#include "core/CollectionRecord.h"
#include "core/FileQueue.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace nubo {

class Defaults;

// The one store of the signed-in user's data: shortcuts, collection names,
// hidden collections, collection definitions and records, and the folder that
// holds them. Every change is written at once (whole file or whole defaults
// value); there is no save step for the user. Main thread only.
//
// With Loading::Background the files are read, encoded and written on a
// background thread: the store starts unloaded, `loadedChanged(true)` says the
// library is ready, and a write that fails is reported by `writeFailed`.
// Until it is loaded the lists are empty and changes are refused, so nothing
// can replace a file that was not read yet. Destroying the store (or flush())
// lands every pending write; destroying it (or finishWrites()) also writes once
// more each file whose last write failed, so what the window showed is kept
// when the disk has room again by then.
class DB : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
public:
    static inline const QString clipsFile = QStringLiteral("clips.json");
    static inline const QString collectionsFile = QStringLiteral("collections.json");
    static inline const QString definitionsFile = QStringLiteral("collection-definitions.json");
    static inline const QString recordsFile = QStringLiteral("collection-records.json");
    static inline const QString attachmentsFolder = QStringLiteral("Attachments");
    static inline const QString profilesFolder = QStringLiteral("Profiles");
    // In the data folder: where this program wrote unfinished files, for the
    // next start to look (AtomicFile::noteUnfinishedIn).
    static inline const QString unfinishedWritesFile = QStringLiteral("unfinished-writes.json");
    // In a profile: the attachments copied for a sheet that was not saved yet
    // (a LeftoverJournal). A copy that no saved shortcut names by the next
    // read of the profile is removed then.
    static inline const QString unsavedCopiesFile = QStringLiteral("unsaved-attachments.json");
    static inline const QString collectionsKey = QStringLiteral("wexaShortcutCollections");
    static inline const QString hiddenKey = QStringLiteral("wexaHiddenCollections");
    static inline const QString legacyProfileMovedKey = QStringLiteral("wexaLocalLegacyProfileMoved");
    static inline const QString legacyDataClaimedKey = QStringLiteral("wexaLegacyDataClaimed");

    enum class Loading { Blocking, Background };

    // Loads the data folder `dataFolder` (the files from before profiles),
    // seeding the built-in collections and the default shortcuts where missing.
    DB(Defaults& defaults, QString dataFolder, QObject* parent = nullptr);
    DB(Defaults& defaults, QString dataFolder, Loading loading, QObject* parent = nullptr);
    ~DB() override;
    // Over Defaults::shared() and defaultDataFolder().
    explicit DB(QObject* parent = nullptr);

    // NUBO_DATA_DIR when set, otherwise the generic data location + "/Nubo".
    static QString defaultDataFolder();

    const QList<Clip>& clips() const { return m_clips; }
    void setClips(QList<Clip> clips);   // writes "clips.json"
    const QStringList& collections() const { return m_collections; }
    void setCollections(QStringList collections);   // defaults + "collections.json"
    const QString& search() const { return m_search; }
    void setSearch(QString search);   // memory only
    const QList<CollectionDefinition>& collectionDefinitions() const { return m_collectionDefinitions; }
    void setCollectionDefinitions(QList<CollectionDefinition> definitions);   // writes the definitions
    const QList<CollectionRecord>& collectionRecords() const { return m_collectionRecords; }
    void setCollectionRecords(QList<CollectionRecord> records);   // writes the records
    const QStringList& hiddenCollections() const { return m_hiddenCollections; }
    void setHiddenCollections(QStringList hidden);   // defaults only
    QString dir() const { return m_dir; }
    // The profile's journal of unsaved attachment copies; empty while signed out.
    QString unsavedCopiesJournal() const;

    void save();
    void saveCollectionLibrary();
    void loadCollectionLibrary();

    // Points the store at the profile of `identity` and reloads everything
    // from there (in the background with Loading::Background). A new profile
    // takes over the data from before profiles only when that holds nothing
    // but the seeded default shortcuts; otherwise the take-over is offered
    // (takeOverOffered) and happens only when the user accepts it.
    void activateProfile(const QString& identity, const std::optional<QString>& legacyEmail = std::nullopt);
    // Empties the store after a sign-out; nothing is read or written until the
    // next activation.
    void unloadProfile();

    // The library of the current folder has been read ("library ready").
    bool isLoaded() const { return m_loaded; }

    // A take-over of older data waiting for the user's answer.
    bool hasTakeOverOffer() const { return m_offer != nullptr; }
    QString takeOverQuestion() const;
    // Imports the offered shortcuts (with their media and collection names) into
    // the current profile, before what it already holds, and marks the source taken.
    void acceptTakeOver();
    // Leaves the older data where it is, unclaimed.
    void declineTakeOver();

    // Lands every pending write (blocking).
    void flush();
    // The way out: lands every pending write, writes each file whose last write
    // failed again, and names on stderr what still cannot be written (blocking).
    void finishWrites();
    // Queues the files of the open profile whose last write failed once more:
    // before the profile is left, and before what is on disk is taken as it
    // stands (a backup).
    void writeFailedAgain();
    // Everything written up to now; see whenWritten().
    FileQueue::Mark writeMark() const { return m_files->mark(); }
    // Calls `done` on the main thread once every write since `since` landed:
    // with the reason of a failed one, or an empty text.
    void whenWritten(FileQueue::Mark since, QObject* context, std::function<void(const QString& failure)> done);
    // What the user is told about a failed write: every file not saved for
    // `reason` (UnsavedFiles), as the store's own line names them.
    static QString saveFailedMessage(const QString& reason);
    // The reason a change before isLoaded() is refused.
    static QString notLoadedReason();

    QStringList visibleCollections() const;
    bool isCollectionHidden(const QString& name) const;
    QList<Clip> availableClips() const;
    QList<Clip> found() const;

    // What the user should hear about the data folder (a file set aside); empty when nothing.
    QString notice() const { return m_notice; }
    void clearNotice();

    // True while a take-over is still copying media in the background.
    bool isCopyingMedia() const { return m_copyingMedia; }

signals:
    void clipsChanged();
    void collectionsChanged();
    void searchChanged();
    void collectionDefinitionsChanged();
    void collectionRecordsChanged();
    void hiddenCollectionsChanged();
    void dirChanged();
    void noticeChanged();
    // A take-over's media copy is done and the shortcuts point at the copies.
    void mediaCopyFinished();
    // The library was read (true) or a new load started (false).
    void loadedChanged(bool loaded);
    // A data file (its name, e.g. "clips.json") could not be written.
    void writeFailed(const QString& fileName, const QString& reason);
    // An activation found older data the user may take over; see takeOverQuestion().
    void takeOverOffered();

private:
    struct FolderRead;
    struct TakeOver;

    void startRead(std::function<void(FolderRead&)> read, std::function<void(FolderRead&)> apply);
    void applyStartUp(FolderRead& read);
    void applyActivation(FolderRead& read, const QString& slug);
    void applyLibrary(FolderRead& read);
    void setLoaded(bool loaded);
    void takeNews(const FolderRead& read);
    bool refuseWhileLoading() const;

    void assignCollections(QStringList collections, bool write = true);
    void assignClips(QList<Clip> clips, bool write);
    void writeClips();
    void writeCollections();
    void writeLibrary();
    void writeDefinitions();
    void writeRecords();
    void writeFile(const QString& name, FileQueue::Encode encode);
    void addNotice(const QString& text);
    void startMediaCopy(const QString& from, const QString& to, quint64 activation);

    Defaults& m_defaults;
    FileQueue* m_files;
    QString m_dataFolder;
    QString m_dir;
    QString m_collectionDefaultsKey = collectionsKey;
    QString m_hiddenDefaultsKey = hiddenKey;

    QList<Clip> m_clips;
    QStringList m_collections;
    QString m_search;
    QList<CollectionDefinition> m_collectionDefinitions;
    QList<CollectionRecord> m_collectionRecords;
    QStringList m_hiddenCollections;

    QString m_notice;
    // Files that could not be read nor set aside: never written over this session.
    QSet<QString> m_keepOut;
    quint64 m_activation = 0;
    bool m_copyingMedia = false;
    bool m_loaded = false;
    std::unique_ptr<TakeOver> m_offer;
};

}  // namespace nubo
