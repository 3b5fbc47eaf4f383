#pragma once

#include "core/Clip.h"
#include "core/CollectionDefinition.h"
#include "core/CollectionRecord.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace nubo {

class Defaults;

// The one store of the signed-in user's data: shortcuts, collection names,
// hidden collections, collection definitions and records, and the folder that
// holds them. Every change is written at once (whole file or whole defaults
// value); there is no save step for the user and nothing happens at quit.
// Main thread only; the media copy of a profile take-over runs in the background.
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
    static inline const QString collectionsKey = QStringLiteral("wexaShortcutCollections");
    static inline const QString hiddenKey = QStringLiteral("wexaHiddenCollections");
    static inline const QString legacyProfileMovedKey = QStringLiteral("wexaLocalLegacyProfileMoved");
    static inline const QString legacyDataClaimedKey = QStringLiteral("wexaLegacyDataClaimed");

    // Loads the data folder `dataFolder` (the files from before profiles),
    // seeding the built-in collections and the default shortcuts where missing.
    DB(Defaults& defaults, QString dataFolder, QObject* parent = nullptr);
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
    void setCollectionDefinitions(QList<CollectionDefinition> definitions);   // writes the library
    const QList<CollectionRecord>& collectionRecords() const { return m_collectionRecords; }
    void setCollectionRecords(QList<CollectionRecord> records);   // writes the library
    const QStringList& hiddenCollections() const { return m_hiddenCollections; }
    void setHiddenCollections(QStringList hidden);   // defaults only
    QString dir() const { return m_dir; }

    void save();
    void saveCollectionLibrary();
    void loadCollectionLibrary();

    // Points the store at the profile of `identity`, taking over older data the
    // first time (see ProfileActivation.h), and reloads everything from there.
    void activateProfile(const QString& identity, const std::optional<QString>& legacyEmail = std::nullopt);
    // Empties the store after a sign-out; nothing is read or written until the
    // next activation.
    void unloadProfile();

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

private:
    enum class Loaded { Missing, Decoded, SetAside };
    template <typename T, typename Decode>
    Loaded loadArray(const QString& path, Decode decode, QList<T>& out);
    Loaded setAsideUnreadable(const QString& path);

    void assignCollections(QStringList collections);
    void assignClips(QList<Clip> clips, bool write);
    void writeCollections();
    bool writeFile(const QString& path, const QByteArray& data);
    void addNotice(const QString& text);
    void startMediaCopy(const QString& from, const QString& to, quint64 activation);

    Defaults& m_defaults;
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
};

}  // namespace nubo
