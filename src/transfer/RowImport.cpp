#include "transfer/RowImport.h"

#include "core/DB.h"
#include "core/TriggerGrammar.h"

#include <QDir>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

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

}  // namespace

struct RowImport::Task {
    QList<QStringList> rows;
    bool download = false;
    QStringList defaultGroups;
    std::function<void()> done;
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
    QString text = QStringLiteral("Imported %1 shortcuts \u00B7 %2 media downloaded").arg(imported).arg(downloaded);
    if (failed > 0) text += QStringLiteral(" \u00B7 %1 download(s) failed").arg(failed);
    if (refused > 0) text += QStringLiteral(" \u00B7 %1 row(s) refused: %2").arg(refused).arg(refusal);
    return text;
}

void RowImport::importRows(const QList<QStringList>& rows, bool downloadMediaURLs, const QString& note) {
    QTimer::singleShot(0, this, [this, rows, downloadMediaURLs, note] {
        importRowsAndDownload(rows, downloadMediaURLs, {}, {}, note);
    });
}

void RowImport::importRowsAndDownload(const QList<QStringList>& rows, bool downloadMediaURLs,
                                      const QStringList& defaultGroups, std::function<void()> done, const QString& note) {
    auto task = std::make_shared<Task>();
    task->rows = rows;
    task->download = downloadMediaURLs;
    task->defaultGroups = defaultGroups;
    task->done = std::move(done);
    task->note = note;
    task->folder = QDir(m_db.dir()).filePath(DB::attachmentsFolder);
    if (!QDir().mkpath(task->folder)) {
        m_setNotice(QStringLiteral("Could not create the media folder: ") + tr("The folder %1 could not be created.").arg(task->folder));
        if (task->done) task->done();
        return;
    }
    nextRow(task);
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
    store(task);
    m_setNotice(summary(task->imported, task->downloaded, task->failed, task->refused, task->refusal) + task->note);
    if (task->done) task->done();
}

void RowImport::nextDownload(const std::shared_ptr<Task>& task) {
    if (task->downloadIndex >= task->row.downloads.size()) {
        finishRow(task);
        return nextRow(task);
    }
    // What is finished is kept before a wait that may be long.
    store(task);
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
}

void RowImport::finishRow(const std::shared_ptr<Task>& task) {
    const ImportRow& row = task->row;
    for (const QString& name : row.collections) {
        if (containsIgnoringCase(m_db.collections(), name) || containsIgnoringCase(task->newCollections, name)) continue;
        task->newCollections.append(name);
    }

    Clip clip;
    clip.key = collectionTrigger(row.code, row.collections.front());
    clip.name = row.name;
    clip.text = row.text;
    clip.group = row.collections.front();
    clip.files = task->files;
    clip.directMediaPaste = !clip.files.isEmpty();
    if (row.collections.size() >= 2) clip.groups = row.collections;
    task->pending.append(std::move(clip));
    ++task->imported;
}

void RowImport::store(const std::shared_ptr<Task>& task) {
    if (!task->newCollections.isEmpty()) {
        QStringList collections = m_db.collections();
        for (const QString& name : std::as_const(task->newCollections))
            if (!containsIgnoringCase(collections, name)) collections.append(name);
        task->newCollections.clear();
        m_db.setCollections(std::move(collections));
    }
    if (task->pending.isEmpty()) return;
    // Each new shortcut goes to the front, so the last row ends up first.
    QList<Clip> clips;
    clips.reserve(task->pending.size() + m_db.clips().size());
    std::move(task->pending.rbegin(), task->pending.rend(), std::back_inserter(clips));
    clips.append(m_db.clips());
    task->pending.clear();
    m_db.setClips(std::move(clips));
}

}  // namespace nubo
