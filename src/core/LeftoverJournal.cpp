#include "core/LeftoverJournal.h"

#include "core/AtomicFile.h"
#include "core/WhenFinished.h"
#include "core/WorkerPool.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QPromise>
#include <QSet>
#include <QThreadPool>
#include <QUuid>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace nubo {

namespace {

// Which process wrote a note. Work on the pool may still run as the process
// ends, so nothing it touches here is ever destroyed.
const QString& thisProcess() {
    static const QString* const id = new QString(QUuid::createUuid().toString(QUuid::WithoutBraces));
    return *id;
}

// One process reads and rewrites a journal at a time; the later work is counted.
struct Shared {
    std::mutex journals;
    std::mutex later;
    std::condition_variable settled;
    int running = 0;
    QHash<QString, QStringList> forgets;   // per journal, waiting for their one write
};
Shared& shared() {
    static Shared* const state = new Shared;
    return *state;
}

const QString pathKey = QStringLiteral("path");
const QString processKey = QStringLiteral("process");

struct Notes {
    QJsonArray notes;
    bool unreadable = false;
    QString setAside;
};

bool wellFormed(const QJsonValue& note) {
    const QJsonObject object = note.toObject();
    return note.isObject() && object.value(pathKey).isString() && object.value(processKey).isString();
}

// The notes in `path`. One that does not read is moved aside before anything
// may replace it: it names nothing, and is kept for whoever wants to look.
Notes readNotes(const QString& path) {
    const AtomicFile::Contents contents = AtomicFile::read(path, AtomicFile::settingsLimit);
    if (contents.state == AtomicFile::State::Missing) return {};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(contents.data, &error);
    if (contents.state == AtomicFile::State::Read && error.error == QJsonParseError::NoError && document.isArray()) {
        const QJsonArray notes = document.array();
        if (std::all_of(notes.begin(), notes.end(), wellFormed)) return {notes};
    }
    return {{}, true, AtomicFile::setAside(path)};
}

bool writeNotes(const QString& path, const QJsonArray& notes) {
    if (notes.isEmpty()) return QFile::remove(path) || !QFileInfo::exists(path);
    return AtomicFile::makeFolder(QFileInfo(path).absolutePath()) &&
           AtomicFile::write(path, QJsonDocument(notes).toJson(QJsonDocument::Compact));
}

bool isOurs(const QJsonValue& note) { return note.toObject().value(processKey).toString() == thisProcess(); }

// Drops the notes of `paths` that are this process's (`ours`) or an earlier one's.
void drop(const QString& journal, const QStringList& paths, bool ours) {
    if (journal.isEmpty() || paths.isEmpty()) return;
    const QSet<QString> dropped(paths.cbegin(), paths.cend());
    const std::lock_guard lock(shared().journals);
    const Notes read = readNotes(journal);
    if (read.unreadable) return;   // set aside: nothing of it is left to drop
    QJsonArray kept;
    for (const QJsonValue& note : read.notes)
        if (isOurs(note) != ours || !dropped.contains(note.toObject().value(pathKey).toString())) kept.append(note);
    if (kept.size() != read.notes.size()) writeNotes(journal, kept);
}

// Runs `work` on the pool, counted for finishLater().
void later(std::function<void()> work) {
    {
        const std::lock_guard lock(shared().later);
        ++shared().running;
    }
    workerPool()->start([work = std::move(work)] {
        work();
        const std::lock_guard lock(shared().later);
        if (--shared().running == 0) shared().settled.notify_all();
    });
}

}  // namespace

bool LeftoverJournal::note(const QStringList& paths) const {
    if (m_path.isEmpty() || paths.isEmpty()) return true;
    const std::lock_guard lock(shared().journals);
    Notes read = readNotes(m_path);
    if (read.unreadable && read.setAside.isEmpty()) return false;   // it stays as it is
    for (const QString& path : paths) read.notes.append(QJsonObject{{pathKey, path}, {processKey, thisProcess()}});
    return writeNotes(m_path, read.notes);
}

void LeftoverJournal::forget(const QStringList& paths) const { drop(m_path, paths, true); }

void LeftoverJournal::noteLater(const QStringList& paths) const {
    if (m_path.isEmpty() || paths.isEmpty()) return;
    later([journal = *this, paths] { journal.note(paths); });
}

void LeftoverJournal::noteLater(const QStringList& paths, QObject* context, std::function<void()> noted) const {
    // The worker holds only the promise; the answer goes through a watcher that goes with `context`.
    auto written = std::make_shared<QPromise<void>>();
    written->start();
    whenFinished(written->future(), context, std::move(noted));
    later([journal = *this, paths, written] {
        journal.note(paths);
        written->finish();
    });
}

void LeftoverJournal::forgetLater(const QStringList& paths) const {
    if (m_path.isEmpty() || paths.isEmpty()) return;
    {
        const std::lock_guard lock(shared().later);
        QStringList& waiting = shared().forgets[m_path];
        const bool scheduled = !waiting.isEmpty();
        waiting += paths;
        if (scheduled) return;   // the write already on its way takes these too
    }
    later([journal = *this] {
        QStringList paths;
        {
            const std::lock_guard lock(shared().later);
            paths = shared().forgets.take(journal.path());
        }
        journal.forget(paths);
    });
}

void LeftoverJournal::finishLater() {
    std::unique_lock lock(shared().later);
    shared().settled.wait(lock, [] { return shared().running == 0; });
}

LeftoverJournal::Earlier LeftoverJournal::earlier() const {
    if (m_path.isEmpty()) return {};
    const std::lock_guard lock(shared().journals);
    const Notes read = readNotes(m_path);
    Earlier earlier{{}, read.setAside, read.unreadable};
    for (const QJsonValue& note : read.notes) {
        const QString path = note.toObject().value(pathKey).toString();
        if (!isOurs(note) && !path.isEmpty() && !earlier.paths.contains(path)) earlier.paths.append(path);
    }
    return earlier;
}

void LeftoverJournal::forgetEarlier(const QStringList& paths) const { drop(m_path, paths, false); }

}  // namespace nubo
