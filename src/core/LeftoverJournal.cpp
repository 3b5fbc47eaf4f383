#include "core/LeftoverJournal.h"

#include "core/AtomicFile.h"
#include "core/WorkerPool.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QThreadPool>
#include <QUuid>

#include <mutex>

namespace nubo {

namespace {

// Which process wrote a note: one process reads and rewrites a journal at a time.
const QString thisProcess = QUuid::createUuid().toString(QUuid::WithoutBraces);
std::mutex journals;

const QString pathKey = QStringLiteral("path");
const QString processKey = QStringLiteral("process");

QJsonArray readNotes(const QString& path) {
    const AtomicFile::Contents contents = AtomicFile::read(path, AtomicFile::settingsLimit);
    // A journal that does not read is no worse than none: it only ever asks to remove.
    return QJsonDocument::fromJson(contents.data).array();
}

bool writeNotes(const QString& path, const QJsonArray& notes) {
    if (notes.isEmpty()) return QFile::remove(path) || !QFileInfo::exists(path);
    return AtomicFile::makeFolder(QFileInfo(path).absolutePath()) &&
           AtomicFile::write(path, QJsonDocument(notes).toJson(QJsonDocument::Compact));
}

bool isOurs(const QJsonValue& note) { return note.toObject().value(processKey).toString() == thisProcess; }

// Drops the notes of `paths` that are this process's (`ours`) or an earlier one's.
void drop(const QString& journal, const QStringList& paths, bool ours) {
    if (journal.isEmpty() || paths.isEmpty()) return;
    const QSet<QString> dropped(paths.cbegin(), paths.cend());
    const std::lock_guard lock(journals);
    QJsonArray notes = readNotes(journal);
    QJsonArray kept;
    for (const QJsonValue& note : std::as_const(notes))
        if (isOurs(note) != ours || !dropped.contains(note.toObject().value(pathKey).toString())) kept.append(note);
    if (kept.size() != notes.size()) writeNotes(journal, kept);
}

}  // namespace

bool LeftoverJournal::note(const QStringList& paths) const {
    if (m_path.isEmpty() || paths.isEmpty()) return true;
    const std::lock_guard lock(journals);
    QJsonArray notes = readNotes(m_path);
    for (const QString& path : paths) notes.append(QJsonObject{{pathKey, path}, {processKey, thisProcess}});
    return writeNotes(m_path, notes);
}

void LeftoverJournal::forget(const QStringList& paths) const { drop(m_path, paths, true); }

void LeftoverJournal::noteLater(const QStringList& paths) const {
    if (m_path.isEmpty() || paths.isEmpty()) return;
    workerPool()->start([journal = *this, paths] { journal.note(paths); });
}

void LeftoverJournal::forgetLater(const QStringList& paths) const {
    if (m_path.isEmpty() || paths.isEmpty()) return;
    workerPool()->start([journal = *this, paths] { journal.forget(paths); });
}

QStringList LeftoverJournal::earlier() const {
    if (m_path.isEmpty()) return {};
    const std::lock_guard lock(journals);
    QStringList paths;
    for (const QJsonValue& note : readNotes(m_path)) {
        const QString path = note.toObject().value(pathKey).toString();
        if (!isOurs(note) && !path.isEmpty() && !paths.contains(path)) paths.append(path);
    }
    return paths;
}

void LeftoverJournal::forgetEarlier(const QStringList& paths) const { drop(m_path, paths, false); }

}  // namespace nubo
