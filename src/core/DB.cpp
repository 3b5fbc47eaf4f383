#include "core/DB.h"
#include "core/TextCharacters.h"

#include "core/AtomicFile.h"
#include "core/ShortcutBatchRequest.h"
#include "core/BuiltInCollections.h"
#include "core/ClipArrayWriter.h"
#include "core/Defaults.h"
#include "core/ParallelJsonArray.h"
#include "core/ProfileActivation.h"
#include "core/TriggerGrammar.h"
#include "core/WhenFinished.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPromise>
#include <QStandardPaths>
#include <QTextBoundaryFinder>
#include <QThreadPool>

#include <memory>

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

bool readArray(const QString& path, QList<Clip>& out) {
    const AtomicFile::Contents contents = AtomicFile::read(path);
    return contents.state == AtomicFile::State::Read && ParallelJsonArray::decode(contents.data, clipFromJson, out);
}

QString joined(const QString& folder, const QString& name) { return folder + QLatin1Char('/') + name; }

}  // namespace

DB::DB(Defaults& defaults, QString dataFolder, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_dataFolder(QDir::cleanPath(dataFolder)) {
    m_dir = m_dataFolder;
    m_hiddenCollections = m_defaults.stringList(hiddenKey).value_or(QStringList());

    QStringList collections = m_defaults.stringList(collectionsKey).value_or(builtInCollections());
    for (const QString& builtIn : builtInCollections())
        if (!collections.contains(builtIn, Qt::CaseSensitive)) collections.append(builtIn);
    // The folder first, so the start-up writes below land; each file is written once.
    QDir().mkpath(m_dir);
    assignCollections(std::move(collections));

    QList<Clip> clips;
    loadArray(joined(m_dir, clipsFile), clipFromJson, clips);
    if (clips.isEmpty())
        assignClips(defaultClips(), true);
    else
        assignClips(std::move(clips), false);   // just read: writing it back changes nothing
    loadCollectionLibrary();
}

DB::DB(QObject* parent) : DB(Defaults::shared(), defaultDataFolder(), parent) {}

QString DB::defaultDataFolder() {
    const QString overridden = qEnvironmentVariable("NUBO_DATA_DIR");
    if (!overridden.isEmpty()) return QDir::cleanPath(overridden);
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Nubo");
}

// ---- reading ------------------------------------------------------------------------------

template <typename T, typename Decode>
DB::Loaded DB::loadArray(const QString& path, Decode decode, QList<T>& out) {
    const AtomicFile::Contents contents = AtomicFile::read(path);
    if (contents.state == AtomicFile::State::Missing) return Loaded::Missing;
    if (contents.state == AtomicFile::State::Read && ParallelJsonArray::decode(contents.data, decode, out))
        return Loaded::Decoded;
    return setAsideUnreadable(path);
}

DB::Loaded DB::setAsideUnreadable(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const QString kept = AtomicFile::setAside(path);
    if (kept.isEmpty()) {
        // Neither renamed nor copied: the only safe course is to leave it alone.
        m_keepOut.insert(path);
        addNotice(QStringLiteral("Could not read %1 and could not set it aside; it will not be changed.")
                      .arg(name));
    } else {
        addNotice(QStringLiteral("Could not read %1. It was set aside as %2 and defaults are used.")
                      .arg(name, QFileInfo(kept).fileName()));
    }
    return Loaded::SetAside;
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

bool DB::writeFile(const QString& path, const QByteArray& data) {
    // Signed out: nothing is written until the next profile is active.
    if (m_dir.isEmpty() || m_keepOut.contains(path)) return false;
    return AtomicFile::write(path, data);
}

void DB::save() { writeFile(joined(m_dir, clipsFile), encodeClipArray(m_clips)); }

void DB::writeCollections() {
    if (m_dir.isEmpty()) return;
    m_defaults.setStringList(m_collectionDefaultsKey, m_collections);
    writeFile(joined(m_dir, collectionsFile), QJsonDocument(QJsonArray::fromStringList(m_collections)).toJson(QJsonDocument::Compact));
}

void DB::saveCollectionLibrary() {
    QDir().mkpath(m_dir);
    writeFile(joined(m_dir, definitionsFile), encodeArray(m_collectionDefinitions));
    writeFile(joined(m_dir, recordsFile), encodeArray(m_collectionRecords));
}

// ---- fields -------------------------------------------------------------------------------

void DB::assignClips(QList<Clip> clips, bool write) {
    m_clips = std::move(clips);
    if (write) save();
    emit clipsChanged();
}

void DB::setClips(QList<Clip> clips) { assignClips(std::move(clips), true); }

void DB::assignCollections(QStringList collections) {
    m_collections = std::move(collections);
    writeCollections();
    emit collectionsChanged();
}

void DB::setCollections(QStringList collections) { assignCollections(std::move(collections)); }

void DB::setSearch(QString search) {
    if (search == m_search) return;
    m_search = std::move(search);
    emit searchChanged();
}

void DB::setCollectionDefinitions(QList<CollectionDefinition> definitions) {
    m_collectionDefinitions = std::move(definitions);
    saveCollectionLibrary();
    emit collectionDefinitionsChanged();
}

void DB::setCollectionRecords(QList<CollectionRecord> records) {
    m_collectionRecords = std::move(records);
    saveCollectionLibrary();
    emit collectionRecordsChanged();
}

void DB::setHiddenCollections(QStringList hidden) {
    m_hiddenCollections = std::move(hidden);
    if (!m_dir.isEmpty()) m_defaults.setStringList(m_hiddenDefaultsKey, m_hiddenCollections);
    emit hiddenCollectionsChanged();
}

// ---- collection library -------------------------------------------------------------------

void DB::loadCollectionLibrary() {
    // Both files are read before anything is written, so no write replaces a file not yet read.
    QList<CollectionDefinition> definitions;
    QList<CollectionRecord> records;
    const Loaded definitionsLoaded =
        loadArray(joined(m_dir, definitionsFile), collectionDefinitionFromJson, definitions);
    const Loaded recordsLoaded = loadArray(joined(m_dir, recordsFile), collectionRecordFromJson, records);

    bool changed = false;
    if (definitionsLoaded != Loaded::Decoded) {
        definitions.clear();
        for (const QString& name : std::as_const(m_collections)) definitions.append(emptyDefinition(name));
        changed = true;
    }
    if (recordsLoaded != Loaded::Decoded) {
        records = recordsFromClips(m_clips);
        changed = true;
    }
    for (const QString& name : std::as_const(m_collections)) {
        const bool present = std::any_of(definitions.cbegin(), definitions.cend(), [&](const auto& d) {
            return d.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (present) continue;
        definitions.append(emptyDefinition(name));
        changed = true;
    }

    m_collectionDefinitions = std::move(definitions);
    m_collectionRecords = std::move(records);
    if (changed) saveCollectionLibrary();   // files that loaded unchanged are left as they are
    emit collectionDefinitionsChanged();
    emit collectionRecordsChanged();
}

// ---- activation ---------------------------------------------------------------------------

void DB::activateProfile(const QString& identity, const std::optional<QString>& legacyEmail) {
    const quint64 activation = ++m_activation;
    m_copyingMedia = false;
    const QString root = m_dataFolder;
    const QString slug = wexaProfileSlug(identity);
    const QString profile = joined(joined(root, profilesFolder), slug);
    QDir().mkpath(profile);

    QList<Clip> clips;
    std::optional<std::pair<QString, QString>> mediaMove;   // from, to
    const QString profileAttachments = joined(profile, attachmentsFolder);
    const Loaded own = loadArray(joined(profile, clipsFile), clipFromJson, clips);
    if (own == Loaded::Decoded) {
        // An existing profile, even an empty one, is never migrated into.
    } else if (own == Loaded::SetAside) {
        // Its own shortcuts were unreadable: older data must not be mistaken for them.
    } else if (legacyEmail && !m_defaults.boolValue(legacyProfileMovedKey).value_or(false)) {
        const QString legacySlug = wexaProfileSlug(*legacyEmail);
        const QString legacy = joined(joined(root, profilesFolder), legacySlug);
        QList<Clip> legacyClips;
        if (readArray(joined(legacy, clipsFile), legacyClips)) {
            clips = std::move(legacyClips);
            mediaMove = {joined(legacy, attachmentsFolder), profileAttachments};
            if (auto list = m_defaults.stringList(collectionsKey + QLatin1Char('.') + legacySlug))
                m_defaults.setStringList(collectionsKey + QLatin1Char('.') + slug, *list);
            m_defaults.setBool(legacyProfileMovedKey, true);
        }
    } else if (!m_defaults.boolValue(legacyDataClaimedKey).value_or(false)) {
        readArray(joined(root, clipsFile), clips);   // unreadable: the take-over still completes, empty
        mediaMove = {joined(root, attachmentsFolder), profileAttachments};
        m_defaults.setStringList(collectionsKey + QLatin1Char('.') + slug,
                                 m_defaults.stringList(collectionsKey).value_or(builtInCollections()));
        m_defaults.setBool(legacyDataClaimedKey, true);
    }

    m_dir = profile;
    emit dirChanged();
    m_collectionDefaultsKey = collectionsKey + QLatin1Char('.') + slug;
    m_hiddenDefaultsKey = hiddenKey + QLatin1Char('.') + slug;
    setHiddenCollections(m_defaults.stringList(m_hiddenDefaultsKey).value_or(QStringList()));
    assignCollections(m_defaults.stringList(m_collectionDefaultsKey).value_or(builtInCollections()));
    assignClips(std::move(clips), own != Loaded::Decoded);
    loadCollectionLibrary();

    if (mediaMove) startMediaCopy(mediaMove->first, mediaMove->second, activation);
}

void DB::unloadProfile() {
    ++m_activation;   // a media copy still running no longer touches the store
    m_copyingMedia = false;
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
    QThreadPool::globalInstance()->start([promise, from, to] {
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
