#include "marketplace/MarketplaceActions.h"

#include "core/AtomicFile.h"
#include "core/CountText.h"
#include "core/DB.h"
#include "core/ReasonText.h"
#include "core/SayOnceWritten.h"
#include "core/TriggerGrammar.h"
#include "core/UnsavedFiles.h"
#include "core/WhenFinished.h"
#include "marketplace/MarketplaceStarterPacks.h"
#include "marketplace/MarketplaceStore.h"
#include "marketplace/UniqueCode.h"
#include "marketplace/WexaShortcutShare.h"
#include "ui/IsolatedText.h"
#include "ui/ShareMenu.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace nubo {

namespace {

const QString collectionsSection = QStringLiteral("Collections");
const QString marketplaceSection = QStringLiteral("Marketplace");

bool containsIgnoringCase(const QStringList& names, const QString& name) { return names.contains(name, Qt::CaseInsensitive); }

// What the user reads when the listing could not be kept: every file not saved
// for that reason, and that nothing was published.
QString notPublishedMessage(const QString& reason) {
    return reasonSentence(UnsavedFiles::notice(reason, MarketplaceStore::fileName)) +
           QStringLiteral(" The listing was not published.");
}

QString addedText(qsizetype count) { return countText(count, QStringLiteral("shortcut")); }

}  // namespace

MarketplaceActions::MarketplaceActions(Parts parts, QObject* parent) : QObject(parent), m_parts(std::move(parts)) {}

QList<Clip> MarketplaceActions::clipsOf(const QList<Clip>& clips, const QString& collection) {
    QList<Clip> found;
    for (const Clip& clip : clips)
        if (containsIgnoringCase(clip.allGroups(), collection)) found.append(clip);
    return found;
}

QStringList MarketplaceActions::addMissingCollections(const QStringList& names) {
    QStringList collections = m_parts.db.collections();
    const qsizetype before = collections.size();
    for (const QString& name : names)
        if (!containsIgnoringCase(collections, name)) collections.append(name);
    const QStringList added = collections.mid(before);
    if (!added.isEmpty()) m_parts.db.setCollections(std::move(collections));
    return added;
}

void MarketplaceActions::installMarketplacePack(const QString& pack) {
    // Checked before any GIF is drawn: the store would refuse the shortcuts and
    // leave the files behind.
    if (!m_parts.db.isLoaded()) {
        m_parts.setNotice(DB::saveFailedMessage(DB::notLoadedReason()));
        return;
    }
    const bool emoticons = pack == u"emoticons";
    const QString collection = emoticons ? QStringLiteral("Emoticons") : QStringLiteral("GIFs");
    const QString media = QDir(m_parts.db.dir()).filePath(DB::attachmentsFolder);
    if (QString failure; !emoticons && !AtomicFile::makeFolder(media, &failure)) {
        m_parts.setNotice(QStringLiteral("Could not create the media folder: %1.").arg(failure));
        return;
    }
    QList<Clip> list = m_parts.db.clips();
    QSet<QString> taken;
    for (const Clip& clip : list) taken.insert(clip.key.toLower());
    int added = 0;
    int failed = 0;
    QString whyFailed;   // the first failure's reason: the rest are most likely the same
    const auto& rows = emoticons ? MarketplaceStarterPacks::emoticons() : MarketplaceStarterPacks::gifs();
    for (const MarketplaceStarterPacks::Row& row : rows) {
        const QString code = collectionTrigger(u'/' + row.shortcut, collection);
        if (taken.contains(code.toLower())) continue;
        Clip clip{.key = code, .name = row.name, .text = row.emoji, .group = collection};
        if (!emoticons) {
            const QString path = QDir(media).filePath(QStringLiteral("marketplace-") + row.shortcut + QStringLiteral(".gif"));
            // A GIF left by an earlier install is reused as it is.
            if (!QFileInfo::exists(path)) {
                const Result<bool> created = m_parts.createGIF ? m_parts.createGIF(row.emoji, path)
                                                               : Result<bool>(Failure{{}, 0, {}});
                if (!created) {
                    if (++failed == 1) whyFailed = created.error();
                    continue;
                }
            }
            clip.name = row.name + QStringLiteral(" GIF");
            clip.text.clear();
            clip.files = {path};
            clip.directMediaPaste = true;
        }
        taken.insert(code.toLower());
        list.prepend(std::move(clip));
        ++added;
    }
    const FileQueue::Mark before = m_parts.db.writeMark();
    addMissingCollections({collection});
    m_parts.db.setClips(std::move(list));
    m_parts.setSection(collectionsSection);
    m_parts.setCollectionFilter(collection);
    // What was left out is said with what was added, and why.
    const QString because = whyFailed.trimmed().isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + reasonSentence(whyFailed);
    QString outcome;
    if (added > 0) {
        outcome = QStringLiteral("Added %1 to your collection.").arg(countText(added, isolatedText(collection) + QStringLiteral(" shortcut")));
        if (failed > 0)
            outcome += QStringLiteral(" %1 could not be created").arg(countText(failed, QStringLiteral("GIF file"))) + because;
    } else if (failed > 0)
        outcome = QStringLiteral("Some GIF files could not be created") + because + QStringLiteral(" Try again.");
    else
        outcome = QStringLiteral("This free collection is already in your shortcuts.");
    // "Added" only once the shortcuts are on disk.
    sayOnceWritten(m_parts.db, before, this, outcome, m_parts.setNotice);
}

