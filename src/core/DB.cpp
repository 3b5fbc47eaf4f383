#include "core/DB.h"
#include "core/TextCharacters.h"

#include "core/AtomicFile.h"
#include "core/AttachmentCopy.h"
#include "core/ShortcutBatchRequest.h"
#include "core/BuiltInCollections.h"
#include "core/ClipArrayReader.h"
#include "core/ClipArrayWriter.h"
#include "core/Defaults.h"
#include "core/JsonStrings.h"
#include "core/LeftoverJournal.h"
#include "core/StoredJson.h"
#include "core/ParallelJsonArray.h"
#include "core/ProfileActivation.h"
#include "core/TriggerGrammar.h"
#include "core/UnsavedFiles.h"
#include "core/WhenFinished.h"
#include "core/WorkerPool.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaObject>
#include <QPointer>
#include <QPromise>
#include <QStandardPaths>
#include <QTextBoundaryFinder>
#include <QThreadPool>

#include <functional>
#include <memory>

#include <sys/stat.h>

namespace nubo {

namespace {

constexpr qsizetype aliasLength = 40;

QList<Clip> defaultClips() {
    return {
        Clip{.key = QStringLiteral("/ty"), .name = QStringLiteral("Warm thank you"),
             .text = QStringLiteral("Thanks so much for taking the time to help. I really appreciate it!"),
             .group = QStringLiteral("Personal")},
        Clip{.key = QStringLiteral("/date"), .name = QStringLiteral("Today's date"),
             .text = QStringLiteral("{{date}}"), .group = QStringLiteral("Live & dynamic")},
        Clip{.key = QStringLiteral("/time"), .name = QStringLiteral("Current time"),
             .text = QStringLiteral("{{time}}"), .group = QStringLiteral("Live & dynamic")},
        Clip{.key = QStringLiteral("/intro"), .name = QStringLiteral("Quick introduction"),
             .text = QStringLiteral("Hi, I\u2019m Rell. Great to connect!"), .group = QStringLiteral("Work")},
    };
}

CollectionDefinition emptyDefinition(const QString& name) {
    CollectionDefinition definition{.name = name};
    definition.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    definition.description = QString();
    definition.updatedAt = QDateTime::currentDateTimeUtc();
    return definition;
}

// One empty definition for each collection that has none (names compared without case); true when any was added.
bool appendMissingDefinitions(QList<CollectionDefinition>& definitions, const QStringList& collections) {
    bool added = false;
    for (const QString& name : collections) {
        const bool present = std::any_of(definitions.cbegin(), definitions.cend(), [&](const auto& d) {
            return d.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (present) continue;
        definitions.append(emptyDefinition(name));
        added = true;
    }
    return added;
}

// A record's alias from a shortcut's code: no trigger characters at either end,
// no type suffix (matched with its exact case), at most 40 characters.
QString aliasFromKey(const QString& key) {
    qsizetype begin = 0;
    qsizetype end = key.size();
    auto isTrigger = [](QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); };
    while (begin < end && isTrigger(key[begin])) ++begin;
    while (end > begin && isTrigger(key[end - 1])) --end;
    QString alias = key.mid(begin, end - begin);
    static const QLatin1StringView suffixes[] = {QLatin1StringView(".app"), QLatin1StringView(".ai"),
                                                 QLatin1StringView(".web"), QLatin1StringView(".media"),
                                                 QLatin1StringView(".gif"), QLatin1StringView(".e")};
    for (const auto& suffix : suffixes) {
        if (alias.endsWith(suffix, Qt::CaseSensitive)) {
            alias.chop(suffix.size());
            break;
        }
    }
    return leftCharacters(alias, aliasLength);
}

QList<CollectionRecord> recordsFromClips(const QList<Clip>& clips) {
    QList<CollectionRecord> records;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const Clip& clip : clips) {
        for (const QString& group : clip.allGroups()) {
            if (!isRecordLikeCollection(group)) continue;
            CollectionRecord record{.collection = group, .name = clip.name, .alias = aliasFromKey(clip.key)};
            record.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            record.values.insert(QStringLiteral("Content"), clip.text);
            record.files = clip.files;
            record.updatedAt = now;
            records.append(std::move(record));
        }
    }
    return records;
}

template <typename T>
QByteArray encodeArray(const QList<T>& items) {
    return ParallelJsonArray::encode(items, [](const T& item) { return toJson(item); });
}

QString joined(const QString& folder, const QString& name) { return folder + QLatin1Char('/') + name; }

// The files the store writes in a profile folder.
QStringList listFiles() { return {DB::clipsFile, DB::collectionsFile, DB::definitionsFile, DB::recordsFile}; }

enum class Loaded { Missing, Decoded, SetAside };

// The seeded default shortcuts carry nothing personal, so data that holds only
// those may go to any new profile unasked.
bool onlySeededDefaults(const QList<Clip>& clips) {
    const QList<Clip> seeded = defaultClips();
    return std::all_of(clips.cbegin(), clips.cend(), [&](const Clip& clip) {
        return clip.files.isEmpty() && std::any_of(seeded.cbegin(), seeded.cend(), [&](const Clip& s) {
                   return s.key == clip.key && s.name == clip.name && s.text == clip.text && s.group == clip.group;
               });
    });
}

// Collection names repeat across thousands of shortcuts: one shared string each.
void shareCollectionNames(QList<Clip>& clips) {
    QSet<QString> names;
    const auto shared = [&](QString& name) {
        const auto it = names.constFind(name);
        if (it != names.cend()) name = *it;
        else names.insert(name);
    };
    for (Clip& clip : clips) {
        shared(clip.group);
        if (clip.groups)
            for (QString& name : *clip.groups) shared(name);
    }
}

// A decoder of a JSON array whose elements `decodeOne` decodes.
template <typename DecodeOne>
auto arrayOf(DecodeOne decodeOne) {
    return [decodeOne](const QByteArray& data, auto& out) { return ParallelJsonArray::decode(data, decodeOne, out); };
}

std::optional<QStringList> stringArray(const QJsonDocument& document) {
    return document.isArray() ? jsonStrings(document.array()) : std::nullopt;
}

// Every path into `media` that a value of the settings holds: the builder keeps its files' paths there.
QSet<QString> mediaNamedIn(const Defaults& defaults, const QString& media) {
    QSet<QString> named;
    const QString prefix = QDir::cleanPath(media) + QLatin1Char('/');
    const auto text = [&](const QString& value) {
        if (!value.contains(DB::attachmentsFolder)) return;   // most values are no path at all
        const QString path = QDir::cleanPath(value);
        if (path.startsWith(prefix)) named.insert(path);
    };
    const std::function<void(const QVariant&)> visit = [&](const QVariant& value) {
        switch (value.typeId()) {
        case QMetaType::QString: text(value.toString()); break;
        case QMetaType::QStringList:
            for (const QString& item : value.toStringList()) text(item);
            break;
        case QMetaType::QVariantList:
            for (const QVariant& item : value.toList()) visit(item);
            break;
        case QMetaType::QVariantMap:
            for (const QVariant& item : value.toMap()) visit(item);
            break;
        default: break;
        }
    };
    for (const QString& key : defaults.keys()) visit(defaults.value(key));
    return named;
}

}  // namespace

// What one read of a folder found, made off the main thread and applied on it.
struct DB::FolderRead {
    template <typename T>
    struct Array {
        Loaded state = Loaded::Missing;
        QList<T> items;
    };
    QString folder;
    Array<Clip> clips;
    Array<QString> collections;
    Array<CollectionDefinition> definitions;
    Array<CollectionRecord> records;
    // Sources of a take-over, read only when one may happen.
    std::optional<QList<Clip>> legacyProfileClips;
    std::optional<QList<Clip>> rootClips;
    QStringList notices;
    QSet<QString> keepOut;
    // The media the settings name (the builder's files), taken on the window's thread.
    QSet<QString> namedInSettings;

