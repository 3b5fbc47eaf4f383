#include "core/AttachmentCopy.h"

#include "core/AtomicFile.h"
#include "core/LeftoverJournal.h"
#include "core/ReasonText.h"
#include "core/RegularFile.h"
#include "core/WorkerPool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QThreadPool>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <mutex>
#include <numeric>

#include <sys/stat.h>
#include <unistd.h>

namespace nubo {

namespace {

const QDir::Filters everyEntry = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

QString quoted(const QString& path) { return u'“' + QFileInfo(path).fileName() + u'”'; }

QString dataSize(qint64 bytes) { return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat); }

void removeItem(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink()) QDir(path).removeRecursively();
    else QFile::remove(path);
}

}  // namespace

// One batch. The worker posts to the owner only under the lock and only while
// the owner lives; the owner's destructor marks the batch abandoned under the
// same lock, and from then on whoever holds finished copies removes them.
struct AttachmentCopy::Run {
    AttachmentCopy* owner = nullptr;
    std::mutex lock;
    bool abandoned = false;
    bool progressPosted = false;
    QStringList landed;   // finished copies the owner has not taken yet
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};

    bool stopped() {
        const std::lock_guard guard(lock);
        return abandoned;
    }
};

namespace {

void postProgress(const std::shared_ptr<AttachmentCopy::Run>& run) {
    const std::lock_guard guard(run->lock);
    if (run->abandoned || run->progressPosted) return;
    run->progressPosted = true;   // one pending report at a time: the window is never flooded
    AttachmentCopy* owner = run->owner;
    QMetaObject::invokeMethod(
        owner,
        [owner, run] {
            {
                const std::lock_guard guard(run->lock);
                run->progressPosted = false;
            }
            // A pasted folder that holds the attachment folder grows while it is copied.
            emit owner->progressChanged(std::min<qint64>(run->done, run->total), run->total);
        },
        Qt::QueuedConnection);
}

}  // namespace

namespace {

// Measures a file or a folder by what the folder lists, opening nothing;
// links and special files inside a folder are never copied, so they are not
// counted either.
qint64 sizeOf(const QFileInfo& info) {
    if (!info.isDir()) return info.size();
    qint64 bytes = 0;
    for (const QFileInfo& entry : QDir(info.filePath()).entryInfoList(everyEntry, QDir::Unsorted))
        if (!entry.isSymLink() && (entry.isDir() || entry.isFile())) bytes += sizeOf(entry);
    return bytes;
}

struct Copier {
    const AttachmentCopy::Options& options;
    std::shared_ptr<AttachmentCopy::Run> run;
    QString item;       // the file or folder picked
    QString copyRoot;   // the folder being made, skipped should the source hold it

    // An empty string, or the reason the copy failed. The copy is hidden
    // until whole, so a process killed meanwhile leaves nothing under the
    // destination's name (see AtomicFile::removeUnfinished).
    QString copyFile(const QString& source, const QString& destination) {
        if (options.beforeFile) options.beforeFile(source);
        // Only a regular file is read: a pipe put in its place since it was
        // listed would hold the copy for good. One inside a folder is named.
        QString failure;
        const std::unique_ptr<RegularFile> in = RegularFile::open(source, options.largestFile, &failure);
        if (!in) return source == item ? failure : quoted(source) + QStringLiteral(": ") + failure;
        const std::unique_ptr<AtomicFile::UnfinishedFile> out =
            AtomicFile::createUnfinished(QFileInfo(destination).absolutePath(), &failure);
        if (!out) return failure;
        QByteArray buffer(std::max<qint64>(options.chunkSize, 1), Qt::Uninitialized);
        for (;;) {
            if (run->stopped()) return QStringLiteral("Stopped.");
            const qint64 read = in->read(buffer.data(), buffer.size());
            if (read < 0) return in->errorString();
            if (read == 0) break;
            if (QString error = AtomicFile::writeAll(out->handle(), QByteArrayView(buffer.constData(), read));
                !error.isEmpty())
                return error;
            run->done += read;
            postProgress(run);
        }
        if (!AtomicFile::finish(*out, destination, &failure)) return failure;
        return {};
    }

