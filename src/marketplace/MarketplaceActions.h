#pragma once

#include "core/Clip.h"
#include "core/FileQueue.h"
#include "core/Result.h"
#include "marketplace/MarketplaceListing.h"
#include "marketplace/SharePackageFolder.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace nubo {

class DB;
class MarketplaceStore;
class ShareMenu;

// The window's marketplace actions: installing a free starter pack,
// publishing a collection as a listing, sharing a listing's package and
// storing (and optionally publishing) the shortcuts the collection builder
// made. They change the profile through the store only and report in the
// notice line; packages are built in the background.
class MarketplaceActions : public QObject {
    Q_OBJECT
public:
    struct Parts {
        DB& db;
        MarketplaceStore& store;
        ShareMenu& menu;
        std::function<QString()> currentUsername;
        std::function<void(const QString&)> setNotice;
        std::function<void(const QString& section)> setSection;
        std::function<void(const QString& collection)> setCollectionFilter;
        // Renders `emoji` into an animated GIF at `path`; the reason when it could not.
        std::function<Result<bool>(const QString& emoji, const QString& path)> createGIF;
    };
    // Prices beyond this are typing mistakes, not asking prices.
    static constexpr double highestPriceINR = 1e9;

    explicit MarketplaceActions(Parts parts, QObject* parent = nullptr);

    void installMarketplacePack(const QString& pack);
    void publishMarketplaceCollection(const QString& collection, const QString& title, double priceINR);
    void shareMarketplaceListing(const MarketplaceListing& listing, std::optional<QList<Clip>> clips = std::nullopt);
    // Stores the shortcuts with codes made unique (new ids), and publishes
    // them when `publishTitle` is given. Returns the codes stored, in order.
    QStringList commitGeneratedCollection(QList<Clip> clips, const QString& collection,
                                          const std::optional<QString>& publishTitle, double priceINR);
    // The storing half of commitGeneratedCollection: `clips` get new ids, unique
    // codes and their collection; nothing when the profile cannot take them (the
    // notice, and `refusal` when given, say why). Returns the codes stored, in order;
    // `newCollections`, when given, receives the collection names it added.
    QStringList storeGeneratedShortcuts(QList<Clip>& clips, const QString& collection, QString* refusal = nullptr,
                                        QStringList* newCollections = nullptr);
    // The showing half, once the store's writes since `since` (taken before the
    // storing half) have landed: opens the collection, or publishes the stored
    // `clips` when `publishTitle` is given. When the write failed, that is said
    // (with, for a publish, that nothing was published), the window stays where
    // it is and the shortcuts are taken back out of the store, so whoever still
    // holds them can hand them over again without a second copy; so are the
    // `newCollections` the storing half added, unless something else was put in
    // one since. `done` hears first: an empty text, or what the notice says.
    void showStoredCollection(const QList<Clip>& clips, const QString& collection,
                              const std::optional<QString>& publishTitle, double priceINR, FileQueue::Mark since,
                              std::function<void(const QString& notSaved)> done = {},
                              const QStringList& newCollections = {});
    // Opens "Collections" on `collection` and, once the writes since `since`
    // have landed, says how many shortcuts were added (or `added` when given),
    // or why they were not saved.
    void showAddedShortcuts(qsizetype count, const QString& collection, FileQueue::Mark since,
                            const QString& added = {});

    // The shortcuts that have `collection` among their collections, ignoring case.
    static QList<Clip> clipsOf(const QList<Clip>& clips, const QString& collection);

private:
    // Returns the names it added.
    QStringList addMissingCollections(const QStringList& names);
    // Removes the shortcuts with the ids of `clips` from the store, and those of
    // `newCollections` that nothing is in now.
    void takeBack(const QList<Clip>& clips, const QStringList& newCollections);

    Parts m_parts;
    SharePackageFolder m_packages;
};

}  // namespace nubo