void MarketplaceActions::publishMarketplaceCollection(const QString& collection, const QString& title, double priceINR) {
    const QList<Clip> clips = clipsOf(m_parts.db.clips(), collection);
    if (clips.isEmpty()) {
        m_parts.setNotice(QStringLiteral("That collection has no shortcuts to publish."));
        return;
    }
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty() || !(priceINR >= 0) || priceINR > highestPriceINR) {
        m_parts.setNotice(QStringLiteral("Enter a title and a valid INR price."));
        return;
    }
    const MarketplaceListing listing{.title = trimmed, .collection = collection, .priceINR = priceINR,
                                     .seller = m_parts.currentUsername(), .shortcutCount = clips.size()};
    // "Listing saved" only once the file holds it.
    m_parts.store.add(listing, this, [this, listing, clips](const QString& failure) {
        if (!failure.isEmpty()) return m_parts.setNotice(notPublishedMessage(failure));
        m_parts.setNotice(QStringLiteral("Listing saved. Preparing a shareable collection package\u2026"));
        shareMarketplaceListing(listing, clips);
    });
}

void MarketplaceActions::shareMarketplaceListing(const MarketplaceListing& listing, std::optional<QList<Clip>> clips) {
    const QList<Clip> chosen = clips ? *clips : clipsOf(m_parts.db.clips(), listing.collection);
    if (chosen.isEmpty()) {
        m_parts.setNotice(QStringLiteral("The shortcuts in this listing are no longer available."));
        return;
    }
    const double price = std::isfinite(listing.priceINR) ? listing.priceINR : 0;
    whenFinished(QtConcurrent::run([chosen, title = listing.title, price, folder = m_packages.path()] {
                     return WexaShortcutShare::makeArchive(chosen, title, folder, price);
                 }),
                 this, [this, price](const Result<QString>& zip) {
                     if (!zip) {
                         // The failure says what could not be prepared, and why.
                         m_parts.setNotice(zip.error());
                         return;
                     }
                     // The whole rupees, the fraction dropped toward zero.
                     const qint64 rupees = std::abs(price) < 9e18 ? qint64(std::trunc(price)) : 0;
                     m_packages.offer(*zip);
                     m_parts.setNotice(QStringLiteral("Collection package ready \u00B7 \u20B9%1 \u00B7 choose how to share it.")
                                           .arg(rupees));
                     m_parts.menu.share(*zip);
                 });
}

QStringList MarketplaceActions::storeGeneratedShortcuts(QList<Clip>& clips, const QString& collection,
                                                        QString* refusal, QStringList* newCollections) {
    const auto refuse = [&](const QString& why) {
        m_parts.setNotice(why);
        if (refusal) *refusal = why;
        return QStringList();
    };
    if (!m_parts.db.isLoaded()) return refuse(DB::saveFailedMessage(DB::notLoadedReason()));
    const QString name = collection.trimmed();
    if (name.isEmpty() || clips.isEmpty()) return refuse(QStringLiteral("There are no generated shortcuts to add."));
    QSet<QString> taken;
    for (const Clip& clip : m_parts.db.clips()) taken.insert(clip.key.toLower());
    QStringList codes;
    QStringList names;
    for (Clip& clip : clips) {
        // Generated shortcuts are new ones, whatever ids they came with.
        clip.id = QUuid::createUuid();
        clip.key = uniqueCode(normalizedTrigger(clip.key), taken, 2);
        if (!clip.groups || clip.groups->isEmpty()) {
            clip.group = name;
            clip.groups.reset();
        } else {
            const QStringList all = clip.allGroups();
            clip.group = all.value(0, name);
            clip.groups = all.size() >= 2 ? std::optional(all) : std::nullopt;
        }
        taken.insert(clip.key.toLower());
        codes.append(clip.key);
        for (const QString& group : clip.allGroups())
            if (!containsIgnoringCase(names, group)) names.append(group);
    }
    const QStringList added = addMissingCollections(names);
    if (newCollections) *newCollections = added;
    QList<Clip> all = clips;
    all.append(m_parts.db.clips());
    m_parts.db.setClips(std::move(all));
    return codes;
}

