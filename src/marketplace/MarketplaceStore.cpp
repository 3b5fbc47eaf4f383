#include "marketplace/MarketplaceStore.h"

#include "core/AtomicFile.h"
#include "core/FileQueue.h"
#include "core/StoredJson.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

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

QByteArray encode(const QList<MarketplaceListing>& listings) {
    QJsonArray array;
    for (const MarketplaceListing& listing : listings) array.append(toJson(listing));
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

}  // namespace

MarketplaceStore::MarketplaceStore(bool inBackground, QObject* parent)
    : QObject(parent), m_files(new FileQueue(inBackground, this)) {
    connect(m_files, &FileQueue::writeFailed, this, [this](const QString& path, const QString& reason) {
        emit writeFailed(QFileInfo(path).fileName(), reason);
    });
}

MarketplaceStore::~MarketplaceStore() { m_files->finish(); }

void MarketplaceStore::finishWrites() { m_files->finish(); }

void MarketplaceStore::leave() {
    // The file left keeps what the window showed, as the library's files do.
    if (!m_fileURL.isEmpty() && !m_protected) m_files->writeAgain(m_fileURL);
    // What is on its way lands, and its answers are heard, before another file is read.
    m_files->flush();
    QCoreApplication::sendPostedEvents(m_files, QEvent::MetaCall);
    ++m_load;
    m_adding.clear();
}

void MarketplaceStore::load(const QString& directory) {
    leave();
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
    // What the store shows is what the file holds (or its absence): nothing to write back.
    m_files->forget(m_fileURL);
    m_queued = std::move(*listings);
    show();
}

void MarketplaceStore::unload() {
    leave();
    m_fileURL.clear();
    m_protected = false;
    m_queued.clear();
    show();
}

void MarketplaceStore::add(const MarketplaceListing& listing, QObject* context,
                           std::function<void(const QString& failure)> done) {
    const auto answer = [asker = QPointer<QObject>(context), anyone = context == nullptr,
                         done = std::move(done)](const QString& failure) {
        if (done && (anyone || asker)) done(failure);
    };
    if (m_fileURL.isEmpty()) return answer(QStringLiteral("no profile is open"));
    if (m_protected) {
        const QString reason = QStringLiteral("it could not be read, so it is kept as it is");
        m_files->refuse(m_fileURL, reason);
        return answer(reason);
    }
    const FileQueue::Mark before = m_files->mark();
    m_queued.prepend(listing);
    m_adding.insert(listing.id, queueWrite());
    m_files->whenWritten(before, this, [this, id = listing.id, load = m_load, answer](const QString& failure) {
        landed(id, load, failure);
        answer(failure);
    });
}

quint64 MarketplaceStore::queueWrite() {
    // Encoded and written on the queue's thread, from a copy that costs nothing here.
    m_files->write(m_fileURL, [path = m_fileURL, listings = m_queued] {
        AtomicFile::makeFolder(QFileInfo(path).absolutePath());
        return encode(listings);
    });
    m_newestWrite = m_files->mark();
    return m_newestWrite;
}

void MarketplaceStore::landed(const QString& id, quint64 load, const QString& failure) {
    if (load != m_load) return;   // the store holds another profile's listings by now
    const auto adding = m_adding.constFind(id);
    if (adding == m_adding.cend()) return;
    const quint64 write = *adding;
    m_adding.erase(adding);
    if (failure.isEmpty()) return show();
    m_queued.removeIf([&](const MarketplaceListing& listing) { return listing.id == id; });
    // The listing the user heard was not kept must never reach the file later,
    // from a newer snapshot or the way out's second try. Without a newer write
    // the file holds just what the store shows.
    if (m_newestWrite > write) queueWrite();
    else m_files->forget(m_fileURL);
}

void MarketplaceStore::show() {
    QList<MarketplaceListing> shown;
    for (const MarketplaceListing& listing : std::as_const(m_queued))
        if (!m_adding.contains(listing.id)) shown.append(listing);
    m_listings = std::move(shown);
    emit listingsChanged();
}

}  // namespace nubo
