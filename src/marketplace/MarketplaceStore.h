#pragma once

#include "marketplace/MarketplaceListing.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace nubo {

class FileQueue;

// The profile's marketplace listings, newest first, kept in
// "marketplace-listings.json" of the profile folder. Main thread only; the
// file is written through a FileQueue, in the background when the store is
// made so (the window's store), so a slow disk never stalls the window.
// A write that fails is reported to UnsavedFiles and written again on the way
// out, as the library's files are.
class MarketplaceStore : public QObject {
    Q_OBJECT
public:
    static inline const QString fileName = QStringLiteral("marketplace-listings.json");

    explicit MarketplaceStore(bool inBackground = false, QObject* parent = nullptr);
    ~MarketplaceStore() override;   // the way out: see finishWrites()

    // The listings the file holds, newest first: one being added shows once it is written.
    const QList<MarketplaceListing>& listings() const { return m_listings; }
    QString fileURL() const { return m_fileURL; }

    // Binds the store to `directory`'s file and reads it. Only a missing file
    // reads as empty; one that cannot be read or decoded is set aside first,
    // and the notice says so. A file read as it is is not written back.
    void load(const QString& directory);
    // After a sign-out: no listings and no file until the next load.
    void unload();
    // Puts `listing` first and writes the file. The listing shows once the file
    // holds it; then `done` hears an empty text, or otherwise the reason, and
    // the list stays as it was (the caller tells the user, who must not see a
    // listing that is not kept). `done` is dropped when `context` is gone.
    void add(const MarketplaceListing& listing, QObject* context = nullptr,
             std::function<void(const QString& failure)> done = {});
    // The way out: lands the pending writes, writes the file once more when its
    // last write failed, and names on stderr what still cannot be written.
    void finishWrites();
    // The queue the file goes through.
    FileQueue& files() const { return *m_files; }

signals:
    void listingsChanged();
    void notice(const QString& text);
    // The listings file (its name) could not be written.
    void writeFailed(const QString& fileName, const QString& reason);

private:
    void leave();
    quint64 queueWrite();
    void landed(const QString& id, quint64 load, const QString& failure);
    void show();

    FileQueue* m_files;
    QList<MarketplaceListing> m_queued;   // what the queue was handed: the listings and those on their way
    QHash<QString, quint64> m_adding;     // id -> the write that took it first, while not written yet
    quint64 m_newestWrite = 0;
    QList<MarketplaceListing> m_listings;
    QString m_fileURL;
    quint64 m_load = 0;                   // which load the pending answers belong to
    bool m_protected = false;
};

}  // namespace nubo