    // Copies what the folder `source` holds into the folder `destination`.
    QString copyEntries(const QFileInfo& source, const QString& destination) {
        for (const QFileInfo& entry : QDir(source.filePath()).entryInfoList(everyEntry, QDir::Name)) {
            // Links could lead outside the folder, sockets and pipes never end.
            if (entry.isSymLink() || !(entry.isDir() || entry.isFile())) continue;
            if (entry.canonicalFilePath() == copyRoot) continue;
            const QString target = QDir(destination).filePath(entry.fileName());
            QString error;
            if (!entry.isDir()) {
                error = copyFile(entry.filePath(), target);
            } else if (!QDir().mkdir(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
                error = QStringLiteral("The folder %1 could not be created.").arg(quoted(target));
            } else {
                error = copyEntries(entry, target);
            }
            if (!error.isEmpty()) return error;
        }
        return {};
    }

    QString copyItem(const QFileInfo& source, const QString& destination) {
        // A pipe, a device or a file over the limit is refused by its open, by its kind or size.
        if (!source.isDir()) return copyFile(source.filePath(), destination);
        // A folder, too, is filled while hidden and takes its name once whole.
        QString failure;
        const std::unique_ptr<AtomicFile::UnfinishedFolder> folder =
            AtomicFile::createUnfinishedFolder(QFileInfo(destination).absolutePath(), &failure);
        if (!folder) return failure;   // names the folder and the system's reason
        copyRoot = QFileInfo(folder->path()).canonicalFilePath();
        if (QString error = copyEntries(source, folder->path()); !error.isEmpty()) return error;
        if (!folder->finish(destination, &failure)) return failure;
        return {};
    }
};

AttachmentCopy::Outcome work(const std::shared_ptr<AttachmentCopy::Run>& run, const QList<AttachmentCopy::Item>& items,
                             const AttachmentCopy::Options& options) {
    using Outcome = AttachmentCopy::Outcome;
    QList<qint64> sizes;
    qint64 total = 0;
    for (const auto& item : items) {
        // A file over the limit is refused, not copied: it takes no room.
        const QFileInfo source(item.source);
        sizes.append(source.isFile() && source.size() > options.largestFile ? 0 : sizeOf(source));
        total += sizes.last();
    }
    run->total = std::max<qint64>(total, 1);
    postProgress(run);

    for (const auto& item : items) {
        QString failure;
        if (!AtomicFile::makeFolder(QFileInfo(item.destination).absolutePath(), &failure))
            return Outcome{{}, Failure{AttachmentCopy::errorDomain, AttachmentCopy::copyFailedCode,
                                       QStringLiteral("Could not copy attachments: ") + reasonSentence(failure)}};
    }
    if (!items.isEmpty()) {
        const QString folder = QFileInfo(items.first().destination).absolutePath();
        const qint64 free = options.freeSpace ? options.freeSpace(folder) : QStorageInfo(folder).bytesAvailable();
        if (free >= 0 && total > free) {
            // Name the largest items first: they are what does not fit.
            QList<qsizetype> order(items.size());
            std::iota(order.begin(), order.end(), 0);
            std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return sizes[a] > sizes[b]; });
            QStringList names;
            for (qsizetype i : order.mid(0, 3)) names << quoted(items[i].source);
            QString what = names.join(QStringLiteral(", "));
            if (items.size() > 3) what += QStringLiteral(" and %1 more").arg(items.size() - 3);
            const QString message =
                items.size() == 1
                    ? QStringLiteral("%1 (%2) does not fit on the disk: only %3 is free. Nothing was copied.")
                          .arg(what, dataSize(total), dataSize(free))
                    : QStringLiteral("%1 (%2 together) do not fit on the disk: only %3 is free. Nothing was copied.")
                          .arg(what, dataSize(total), dataSize(free));
            return Outcome{{}, Failure{AttachmentCopy::errorDomain, AttachmentCopy::noRoomCode, message}};
        }
    }

    Outcome outcome;
    QStringList failures;
    const auto failed = [&](const QString& source, const QString& reason) {
        failures << (options.failureText ? options.failureText(source, reasonText(reason))
                                         : QStringLiteral("Could not copy %1: %2").arg(quoted(source), reasonSentence(reason)));
    };
    for (const auto& item : items) {
        if (QFileInfo::exists(item.destination)) {   // never replaced, never removed
            failed(item.source, QStringLiteral("%1 already exists").arg(quoted(item.destination)));
            continue;
        }
        Copier copier{options, run, item.source, {}};
        const QString error = copier.copyItem(QFileInfo(item.source), item.destination);
        if (run->stopped()) {
            if (error.isEmpty()) removeItem(item.destination);   // landed whole just now
            break;
        }
        if (error.isEmpty()) {
            outcome.copied << item.destination;
            continue;
        }
        // A failed copy never took the name: what is there now is another's.
        failed(item.source, error);
    }
    if (!failures.isEmpty())
        outcome.failure = Failure{AttachmentCopy::errorDomain, AttachmentCopy::copyFailedCode, failures.join(u' ')};
    return outcome;
}

}  // namespace

