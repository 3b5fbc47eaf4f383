#include "transfer/RowImport.h"

#include "core/AtomicFile.h"
#include "core/CountText.h"
#include "core/DB.h"
#include "core/SayOnceWritten.h"
#include "core/TriggerGrammar.h"
#include "core/WhenFinished.h"
#include "core/WorkerPool.h"
#include "ui/IsolatedText.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace nubo {

namespace {

QStringList splitList(const QString& cell) {
    QStringList pieces;
    for (const QString& piece : cell.split(u';')) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty()) pieces.append(trimmed);
    }
    return pieces;
}

bool containsIgnoringCase(const QStringList& names, const QString& name) {
    return names.contains(name, Qt::CaseInsensitive);
}

// The shortcut of a finished row; the collections it names that `known` lacks go to `added`.
Clip clipOfRow(const RowImport::ImportRow& row, const QStringList& files, const QStringList& known,
               QStringList& added) {
    for (const QString& name : row.collections) {
        if (containsIgnoringCase(known, name) || containsIgnoringCase(added, name)) continue;
        added.append(name);
    }
    Clip clip;
    clip.key = collectionTrigger(row.code, row.collections.front());
    clip.name = row.name;
    clip.text = row.text;
    clip.group = row.collections.front();
    clip.files = files;
    clip.directMediaPaste = !clip.files.isEmpty();
    if (row.collections.size() >= 2) clip.groups = row.collections;
    return clip;
}

// Each new shortcut goes to the front, so the last row ends up first.
QList<Clip> merged(const QList<Clip>& pending, const QList<Clip>& base) {
    QList<Clip> clips;
    clips.reserve(pending.size() + base.size());
    std::copy(pending.rbegin(), pending.rend(), std::back_inserter(clips));
    clips.append(base);
    return clips;
}

}  // namespace

struct RowImport::Task {
    QList<QStringList> rows;
    bool download = false;
    QStringList defaultGroups;
    std::function<void()> done;
    // The profile the import started in, and the store's writes since then.
    QString profile;
    FileQueue::Mark since = 0;
    QString folder;
    qsizetype index = 0;
    int imported = 0;
    int downloaded = 0;
    int failed = 0;
    int refused = 0;
    QString refusal;
    QString note;
    // Finished rows not yet written, in row order.
    QList<Clip> pending;
    QStringList newCollections;
    // The row in progress.
    ImportRow row;
    qsizetype downloadIndex = 0;
    QStringList files;
};

RowImport::RowImport(DB& db, std::function<void(const QString&)> setNotice, QObject* parent)
    : QObject(parent), m_db(db), m_setNotice(std::move(setNotice)) {}

RowImport::~RowImport() = default;

std::optional<RowImport::ImportRow> RowImport::readRow(const QStringList& row, const QStringList& defaultGroups,
                                                        bool downloadMediaURLs) {
    if (row.size() < 2) return std::nullopt;
    ImportRow result;
    result.code = row[0].trimmed();
    result.text = row[1].trimmed();
    const QString lowered = result.code.toLower();
    if (lowered == u"shortcut" || lowered == u"trigger" || result.code.isEmpty()) return std::nullopt;

    QStringList names = defaultGroups;
    if (row.size() >= 4) names += splitList(row[3]);
    if (names.isEmpty()) names.append(fallbackCollection);
    for (const QString& name : names)
        if (!containsIgnoringCase(result.collections, name)) result.collections.append(name);

    const QString name = row.size() >= 3 ? row[2].trimmed() : QString();
    result.name = name.isEmpty() ? result.code : name;

    const QStringList media = row.size() >= 5 ? splitList(row[4]) : QStringList();
    if (!downloadMediaURLs) {
        if (!media.isEmpty()) {
            const QString joined = media.join(u'\n');
            result.text = result.text.isEmpty() ? joined : result.text + u'\n' + joined;
        }
        return result;
    }
    result.downloads = media;
    static const QRegularExpression separators(QStringLiteral("[;\r\n]"));
    QStringList pieces;
    for (const QString& piece : result.text.split(separators)) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty()) pieces.append(trimmed);
    }
    const bool allAddresses = !pieces.isEmpty() && std::all_of(pieces.cbegin(), pieces.cend(), [](const QString& piece) { return HttpClient::isWebAddress(piece); });
    if (allAddresses) {
        result.downloads += pieces;
        result.text.clear();
    }
    return result;
}

