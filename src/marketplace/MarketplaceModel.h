#pragma once

#include "core/Clip.h"
#include "marketplace/MarketplaceListing.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace nubo {

class DB;
class MarketplaceStore;

// What the Marketplace page shows: the starter packs and listings that pass
// the search and the category, whether each pack is installed, and the
// publish form's collections, title and price. Installed state and eligible
// collections follow the stores' changes: counted once per change, in the
// background over shared copies (a large library takes tens of milliseconds),
// and only the newest count is applied; nothing is worked out per paint.
class MarketplaceModel : public QObject {
    Q_OBJECT
public:
    struct Pack {
        QString identifier;
        QString title;
        QString description;
        int count = 0;
        QString collection;
        QString symbol;
        QString icon;       // three emoji
        QString keywords;
    };
    static const QStringList& categoryOptions();
    static const std::array<Pack, 2>& packs();

    // What one count of the library finds.
    struct Shelf {
        std::array<bool, 2> installed{};
        QStringList eligible;
    };
    static Shelf countShelf(const QList<Clip>& clips, const QStringList& collections);

    MarketplaceModel(DB& db, MarketplaceStore& store, QObject* parent = nullptr);

    QString search() const { return m_search; }
    void setSearch(const QString& search);
    QString category() const { return m_category; }
    void setCategory(const QString& category);

    bool isInstalled(const QString& pack) const;
    QList<Pack> visiblePacks() const;
    QList<MarketplaceListing> visibleListings() const;
    qsizetype listingCount() const;

    // The publish form.
    const QStringList& eligibleCollections() const { return m_eligible; }
    QString selectedCollection() const { return m_selectedCollection; }
    void chooseCollection(const QString& collection);
    QString listingTitle() const { return m_listingTitle; }
    void setListingTitle(const QString& title);
    QString price() const { return m_price; }
    void setPrice(const QString& price);
    // Each time the form comes on screen: a collection and a title to start
    // from (held until the first count has found the eligible collections).
    void applyFormDefaults();
    // A count of the stores' latest change is still running.
    bool isCounting() const { return m_appliedGeneration != m_countGeneration; }
    QString suggestedCategory() const;
    bool publishAllowed() const;

    // "," dropped, then one finite decimal number in C notation, nothing around it.
    static std::optional<double> parsePrice(const QString& text);
    // "FREE" for 0, else "₹" and the price in the user's notation, at most 2 decimals.
    static QString priceText(double priceINR);

signals:
    void changed();           // filters or stores: packs and listings
    void formChanged();       // the publish form's values

private:
    void refreshFromStore();
    void applyShelf(Shelf shelf);

    DB& m_db;
    MarketplaceStore& m_store;
    QString m_search;
    QString m_category = QStringLiteral("All");
    QString m_selectedCollection;
    QString m_listingTitle;
    QString m_price = QStringLiteral("0");
    std::array<bool, 2> m_installed{};
    QStringList m_eligible;
    quint64 m_countGeneration = 0;
    quint64 m_appliedGeneration = 0;
    bool m_defaultsWaiting = false;
};

}  // namespace nubo
