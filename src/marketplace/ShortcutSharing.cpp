/*
 * Turns shortcuts into share packages and packages back into shortcuts, with the slow work on the
 * worker pool. The share calls each gather a list and end in shareShortcuts(), which builds the
 * archive in the folder of m_packages and then opens the share menu with it. An import reads the
 * package and works out the merged lists in the background, against shared copies of the store's
 * lists. mergeImported() then puts them into the store, after working them out again if the store
 * has changed. Progress and failures reach the user through setNotice.
 */
#include "marketplace/ShortcutSharing.h"

#include "core/CountText.h"
#include "core/DB.h"
#include "core/SayOnceWritten.h"
#include "core/WhenFinished.h"
#include "core/WorkerPool.h"
#include "marketplace/UniqueCode.h"
#include "marketplace/WexaShortcutShare.h"
#include "shortcuts/list/ShortcutSelection.h"
#include "trigger/UsageMetrics.h"
#include "ui/FileChooser.h"
#include "ui/ShareMenu.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace nubo {

namespace {

// Both readers in turn: the single-shortcut one only when the file is no
// collection package at all.
Result<QList<Clip>> readPackage(const QString& zipPath, const QString& media) {
    Result<QList<Clip>> bundle = WexaShortcutShare::importBundle(zipPath, media);
    // Domain and code are compared together, since the same code number could mean something else
    // in another domain. Any other failure is returned as it is, so the user reads why the
    // collection package failed and not the second reader's complaint.
    if (bundle.ok() || !(bundle.failure().domain == WexaShortcutShare::domain &&
                         bundle.failure().code == WexaShortcutShare::notCollectionPackage))
        return bundle;
    Result<Clip> single = WexaShortcutShare::importArchive(zipPath, media);
    if (!single) return single.failure();
    return QList<Clip>{std::move(single).value()};
}

bool hasMedia(const QList<Clip>& clips) {
    return std::any_of(clips.begin(), clips.end(), [](const Clip& clip) { return !clip.files.isEmpty(); });
}

}  // namespace

ShortcutSharing::ShortcutSharing(Parts parts, QObject* parent) : QObject(parent), m_parts(std::move(parts)) {}

void ShortcutSharing::shareShortcuts(const QList<Clip>& clips, const QString& title) {
    if (clips.isEmpty()) {
        m_parts.setNotice(QStringLiteral("Select at least one shortcut to share."));
        return;
    }
    // Counted before the package exists: a share that fails later still counts.
    if (m_parts.recordMetric) m_parts.recordMetric(UsageMetrics::sharePackages, clips.size());
    m_parts.setNotice((hasMedia(clips) ? QStringLiteral("Preparing %1 with attached media\u2026")
                                       : QStringLiteral("Preparing %1\u2026"))
                          .arg(countText(clips.size(), QStringLiteral("shortcut"))));
    // m_packages.path() runs here, before the worker starts, so the folder is made on the calling
    // thread and the worker gets only its name. The list and title are captured by value because
    // the caller's references may end before the archive is built.
    whenFinished(QtConcurrent::run(workerPool(), [clips, title, folder = m_packages.path()] {
                     return WexaShortcutShare::makeArchive(clips, title, folder);
                 }),
                 this, [this](const Result<QString>& zip) {
                     if (!zip) {
                         // The failure says what could not be prepared, and why.
                         m_parts.setNotice(zip.error());
                         return;
                     }
                     m_packages.offer(*zip);
                     m_parts.setNotice(QStringLiteral("Share package ready. Choose a sharing option."));
                     m_parts.menu.share(*zip);
                 });
}

void ShortcutSharing::shareSelectedShortcuts() {
    QList<Clip> chosen;
    // Walks the store's list and not the selection, so the package has the store's order, and a
    // selected id that is not among the available clips is left out.
    for (const Clip& clip : m_parts.db.availableClips())
        if (m_parts.selection.isSelected(clip.id)) chosen.append(clip);
    shareShortcuts(chosen, selectedTitle);
    // Ends the selection as soon as the share is started, without waiting for the package; the
    // background work has its own copy of the clips by then. It runs for an empty choice too.
    m_parts.selection.finish();
}

void ShortcutSharing::shareCollection(const QString& name) {
    if (name == allCollections) return shareShortcuts(m_parts.db.availableClips(), QStringLiteral("Nubo shortcuts"));
    QList<Clip> chosen;
    for (const Clip& clip : m_parts.db.availableClips())
        if (clip.inCollection(name)) chosen.append(clip);
    shareShortcuts(chosen, name);
}

void ShortcutSharing::shareShortcut(const Clip& clip) { shareShortcuts({clip}, clip.name); }

void ShortcutSharing::importSharedShortcut() {
    const QString zip = m_parts.files.openFile(QStringLiteral("Choose a Nubo shortcut or collection package (.zip)."),
                                               QDir::homePath(), QStringLiteral("Zip archives (*.zip)"));
    if (zip.isEmpty()) return;
    importPackage(zip);
}