    // Reads `name` in `folder`; a file that exists but does not decode is set aside.
    template <typename T, typename Decode>
    void read(const QString& name, qint64 limit, Decode decode, Array<T>& out) {
        const QString path = joined(folder, name);
        // Mapped: on some machines copying a large list through a buffer takes longer than decoding it.
        const AtomicFile::Contents contents = AtomicFile::map(path, limit);
        if (contents.state == AtomicFile::State::Missing) return;
        if (contents.state == AtomicFile::State::Read && decode(contents.data, out.items) && contents.intact()) {
            out.state = Loaded::Decoded;
            return;
        }
        out.items.clear();
        out.state = Loaded::SetAside;
        const QString kept = AtomicFile::setAside(path);
        if (kept.isEmpty()) {
            // Neither renamed nor copied: the only safe course is to leave it alone.
            keepOut.insert(path);
            notices << QStringLiteral("Could not read %1 and could not set it aside; it will not be changed.").arg(name);
        } else {
            notices << QStringLiteral("Could not read %1. It was set aside as %2 and defaults are used.")
                           .arg(name, QFileInfo(kept).fileName());
        }
    }

    void readAll() {
        AtomicFile::makeFolder(folder);
        AtomicFile::removeStaleTemporaries(folder, listFiles());
        // Downloads and copies land in the media and in the builders' generated media below it.
        for (const QString& media : {attachmentsFolder, attachmentsFolder + QStringLiteral("/Generated")})
            AtomicFile::removeUnfinished(joined(folder, media));
        read(clipsFile, AtomicFile::listLimit, decodeClipArray, clips);
        shareCollectionNames(clips.items);
        read(collectionsFile, AtomicFile::settingsLimit, [](const QByteArray& data, QList<QString>& out) {
            auto list = stringArray(storedJson(data).value_or(QJsonDocument()));
            if (list) out = std::move(*list);
            return list.has_value();
        }, collections);
        readLibrary();
        removeUnsavedCopies();
    }

