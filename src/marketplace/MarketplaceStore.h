#pragma once

#include "marketplace/MarketplaceListing.h"

#include <QList>
#include <QObject>
#include <QString>

namespace nubo {

// The profile's marketplace listings, newest first, kept in
// "marketplace-listings.json" of the profile folder. Main thread only.
class MarketplaceStore : public QObject {
    Q_OBJECT
public:
    static inline const QString fileName = QStringLiteral("marketplace-listings.json");

    explicit MarketplaceStore(QObject* parent = nullptr);

    const QList<MarketplaceListing>& listings() const { return m_listings; }
    QString fileURL() const { return m_fileURL; }

    // Binds the store to `directory`'s file and reads it. Only a missing file
    // reads as empty; one that cannot be read or decoded is set aside first,
    // and the notice says so.
    void load(const QString& directory);
    // After a sign-out: no listings and no file until the next load.
    void unload();
    // Puts `listing` first and saves. True only once the file holds it; otherwise
    // the list stays as it was and `failure`, when given, receives the reason
    // (the caller tells the user, who must not see a listing that is not kept).
    bool add(const MarketplaceListing& listing, QString* failure = nullptr);
    // Writes the list; nothing before the first load, nor while a file that
    // could not be set aside must stay untouched. A failed write is told
    // through `notice`, the list in memory stays as it is.
    void save();

signals:
    void listingsChanged();
    void notice(const QString& text);

private:
    bool write(const QList<MarketplaceListing>& listings, QString* failure) const;

    QList<MarketplaceListing> m_listings;
    QString m_fileURL;
    bool m_protected = false;
};

}  // namespace nubo