AttachmentCopy::AttachmentCopy(QObject* parent) : AttachmentCopy(Options{}, parent) {}

AttachmentCopy::AttachmentCopy(Options options, QObject* parent) : QObject(parent), m_options(std::move(options)) {}

AttachmentCopy::~AttachmentCopy() {
    if (!m_run) return;
    QStringList orphans;
    {
        const std::lock_guard guard(m_run->lock);
        m_run->abandoned = true;
        orphans = m_run->landed;
    }
    for (const QString& path : std::as_const(orphans)) removeItem(path);
}

QList<AttachmentCopy::Item> AttachmentCopy::into(const QString& folder, const QStringList& sources,
                                                const std::function<QString(const QString& fileName)>& nameFor) {
    QList<Item> items;
    const QDir into(folder);
    for (const QString& source : sources) items.append({source, into.filePath(nameFor(QFileInfo(source).fileName()))});
    return items;
}

namespace {

QString newUpperUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

}  // namespace

QString AttachmentCopy::importedName(const QString& prefix, const QString& pickedName) {
    return prefix + u'-' + newUpperUuid() + u'-' + pickedName;
}

QString AttachmentCopy::resizedName() { return QStringLiteral("resized-") + newUpperUuid() + QStringLiteral(".png"); }

bool AttachmentCopy::isCopyName(const QString& fileName) {
    static const QString uuid = QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    static const QRegularExpression shape(
        QStringLiteral("^(?:(?:(?:%1|%2)-)?%3-[^/]+|resized-%3\\.png)$")
            .arg(QRegularExpression::escape(cutterImportPrefix), QRegularExpression::escape(resizerImportPrefix), uuid));
    return shape.match(fileName).hasMatch();
}

QString AttachmentCopy::collectionFolderName(const QString& collection) {
    QString name;
    for (const QChar c : collection)
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u' ' ||
            c == u'_' || c == u'-')
            name += c;
    name = name.left(48);
    // A name of spaces only would make a folder that file managers hide badly.
    return name.trimmed().isEmpty() ? QStringLiteral("CreateImage") : name;
}

QString AttachmentCopy::pickedName(const QString& prefix, const QString& path) {
    const QString name = QFileInfo(path).fileName();
    constexpr qsizetype uuidLength = 36;
    const qsizetype uuidAt = prefix.size() + 1;
    const qsizetype pickedAt = uuidAt + uuidLength + 1;
    const bool imported = name.size() > pickedAt && name.startsWith(prefix) && name[prefix.size()] == u'-' &&
                          name[pickedAt - 1] == u'-' && !QUuid::fromString(QStringView(name).mid(uuidAt, uuidLength)).isNull();
    return imported ? name.mid(pickedAt) : name;
}

void AttachmentCopy::discard(const QStringList& copies, const QString& journal) {
    if (copies.isEmpty()) return;
    workerPool()->start([copies, journal = LeftoverJournal(journal)] {
        for (const QString& copy : copies) removeItem(copy);
        journal.forget(copies);
    });
}

void AttachmentCopy::start(QList<Item> items, const QString& journal) {
    if (m_run) return;
    auto run = std::make_shared<Run>();
    run->owner = this;
    m_run = run;
    emit progressChanged(0, 0);
    workerPool()->start([run, items = std::move(items), options = m_options, journal] {
        if (!journal.isEmpty()) {
            QStringList destinations;
            for (const Item& item : items) destinations << item.destination;
            LeftoverJournal(journal).note(destinations);
        }
        Outcome outcome = work(run, items, options);
        const std::lock_guard guard(run->lock);
        if (run->abandoned) {
            for (const QString& path : std::as_const(outcome.copied)) removeItem(path);
            return;
        }
        run->landed = outcome.copied;
        AttachmentCopy* owner = run->owner;
        QMetaObject::invokeMethod(
            owner,
            [owner, run, outcome = std::move(outcome)] {
                {
                    const std::lock_guard guard(run->lock);
                    run->landed.clear();   // handed over: the owner's caller keeps them now
                }
                owner->m_run.reset();
                emit owner->finished(outcome);
            },
            Qt::QueuedConnection);
    });
}

QString AttachmentCopy::progressText(qint64 done, qint64 total) {
    if (total <= 0) return QStringLiteral("Preparing to copy…");
    return QStringLiteral("Copying %1 of %2…").arg(dataSize(std::min(done, total)), dataSize(total));
}

}  // namespace nubo