    // "Could not read <name>. It was set aside as <kept> ..." for a list that only names what to remove.
    void noteSetAsideJournal(const QString& name, const QString& kept) {
        if (kept.isEmpty())
            notices << QStringLiteral("Could not read %1 and could not set it aside; nothing it names was removed.").arg(name);
        else
            notices << QStringLiteral("Could not read %1. It was set aside as %2 and nothing it names was removed.")
                           .arg(name, QFileInfo(kept).fileName());
    }

    // Copies attached to a sheet, or imported into the studio, that an earlier
    // process never saved. Only what a copy made may go, whatever the journal
    // says: a direct child of the profile's own media folder, reached through
    // no link, under a name of the exact shape a copy is given, a file or a
    // folder (no link, never a folder the studio saves into), that no list of
    // the profile names. A list set aside may name any of them (or a
    // collection the studio saves into), so then every one stays; a journal
    // that does not read removes nothing.
    void removeUnsavedCopies() {
        const LeftoverJournal journal(joined(folder, unsavedCopiesFile));
        const LeftoverJournal::Earlier earlier = journal.earlier();
        if (earlier.unreadable) return noteSetAsideJournal(unsavedCopiesFile, earlier.setAside);
        if (earlier.paths.isEmpty()) return;
        const QString media = QDir::cleanPath(joined(folder, attachmentsFolder));
        struct stat status {};
        const bool mediaIsAFolder = ::lstat(QFile::encodeName(media).constData(), &status) == 0 && S_ISDIR(status.st_mode);
        const Loaded lists[] = {clips.state, collections.state, definitions.state, records.state};
        const bool listsRead =
            std::none_of(std::begin(lists), std::end(lists), [](Loaded state) { return state == Loaded::SetAside; });
        if (mediaIsAFolder && listsRead) {
            QSet<QString> named = namedInSettings;
            QSet<QString> studioFolders;
            const auto addCollection = [&](const QString& name) { studioFolders.insert(AttachmentCopy::collectionFolderName(name)); };
            for (const Clip& clip : std::as_const(clips.items)) {
                for (const QString& file : clip.files) named.insert(QDir::cleanPath(file));
                for (const QString& group : clip.allGroups()) addCollection(group);
            }
            for (const CollectionRecord& record : std::as_const(records.items))
                for (const QString& file : record.files) named.insert(QDir::cleanPath(file));
            for (const QString& name : std::as_const(collections.items)) addCollection(name);
            for (const CollectionDefinition& definition : std::as_const(definitions.items)) addCollection(definition.name);
            for (const QString& path : earlier.paths) {
                if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path || named.contains(path)) continue;
                const QFileInfo info(path);
                if (info.absolutePath() != media || !AttachmentCopy::isCopyName(info.fileName())) continue;
                const QByteArray native = QFile::encodeName(path);
                if (::lstat(native.constData(), &status) != 0) continue;
                if (S_ISREG(status.st_mode)) ::unlink(native.constData());
                else if (S_ISDIR(status.st_mode) && !studioFolders.contains(info.fileName())) QDir(path).removeRecursively();
            }
        }
        journal.forgetEarlier(earlier.paths);
    }