// `done` may run before this call returns, when the store is not loaded. Otherwise it follows the
// background read, and after a successful merge it waits until sayOnceWritten() hands over its
// text.
void ShortcutSharing::importPackage(const QString& zipPath, std::function<void()> done) {
    // Nothing is unpacked for a store that would refuse the shortcuts.
    if (!m_parts.db.isLoaded()) {
        m_parts.setNotice(importFailed + DB::notLoadedReason());
        if (done) done();
        return;
    }
    m_parts.setNotice(QStringLiteral("Importing shared shortcut(s)\u2026"));
    const QString profile = m_parts.db.dir();
    const QString media = QDir(profile).filePath(DB::attachmentsFolder);
    // Shared copies (O(1)): the merge is worked out in the background too.
    auto read = [zipPath, media, base = m_parts.db.clips(), collections = m_parts.db.collections()]() -> Result<Merge> {
        Result<QList<Clip>> clips = readPackage(zipPath, media);
        if (!clips) return clips.failure();
        return prepareMerge(std::move(clips).value(), base, collections);
    };
    whenFinished(QtConcurrent::run(workerPool(), std::move(read)), this,
                 [this, profile, done = std::move(done)](Result<Merge> result) {
                     const auto removeCopies = [](const QList<Clip>& incoming) {
                         for (const Clip& clip : incoming)
                             for (const QString& file : clip.files) QFile::remove(file);
                     };
                     if (!result) {
                         m_parts.setNotice(importFailed + result.error());
                     } else if (m_parts.db.dir() != profile) {
                         // Another profile is active now: the copies belong to none.
                         removeCopies(result->incoming);
                     } else {
                         // Kept apart because the merge is moved into mergeImported(), while the
                         // file names are still needed to delete the copies and the count for the
                         // notice.
                         const QList<Clip> incoming = result->incoming;
                         const FileQueue::Mark before = m_parts.db.writeMark();
                         if (!mergeImported(std::move(result).value())) {
                             // The library started loading again meanwhile: no shortcut points at the copies.
                             removeCopies(incoming);
                             m_parts.setNotice(importFailed + DB::notLoadedReason());
                         } else {
                             // Imported only once the store has the shortcuts on disk.
                             const QString count = countText(incoming.size(), QStringLiteral("shortcut"));
                             const QString imported =
                                 hasMedia(incoming)
                                     ? QStringLiteral("Imported %1 with %2 attached media.")
                                           .arg(count, incoming.size() == 1 ? QStringLiteral("its") : QStringLiteral("their"))
                                     : QStringLiteral("Imported %1.").arg(count);
                             sayOnceWritten(m_parts.db, before, this, imported, [this, done](const QString& text) {
                                 m_parts.setNotice(text);
                                 if (done) done();
                             });
                             // The callback above runs `done` from here on; falling through to the
                             // end would run it a second time.
                             return;
                         }
                     }
                     if (done) done();
                 });
}

// Example: the base holds "mail" and the package brings "Mail" and "mail". The first becomes
// "Mail-2" and the second "mail-3", since each new code joins `taken` before the next is chosen.
ShortcutSharing::Merge ShortcutSharing::prepareMerge(QList<Clip> incoming, QList<Clip> base,
                                                      QStringList baseCollections) {
    Merge merge;
    // A copy with the codes as they came in the package: mergeImported() may prepare again from
    // it, and starting from renamed codes could turn "mail-2" into "mail-2-2".
    merge.incoming = incoming;
    merge.base = std::move(base);
    merge.baseCollections = std::move(baseCollections);
    QSet<QString> taken;
    taken.reserve(merge.base.size() + incoming.size());
    for (const Clip& clip : std::as_const(merge.base)) taken.insert(clip.key.toLower());
    merge.collections = merge.baseCollections;
    for (Clip& clip : incoming) {
        clip.key = uniqueCode(clip.key, taken, 1);
        taken.insert(clip.key.toLower());
        // A name that differs only in case is the same collection.
        if (!merge.collections.contains(clip.group, Qt::CaseInsensitive)) merge.collections.append(clip.group);
    }
    merge.clips = std::move(incoming);
    merge.clips.append(merge.base);
    return merge;
}

bool ShortcutSharing::mergeImported(Merge merge) {
    DB& db = m_parts.db;
    if (!db.isLoaded()) return false;
    // isSharedWith() compares the data the lists point to, not their items, so a long list costs
    // no more than a short one. A store list changed meanwhile has detached from the copy in
    // `merge`; one that is equal but built anew also counts as changed.
    if (!merge.base.isSharedWith(db.clips()) || !merge.baseCollections.isSharedWith(db.collections()))
        merge = prepareMerge(std::move(merge.incoming), db.clips(), db.collections());
    // Only the store holds the old list now, so freeing it stays the store's business.
    merge.base = {};
    // prepareMerge() only appends to the collections, so equal sizes mean none was new: with just
    // "Work" present, a shortcut in "work" leaves the size at 1, while one in "Travel" makes it 2.
    const bool collectionsAdded = merge.collections.size() != merge.baseCollections.size();
    db.setClips(std::move(merge.clips));
    if (collectionsAdded) db.setCollections(std::move(merge.collections));
    return true;
}

}  // namespace nubo