QString RowImport::summary(int imported, int downloaded, int failed, int refused, const QString& refusal) {
    QString text = QStringLiteral("Imported %1 \u00B7 %2 media downloaded").arg(countText(imported, QStringLiteral("shortcut"))).arg(downloaded);
    if (failed > 0) text += QStringLiteral(" \u00B7 %1 failed").arg(countText(failed, QStringLiteral("download")));
    if (refused > 0) text += QStringLiteral(" \u00B7 %1 refused: %2").arg(countText(refused, QStringLiteral("row")), refusal);
    return text;
}

void RowImport::importRowsAndDownload(const QList<QStringList>& rows, bool downloadMediaURLs,
                                      const QStringList& defaultGroups, std::function<void()> done, const QString& note) {
    auto task = std::make_shared<Task>();
    task->rows = rows;
    task->download = downloadMediaURLs;
    task->defaultGroups = defaultGroups;
    task->done = std::move(done);
    task->note = note;
    task->profile = m_db.dir();
    task->since = m_db.writeMark();
    task->folder = QDir(task->profile).filePath(DB::attachmentsFolder);
    // The store refuses changes until the library is read: nothing is downloaded for it.
    if (!m_db.isLoaded()) {
        m_setNotice(DB::saveFailedMessage(DB::notLoadedReason()));
        if (task->done) task->done();
        return;
    }
    if (QString reason; !AtomicFile::makeFolder(task->folder, &reason)) {
        m_setNotice(QStringLiteral("Could not create the media folder: ") + reason + u'.');
        if (task->done) task->done();
        return;
    }
    if (downloadMediaURLs) nextRow(task);
    else readAllRows(task);
}

void RowImport::readAllRows(const std::shared_ptr<Task>& task) {
    // Tens of thousands of rows are read on a worker; nothing of the task is shared meanwhile.
    struct Read {
        QList<Clip> pending;
        QStringList newCollections;
        int imported = 0;
        int refused = 0;
        QString refusal;
    };
    auto read = [rows = task->rows, defaultGroups = task->defaultGroups, known = m_db.collections()] {
        Read out;
        for (const QStringList& cells : rows) {
            const auto row = readRow(cells, defaultGroups, false);
            if (!row) continue;
            if (const QString why = untypableCodeReason(row->code); !why.isEmpty()) {
                if (out.refused++ == 0) out.refusal = u'"' + isolatedText(row->code) + QStringLiteral("\" ") + why;
                continue;
            }
            out.pending.append(clipOfRow(*row, {}, known, out.newCollections));
            ++out.imported;
        }
        return out;
    };
    whenFinished(QtConcurrent::run(workerPool(), std::move(read)), this, [this, task](Read out) {
        task->index = task->rows.size();
        task->pending = std::move(out.pending);
        task->newCollections = std::move(out.newCollections);
        task->imported = out.imported;
        task->refused = out.refused;
        task->refusal = std::move(out.refusal);
        store(task, [this, task] { finish(task); });
    });
}

void RowImport::nextRow(const std::shared_ptr<Task>& task) {
    while (task->index < task->rows.size()) {
        const auto row = readRow(task->rows[task->index++], task->defaultGroups, task->download);
        if (!row) continue;
        // A code nobody can type would sit in the list unreachable.
        if (const QString why = untypableCodeReason(row->code); !why.isEmpty()) {
            if (task->refused++ == 0) task->refusal = u'"' + row->code + QStringLiteral("\" ") + why;
            continue;
        }
        task->row = *row;
        task->files.clear();
        task->downloadIndex = 0;
        if (task->row.downloads.size() > maxDownloadsPerRow) {
            task->failed += int(task->row.downloads.size() - maxDownloadsPerRow);
            task->row.downloads = task->row.downloads.mid(0, maxDownloadsPerRow);
        }
        if (!task->row.downloads.isEmpty()) return nextDownload(task);
        finishRow(task);
    }
    store(task, [this, task] { finish(task); });
}