    void readLibrary() {
        read(definitionsFile, AtomicFile::listLimit, arrayOf(collectionDefinitionFromJson), definitions);
        read(recordsFile, AtomicFile::listLimit, arrayOf(collectionRecordFromJson), records);
    }


    // Another folder's shortcuts, nothing set aside: a source of a take-over is never changed.
    static std::optional<QList<Clip>> readSource(const QString& folder) {
        const AtomicFile::Contents contents = AtomicFile::map(joined(folder, clipsFile), AtomicFile::listLimit);
        QList<Clip> clips;
        if (contents.state != AtomicFile::State::Read || !decodeClipArray(contents.data, clips) || !contents.intact())
            return std::nullopt;
        return clips;
    }
};

// Older data a new profile may take over once the user agrees.
struct DB::TakeOver {
    quint64 activation = 0;
    QString profile;
    QList<Clip> clips;
    QString media;               // the source's attachments folder
    QString collectionsKey;      // where the source's collection names are kept
    QString flagKey;             // set once taken
};

DB::DB(Defaults& defaults, QString dataFolder, QObject* parent) : DB(defaults, std::move(dataFolder), Loading::Blocking, parent) {}

DB::DB(Defaults& defaults, QString dataFolder, Loading loading, QObject* parent)
    : QObject(parent),
      m_defaults(defaults),
      m_files(new FileQueue(loading == Loading::Background, this)),
      m_dataFolder(QDir::cleanPath(dataFolder)) {
    m_dir = m_dataFolder;
    connect(m_files, &FileQueue::writeFailed, this, [this](const QString& path, const QString& reason) {
        emit writeFailed(QFileInfo(path).fileName(), reason);
    });
    // Settings that had to be set aside are the store's news too: the window shows them with the rest.
    if (!m_defaults.notice().isEmpty()) addNotice(m_defaults.notice());
    const QString folder = m_dir;
    startRead([folder, named = mediaNamedIn(m_defaults, joined(folder, attachmentsFolder))](FolderRead& read) {
        read.folder = folder;
        read.namedInSettings = named;
        // Older versions left the whole data folder readable by every user of the machine.
        AtomicFile::restrictToOwner(folder);
        // What writes cut short left where the user chose to write.
        if (const std::optional<QString> kept = AtomicFile::removeNotedUnfinished(joined(folder, unfinishedWritesFile)))
            read.noteSetAsideJournal(unfinishedWritesFile, *kept);
        read.readAll();
    }, [this](FolderRead& read) { applyStartUp(read); });
}

DB::DB(QObject* parent) : DB(Defaults::shared(), defaultDataFolder(), parent) {}

DB::~DB() { m_files->finish(); }

QString DB::unsavedCopiesJournal() const { return m_dir.isEmpty() ? QString() : joined(m_dir, unsavedCopiesFile); }

QString DB::defaultDataFolder() {
    const QString overridden = qEnvironmentVariable("NUBO_DATA_DIR");
    if (!overridden.isEmpty()) return QDir::cleanPath(overridden);
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Nubo");
}

// ---- reading ------------------------------------------------------------------------------

void DB::startRead(std::function<void(FolderRead&)> read, std::function<void(FolderRead&)> apply) {
    const quint64 activation = m_activation;
    setLoaded(false);
    if (!m_files->inBackground()) {
        FolderRead result;
        read(result);
        takeNews(result);
        apply(result);
        setLoaded(true);
        return;
    }
    // Queued behind the pending writes, so it reads what they wrote.
    auto result = std::make_shared<FolderRead>();
    QPointer<DB> self(this);
    m_files->run([self, result, read = std::move(read), apply = std::move(apply), activation] {
        read(*result);
        QMetaObject::invokeMethod(self, [self, result, apply, activation] {
            if (!self) return;
            self->takeNews(*result);   // a file set aside is news even when a newer load owns the store
            if (activation != self->m_activation) return;
            apply(*result);
            self->setLoaded(true);
        }, Qt::QueuedConnection);
    });
}