void MarketplaceActions::showAddedShortcuts(qsizetype count, const QString& collection, FileQueue::Mark since,
                                            const QString& added) {
    const QString name = collection.trimmed();
    m_parts.setSection(collectionsSection);
    m_parts.setCollectionFilter(name);
    const QString outcome = added.isEmpty() ? QStringLiteral("Added %1 to %2.").arg(addedText(count), isolatedText(name)) : added;
    sayOnceWritten(m_parts.db, since, this, outcome, m_parts.setNotice);
}

QStringList MarketplaceActions::commitGeneratedCollection(QList<Clip> clips, const QString& collection,
                                                          const std::optional<QString>& publishTitle, double priceINR) {
    const FileQueue::Mark before = m_parts.db.writeMark();
    QStringList added;
    const QStringList codes = storeGeneratedShortcuts(clips, collection, nullptr, &added);
    if (!codes.isEmpty()) showStoredCollection(clips, collection, publishTitle, priceINR, before, {}, added);
    return codes;
}

void MarketplaceActions::takeBack(const QList<Clip>& clips, const QStringList& newCollections) {
    QSet<QUuid> ids;
    for (const Clip& clip : clips) ids.insert(clip.id);
    QList<Clip> kept = m_parts.db.clips();
    if (kept.removeIf([&](const Clip& clip) { return ids.contains(clip.id); }) > 0) m_parts.db.setClips(kept);
    // The names the store added go too, unless something was put in one since:
    // a shortcut, a record or a definition of the user's.
    const auto holdsSomething = [&](const QString& name) {
        const auto same = [&](const QString& other) { return other.compare(name, Qt::CaseInsensitive) == 0; };
        const QList<CollectionRecord>& records = m_parts.db.collectionRecords();
        const QList<CollectionDefinition>& definitions = m_parts.db.collectionDefinitions();
        return std::any_of(kept.cbegin(), kept.cend(),
                           [&](const Clip& clip) { return containsIgnoringCase(clip.allGroups(), name); }) ||
               std::any_of(records.cbegin(), records.cend(), [&](const auto& record) { return same(record.collection); }) ||
               std::any_of(definitions.cbegin(), definitions.cend(), [&](const auto& definition) { return same(definition.name); });
    };
    QStringList collections = m_parts.db.collections();
    const qsizetype before = collections.size();
    for (const QString& name : newCollections)
        if (!holdsSomething(name)) collections.removeAll(name);
    if (collections.size() != before) m_parts.db.setCollections(std::move(collections));
}

void MarketplaceActions::showStoredCollection(const QList<Clip>& clips, const QString& collection,
                                              const std::optional<QString>& publishTitle, double priceINR,
                                              FileQueue::Mark since, std::function<void(const QString&)> done,
                                              const QStringList& newCollections) {
    const QString name = collection.trimmed();
    // Shown, and published, only with its shortcuts on disk: a package of
    // shortcuts the profile lost would be a listing of nothing after the next start.
    const auto landed = [this, clips, name, publishTitle, priceINR, since, done, newCollections](const QString& notSaved,
                                                                                                 bool written) {
        if (!written) {
            takeBack(clips, newCollections);
            const QString why =
                publishTitle ? reasonSentence(notSaved) + QStringLiteral(" The listing was not published.") : notSaved;
            if (done) done(why);
            m_parts.setNotice(why);
            return;
        }
        if (done) done(QString());
        if (!publishTitle) return showAddedShortcuts(clips.size(), name, since);
        const double price = std::isfinite(priceINR) && priceINR >= 0 ? priceINR : 0;
        const MarketplaceListing listing{.title = *publishTitle, .collection = name, .priceINR = price,
                                         .seller = m_parts.currentUsername(), .shortcutCount = clips.size()};
        m_parts.store.add(listing, this, [this, listing, clips, name](const QString& notKept) {
            if (!notKept.isEmpty()) {
                // Nothing published: the shortcuts are on disk all the same, so the
                // collection shows them beside what went wrong.
                m_parts.setSection(collectionsSection);
                m_parts.setCollectionFilter(name);
                m_parts.setNotice(QStringLiteral("Added %1 to %2. ").arg(addedText(clips.size()), isolatedText(name)) +
                                  notPublishedMessage(notKept));
                return;
            }
            m_parts.setSection(marketplaceSection);
            m_parts.setNotice(
                QStringLiteral("Added %1 and published the collection package.").arg(addedText(clips.size())));
            shareMarketplaceListing(listing, clips);
        });
    };
    sayOnceWritten(m_parts.db, since, this, QString(), landed);
}

}  // namespace nubo
