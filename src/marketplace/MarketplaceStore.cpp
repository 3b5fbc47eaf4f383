#include "marketplace/MarketplaceStore.h"

#include "core/AtomicFile.h"
#include "core/StoredJson.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace nubo {

namespace {

std::optional<QList<MarketplaceListing>> decode(const QByteArray& data) {
    const QJsonDocument document = storedJson(data).value_or(QJsonDocument());
    if (!document.isArray()) return std::nullopt;
    QList<MarketplaceListing> listings;
    for (const QJsonValue& value : document.array()) {
        if (!value.isObject()) return std::nullopt;
        Result<MarketplaceListing> listing = listingFromJson(value.toObject());
        if (!listing) return std::nullopt;
        listings.append(std::move(listing).value());
    }
    return listings;
}

}  // namespace

MarketplaceStore::MarketplaceStore(QObject* parent) : QObject(parent) {}

void MarketplaceStore::load(const QString& directory) {
    m_fileURL = QDir(directory).filePath(fileName);
    m_protected = false;
    const AtomicFile::Contents contents = AtomicFile::read(m_fileURL, AtomicFile::settingsLimit);
    std::optional<QList<MarketplaceListing>> listings;
    if (contents.state == AtomicFile::State::Missing) listings.emplace();
    else if (contents.state == AtomicFile::State::Read) listings = decode(contents.data);
    if (!listings) {
        // Someone's listings are in there: keep them apart rather than write over them.
        const QString kept = AtomicFile::setAside(m_fileURL);
        m_protected = kept.isEmpty();
        emit notice(kept.isEmpty()
                        ? QStringLiteral("Could not read %1 and could not set it aside; it will not be changed.").arg(fileName)
                        : QStringLiteral("Could not read %1. It was set aside as %2.").arg(fileName, QFileInfo(kept).fileName()));
        listings.emplace();
    }
    m_listings = std::move(*listings);
    emit listingsChanged();
    save();
}

void MarketplaceStore::unload() {
    m_fileURL.clear();
    m_listings.clear();
    emit listingsChanged();
}

bool MarketplaceStore::add(const MarketplaceListing& listing, QString* failure) {
    if (m_fileURL.isEmpty() || m_protected) {
        if (failure)
            *failure = m_protected ? QStringLiteral("it could not be read, so it is kept as it is")
                                   : QStringLiteral("no profile is open");
        return false;
    }
    QList<MarketplaceListing> listings = m_listings;
    listings.prepend(listing);
    if (!write(listings, failure)) return false;
    m_listings = std::move(listings);
    emit listingsChanged();
    return true;
}

void MarketplaceStore::save() {
    if (m_fileURL.isEmpty() || m_protected) return;
    QString reason;
    if (!write(m_listings, &reason)) emit notice(AtomicFile::notSavedMessage(fileName, reason));
}

bool MarketplaceStore::write(const QList<MarketplaceListing>& listings, QString* failure) const {
    QJsonArray array;
    for (const MarketplaceListing& listing : listings) array.append(toJson(listing));
    return AtomicFile::makeFolder(QFileInfo(m_fileURL).absolutePath(), failure) &&
           AtomicFile::write(m_fileURL, QJsonDocument(array).toJson(QJsonDocument::Compact), failure);
}

}  // namespace nubo