void DB::takeNews(const FolderRead& read) {
    for (const QString& text : read.notices) addNotice(text);
    m_keepOut += read.keepOut;
}

void DB::setLoaded(bool loaded) {
    if (m_loaded == loaded) return;
    m_loaded = loaded;
    emit loadedChanged(loaded);
}

bool DB::refuseWhileLoading() const {
    if (m_loaded) return false;
    qWarning("DB: a change before the library was read is ignored");
    return true;
}

void DB::applyStartUp(FolderRead& read) {
    m_hiddenCollections = m_defaults.stringList(hiddenKey).value_or(QStringList());
    emit hiddenCollectionsChanged();

    // The folder's own list first: the copy in the settings may be older or lost.
    const bool fromFile = read.collections.state == Loaded::Decoded;
    QStringList collections = fromFile ? read.collections.items
                                       : m_defaults.stringList(collectionsKey).value_or(builtInCollections());
    for (const QString& builtIn : builtInCollections())
        if (!collections.contains(builtIn, Qt::CaseSensitive)) collections.append(builtIn);
    const bool asRead = fromFile && collections == read.collections.items;
    if (asRead) m_defaults.setStringList(m_collectionDefaultsKey, collections);   // the settings' copy follows the file
    assignCollections(std::move(collections), !asRead);

    if (read.clips.items.isEmpty())
        assignClips(defaultClips(), true);
    else
        assignClips(std::move(read.clips.items), false);   // just read: writing it back changes nothing
    applyLibrary(read);
}

void DB::addNotice(const QString& text) {
    m_notice = m_notice.isEmpty() ? text : m_notice + QLatin1Char('\n') + text;
    emit noticeChanged();
}

void DB::clearNotice() {
    if (m_notice.isEmpty()) return;
    m_notice.clear();
    emit noticeChanged();
}

// ---- writing ------------------------------------------------------------------------------

QString DB::notLoadedReason() { return QStringLiteral("the library is still loading."); }

QString DB::saveFailedMessage(const QString& reason) {
    const QString named = UnsavedFiles::notice(reason);
    // A change refused before any write (the library still loading) names no file.
    return named.isEmpty() ? QStringLiteral("Could not save shortcuts: ") + reason : named;
}

void DB::writeFile(const QString& name, FileQueue::Encode encode) {
    // Signed out: nothing is written until the next profile is active.
    if (m_dir.isEmpty()) return;
    const QString path = joined(m_dir, name);
    if (m_keepOut.contains(path)) {
        m_files->refuse(path, QStringLiteral("%1 could not be read and is left as it was.").arg(name));
        return;
    }
    m_files->write(path, std::move(encode));
}

void DB::flush() { m_files->flush(); }

void DB::finishWrites() { m_files->finish(); }

void DB::writeFailedAgain() {
    if (m_dir.isEmpty()) return;
    for (const QString& name : listFiles())
        m_files->writeAgain(joined(m_dir, name));
}

void DB::whenWritten(FileQueue::Mark since, QObject* context, std::function<void(const QString&)> done) {
    m_files->whenWritten(since, context, std::move(done));
}

void DB::save() {
    if (!refuseWhileLoading()) writeClips();
}

void DB::writeClips() {
    writeFile(clipsFile, [clips = m_clips] { return encodeClipArray(clips); });   // a shared copy: O(1)
}

void DB::writeCollections() {
    if (m_dir.isEmpty()) return;
    m_defaults.setStringList(m_collectionDefaultsKey, m_collections);
    writeFile(collectionsFile, [collections = m_collections] {
        return QJsonDocument(QJsonArray::fromStringList(collections)).toJson(QJsonDocument::Compact);
    });
}

void DB::saveCollectionLibrary() {
    if (!refuseWhileLoading()) writeLibrary();
}

void DB::writeLibrary() {
    writeDefinitions();
    writeRecords();
}