void RowImport::finish(const std::shared_ptr<Task>& task) {
    // Imported only once the rows are on disk; a refused write is said instead.
    const QString imported =
        summary(task->imported, task->downloaded, task->failed, task->refused, task->refusal) + task->note;
    sayOnceWritten(m_db, task->since, this, imported, [this, task](const QString& text) {
        m_setNotice(text);
        if (task->done) task->done();
    });
}

void RowImport::abandon(const std::shared_ptr<Task>& task) {
    // The downloads of rows never stored belong to no shortcut.
    for (const Clip& clip : std::as_const(task->pending))
        for (const QString& file : clip.files) QFile::remove(file);
    for (const QString& file : std::as_const(task->files)) QFile::remove(file);
    task->pending.clear();
    task->files.clear();
    task->index = task->rows.size();
    // Another profile is active now: the rows were not meant for it, and its user hears nothing of them.
    if (m_db.dir() == task->profile) m_setNotice(DB::saveFailedMessage(DB::notLoadedReason()));
    if (task->done) task->done();
}

void RowImport::nextDownload(const std::shared_ptr<Task>& task) {
    if (task->downloadIndex >= task->row.downloads.size()) {
        finishRow(task);
        return nextRow(task);
    }
    // What is finished is kept before a wait that may be long.
    store(task, [this, task] {
        const QString entry = task->row.downloads[task->downloadIndex++];
        HttpClient::shared().download(QUrl(entry), task->folder, m_policy, this, [this, task](DownloadResult saved) {
            if (saved.ok()) {
                task->files.append(saved.path);
                ++task->downloaded;
            } else {
                ++task->failed;
            }
            nextDownload(task);
        });
    });
}

void RowImport::finishRow(const std::shared_ptr<Task>& task) {
    task->pending.append(clipOfRow(task->row, task->files, m_db.collections(), task->newCollections));
    ++task->imported;
}

void RowImport::store(const std::shared_ptr<Task>& task, std::function<void()> then) {
    // A result applies only to the profile the import started in, while the store takes changes.
    if (m_db.dir() != task->profile || !m_db.isLoaded()) return abandon(task);
    const auto addCollections = [this, task] {
        if (task->newCollections.isEmpty()) return;
        QStringList collections = m_db.collections();
        for (const QString& name : std::as_const(task->newCollections))
            if (!containsIgnoringCase(collections, name)) collections.append(name);
        task->newCollections.clear();
        m_db.setCollections(std::move(collections));
    };
    if (task->pending.isEmpty()) {
        addCollections();
        return then();
    }
    // Copying a hundred thousand shortcuts into the merged list is the worker's
    // job; the result is taken only while the store still holds the list it was
    // made from, otherwise the merge is made again from what it holds now.
    QList<Clip> base = m_db.clips();
    auto merging = QtConcurrent::run(workerPool(), [pending = task->pending, base] { return merged(pending, base); });
    whenFinished(merging, this,
                 [this, task, base = std::move(base), addCollections, then = std::move(then)](QList<Clip> clips) mutable {
                     // Two empty lists count as shared: the profile and its loading are checked too.
                     const bool current =
                         m_db.dir() == task->profile && m_db.isLoaded() && m_db.clips().isSharedWith(base);
                     // The last reference to a replaced list may be ours: it is freed off the main thread.
                     workerPool()->start([held = std::move(base)] {});
                     if (!current) {
                         workerPool()->start([held = std::move(clips)] {});
                         return store(task, std::move(then));
                     }
                     addCollections();
                     task->pending.clear();
                     m_db.setClips(std::move(clips));
                     then();
                 });
}

}  // namespace nubo