void DB::writeDefinitions() {
    writeFile(definitionsFile, [dir = m_dir, definitions = m_collectionDefinitions] {
        AtomicFile::makeFolder(dir);
        return encodeArray(definitions);
    });
}

// Written only when they changed: 100,000 records are tens of megabytes.
void DB::writeRecords() {
    writeFile(recordsFile, [dir = m_dir, records = m_collectionRecords] {
        AtomicFile::makeFolder(dir);
        return encodeCollectionRecordArray(records);
    });
}

// ---- fields -------------------------------------------------------------------------------

void DB::assignClips(QList<Clip> clips, bool write) {
    QList<Clip> replaced = std::exchange(m_clips, std::move(clips));
    if (write) writeClips();
    // Freeing 100,000 shortcuts costs the window a frame: let the queue's thread do it.
    if (m_files->inBackground() && !replaced.isEmpty()) m_files->run([replaced = std::move(replaced)] {});
    emit clipsChanged();
}

void DB::setClips(QList<Clip> clips) {
    if (refuseWhileLoading()) return;
    assignClips(std::move(clips), true);
}

void DB::assignCollections(QStringList collections, bool write) {
    m_collections = std::move(collections);
    if (write) writeCollections();
    emit collectionsChanged();
}

void DB::setCollections(QStringList collections) {
    if (refuseWhileLoading()) return;
    assignCollections(std::move(collections));
}

void DB::setSearch(QString search) {
    if (search == m_search) return;
    m_search = std::move(search);
    emit searchChanged();
}

void DB::setCollectionDefinitions(QList<CollectionDefinition> definitions) {
    if (refuseWhileLoading()) return;
    m_collectionDefinitions = std::move(definitions);
    writeDefinitions();
    emit collectionDefinitionsChanged();
}

void DB::setCollectionRecords(QList<CollectionRecord> records) {
    if (refuseWhileLoading()) return;
    m_collectionRecords = std::move(records);
    writeRecords();
    emit collectionRecordsChanged();
}

void DB::setHiddenCollections(QStringList hidden) {
    if (refuseWhileLoading()) return;
    m_hiddenCollections = std::move(hidden);
    if (!m_dir.isEmpty()) m_defaults.setStringList(m_hiddenDefaultsKey, m_hiddenCollections);
    emit hiddenCollectionsChanged();
}

// ---- collection library -------------------------------------------------------------------

void DB::loadCollectionLibrary() {
    const QString folder = m_dir;
    startRead([folder](FolderRead& read) {
        read.folder = folder;
        read.readLibrary();
    }, [this](FolderRead& read) { applyLibrary(read); });
}

void DB::applyLibrary(FolderRead& read) {
    // Both files were read before anything is written, so no write replaces a file not yet read.
    QList<CollectionDefinition> definitions = std::move(read.definitions.items);
    QList<CollectionRecord> records = std::move(read.records.items);
    bool changed = false;
    if (read.definitions.state != Loaded::Decoded) {
        definitions.clear();
        for (const QString& name : std::as_const(m_collections)) definitions.append(emptyDefinition(name));
        changed = true;
    }
    if (read.records.state != Loaded::Decoded) {
        records = recordsFromClips(m_clips);
        changed = true;
    }
    if (appendMissingDefinitions(definitions, m_collections)) changed = true;

    m_collectionDefinitions = std::move(definitions);
    m_collectionRecords = std::move(records);
    if (changed) writeLibrary();   // files that loaded unchanged are left as they are
    emit collectionDefinitionsChanged();
    emit collectionRecordsChanged();
}

// ---- activation ---------------------------------------------------------------------------

void DB::activateProfile(const QString& identity, const std::optional<QString>& legacyEmail) {
    writeFailedAgain();   // what the profile being left could not write yet
    ++m_activation;
    m_copyingMedia = false;
    const QString root = m_dataFolder;
    const QString slug = wexaProfileSlug(identity);
    const QString profile = joined(joined(root, profilesFolder), slug);
    if (m_offer && m_offer->profile != profile) m_offer.reset();

    // Nothing of the previous profile stays in view while this one loads.
    if (m_files->inBackground() && !m_clips.isEmpty()) {
        m_clips.clear();
        m_collectionRecords.clear();
        emit clipsChanged();
        emit collectionRecordsChanged();
    }

    // Which older sources may still be taken over is the settings' call, made here.
    const std::optional<QString> legacyProfile =
        legacyEmail && !m_defaults.boolValue(legacyProfileMovedKey).value_or(false)
            ? std::optional(joined(joined(root, profilesFolder), wexaProfileSlug(*legacyEmail)))
            : std::nullopt;
    const bool rootUnclaimed = !m_defaults.boolValue(legacyDataClaimedKey).value_or(false);
    startRead([profile, root, legacyProfile, rootUnclaimed,
               named = mediaNamedIn(m_defaults, joined(profile, attachmentsFolder))](FolderRead& read) {
        read.folder = profile;
        read.namedInSettings = named;
        read.readAll();
        if (read.clips.state != Loaded::Missing) return;   // an existing profile is never migrated into
        if (legacyProfile) read.legacyProfileClips = FolderRead::readSource(*legacyProfile);
        else if (rootUnclaimed)
            read.rootClips = FolderRead::readSource(root).value_or(QList<Clip>());
    }, [this, slug, legacyProfile](FolderRead& read) {
        if (read.legacyProfileClips) {
            m_offer.reset(new TakeOver{.activation = m_activation, .profile = read.folder,
                                       .clips = std::move(*read.legacyProfileClips),
                                       .media = joined(*legacyProfile, attachmentsFolder),
                                       .collectionsKey = collectionsKey + QLatin1Char('.') +
                                                         QFileInfo(*legacyProfile).fileName(),
                                       .flagKey = legacyProfileMovedKey});
        } else if (read.rootClips && !onlySeededDefaults(*read.rootClips)) {
            m_offer.reset(new TakeOver{.activation = m_activation, .profile = read.folder,
                                       .clips = std::move(*read.rootClips),
                                       .media = joined(m_dataFolder, attachmentsFolder),
                                       .collectionsKey = collectionsKey, .flagKey = legacyDataClaimedKey});
        } else if (read.rootClips) {
            // Nothing but the seeded defaults: they go to the first profile as before.
            read.clips.items = std::move(*read.rootClips);
            m_defaults.setStringList(collectionsKey + QLatin1Char('.') + slug,
                                     m_defaults.stringList(collectionsKey).value_or(builtInCollections()));
            m_defaults.setBool(legacyDataClaimedKey, true);
        }
        const bool offered = m_offer && m_offer->activation == m_activation;
        if (m_offer) m_offer->activation = m_activation;   // an earlier offer of this profile still stands
        applyActivation(read, slug);
        if (offered) emit takeOverOffered();
    });
}

void DB::applyActivation(FolderRead& read, const QString& slug) {
    // The window shows what the files hold now; an older write that failed no longer stands for it.
    for (const QString& name : listFiles())
        m_files->forget(joined(read.folder, name));
    m_dir = read.folder;
    emit dirChanged();
    m_collectionDefaultsKey = collectionsKey + QLatin1Char('.') + slug;
    m_hiddenDefaultsKey = hiddenKey + QLatin1Char('.') + slug;
    m_hiddenCollections = m_defaults.stringList(m_hiddenDefaultsKey).value_or(QStringList());
    m_defaults.setStringList(m_hiddenDefaultsKey, m_hiddenCollections);
    emit hiddenCollectionsChanged();
    // The profile's own list wins over the settings' copy, which may be older or lost.
    if (read.collections.state == Loaded::Decoded) {
        m_defaults.setStringList(m_collectionDefaultsKey, read.collections.items);
        assignCollections(std::move(read.collections.items), false);
    } else {
        assignCollections(m_defaults.stringList(m_collectionDefaultsKey).value_or(builtInCollections()));
    }
    // While a take-over waits for an answer the profile stays new, so it is offered again next time.
    const bool waiting = m_offer && m_offer->profile == read.folder;
    assignClips(std::move(read.clips.items), read.clips.state != Loaded::Decoded && !waiting);
    applyLibrary(read);
}

QString DB::takeOverQuestion() const {
    if (!m_offer) return {};
    return (m_offer->clips.size() == 1
                ? QStringLiteral("1 shortcut from an earlier profile on this computer was found. "
                                 "Import it into this account?")
                : QStringLiteral("%1 shortcuts from an earlier profile on this computer were found. "
                                 "Import them into this account?")
                      .arg(m_offer->clips.size()));
}

void DB::acceptTakeOver() {
    if (!m_offer || m_offer->activation != m_activation || !m_loaded) return;
    const std::unique_ptr<TakeOver> offer = std::move(m_offer);
    QStringList collections = m_defaults.stringList(offer->collectionsKey).value_or(QStringList());
    for (const QString& name : std::as_const(m_collections))
        if (!collections.contains(name, Qt::CaseInsensitive)) collections << name;
    if (collections != m_collections) {
        setCollections(std::move(collections));
        QList<CollectionDefinition> definitions = m_collectionDefinitions;
        if (appendMissingDefinitions(definitions, m_collections)) setCollectionDefinitions(std::move(definitions));
    }
    setClips(offer->clips + m_clips);
    m_defaults.setBool(offer->flagKey, true);
    startMediaCopy(offer->media, joined(m_dir, attachmentsFolder), m_activation);
}

void DB::declineTakeOver() {
    if (!m_offer) return;
    const bool current = m_offer->activation == m_activation && m_loaded;
    m_offer.reset();
    if (current) save();   // the profile now stands on its own and is not asked again
}

void DB::unloadProfile() {
    writeFailedAgain();   // a sign-out keeps what the window showed, as a quit does
    ++m_activation;   // a media copy or a load still running no longer touches the store
    m_copyingMedia = false;
    m_offer.reset();
    m_dir.clear();
    emit dirChanged();
    m_clips.clear();
    m_collections.clear();
    m_search.clear();
    m_collectionDefinitions.clear();
    m_collectionRecords.clear();
    m_hiddenCollections.clear();
    emit clipsChanged();
    emit collectionsChanged();
    emit searchChanged();
    emit collectionDefinitionsChanged();
    emit collectionRecordsChanged();
    emit hiddenCollectionsChanged();
}

void DB::startMediaCopy(const QString& from, const QString& to, quint64 activation) {
    m_copyingMedia = true;
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    // Attachment folders can be large: copy off the main thread, then point the
    // shortcuts at the copies here. Until then they keep the source paths, which
    // stay valid because a take-over never removes its source.
    workerPool()->start([promise, from, to] {
        copyMediaFolder(from, to);
        promise->finish();
    });
    whenFinished(done, this, [this, from, to, activation] {
        if (activation != m_activation) return;   // another profile owns the store now
        m_copyingMedia = false;
        QList<Clip> clips = m_clips;
        if (migrateAttachmentPaths(clips, from, to)) setClips(std::move(clips));
        emit mediaCopyFinished();
    });
}

// ---- derived views ------------------------------------------------------------------------

bool DB::isCollectionHidden(const QString& name) const {
    return m_hiddenCollections.contains(name, Qt::CaseInsensitive);
}

QStringList DB::visibleCollections() const {
    if (m_hiddenCollections.isEmpty()) return m_collections;
    QStringList visible;
    for (const QString& name : m_collections)
        if (!isCollectionHidden(name)) visible.append(name);
    return visible;
}

QList<Clip> DB::availableClips() const {
    if (m_hiddenCollections.isEmpty()) return m_clips;
    QList<Clip> available;
    for (const Clip& clip : m_clips) {
        const QStringList groups = clip.allGroups();
        if (std::any_of(groups.cbegin(), groups.cend(), [this](const QString& g) { return !isCollectionHidden(g); }))
            available.append(clip);
    }
    return available;
}

QList<Clip> DB::found() const {
    const QList<Clip> available = availableClips();
    if (const auto request = parseBatchTrigger(m_search)) return resolveBatch(*request, available);
    const QString base = parseStyledTrigger(m_search).base;
    QList<Clip> matches;
    for (const Clip& clip : available) {
        if (clip.key.contains(base, Qt::CaseInsensitive) || clip.name.contains(base, Qt::CaseInsensitive) ||
            clip.text.contains(base, Qt::CaseInsensitive))
            matches.append(clip);
    }
    return matches;
}

}  // namespace nubo
