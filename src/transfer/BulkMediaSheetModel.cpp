/*
 * Turns a batch of picked files or pasted web addresses into draft shortcuts and tracks who must
 * delete the prepared copies. A normal pass calls submit() twice: without drafts it starts
 * prepareMedia(), with drafts it hands them to the save callback. Preparation is a chain:
 * copyNext() or downloadNext() takes one source, and its completion callback calls the same method
 * again, until finishRun() builds the drafts or failRun() deletes what was gathered. The chain's
 * state lives in a shared Run, whose lock settles ownership of a copy made in the background.
 */
#include "transfer/BulkMediaSheetModel.h"

#include "core/AtomicFile.h"
#include "core/LeftoverJournal.h"
#include "core/CountText.h"
#include "core/TextCharacters.h"
#include "core/TriggerGrammar.h"
#include "core/WhenFinished.h"
#include "core/WorkerPool.h"
#include "ui/IsolatedText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QtConcurrent>

#include <mutex>

namespace nubo {

namespace {

// "Equal files" are one file on disk, however the panel spelled its path.
QString samePathKey(const QString& path) {
    // canonicalFilePath() is empty for a file that does not exist. The absolute path then stands
    // in, so two missing files do not share one empty key.
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// The name a draft proposes: the file name without its last extension.
QString withoutExtension(const QString& fileName) {
    // A dot at the very start does not count: ".png" stays whole, while "clip.tar.gz" becomes
    // "clip.tar".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.left(dot) : fileName;
}

void removeFiles(const QStringList& paths) {
    for (const QString& path : paths) QFile::remove(path);   // a failed deletion stays silent
}

}  // namespace

// One preparation. A background copy may land after the model is gone; the
// lock decides whether the copy or the model's destructor deletes it.
struct BulkMediaSheetModel::Run {
    QStringList sources;   // picked files, or pasted addresses
    bool files = true;
    // Advanced before the work on a source begins, so the source in progress is next - 1.
    qsizetype next = 0;
    // The three lists grow together, so one index describes the same file in each.
    QStringList paths;
    QStringList names;
    QStringList fileNames;   // as picked or as the server named them

    // Guards abandoned and landed, which both the worker and the main thread touch.
    std::mutex lock;
    bool abandoned = false;
    QString landed;   // a finished copy the main thread has not taken yet
};

BulkMediaSheetModel::BulkMediaSheetModel(QString attachmentDirectory, QStringList collections, OnSave onSave,
                                         QObject* parent)
    : QObject(parent),
      m_attachmentDirectory(std::move(attachmentDirectory)),
      m_collections(std::move(collections)),
      m_onSave(std::move(onSave)) {}

BulkMediaSheetModel::~BulkMediaSheetModel() {
    // finishRun() and failRun() reset m_run, so it is set here only if a preparation is still
    // under way.
    if (m_run) {
        QStringList orphans;
        {
            // Either the worker later sees abandoned and deletes its own file, or it has already
            // set landed and the file is deleted here.
            const std::lock_guard guard(m_run->lock);
            m_run->abandoned = true;
            orphans = m_run->paths;
            if (!m_run->landed.isEmpty()) orphans.append(m_run->landed);
        }
        removeFiles(orphans);
    }
    // After a save the files belong to the receiver of the drafts and must stay on disk.
    if (!m_didSave) cleanup();
}

void BulkMediaSheetModel::setSourceMode(const QString& mode) {
    if (m_isWorking || isReviewing() || mode == m_sourceMode) return;
    m_sourceMode = mode;
    emit changed();
}

void BulkMediaSheetModel::setSelectedCollection(const QString& collection) {
    if (m_isWorking || collection == m_selectedCollection) return;
    m_selectedCollection = collection;
    emit changed();
}

void BulkMediaSheetModel::addPickedFiles(const QStringList& chosen) {
    if (m_isWorking || chosen.isEmpty()) return;
    QStringList merged = m_pickedFiles;
    QStringList keys;
    for (const QString& path : std::as_const(merged)) keys.append(samePathKey(path));
    for (const QString& path : chosen) {
        const QString key = samePathKey(path);
        if (keys.contains(key)) continue;
        // Recording the key at once also catches a file that appears twice within chosen.
        keys.append(key);
        merged.append(QFileInfo(path).absoluteFilePath());
    }
    // Must come before the limit check: it can clear the status and would wipe the limit message.
    if (merged.size() != m_pickedFiles.size()) dropFailureAbout(filesMode);
    // With 8 files picked and 4 new ones, merged holds 12: the message appears and the first 10
    // stay, which are the 8 earlier picks and 2 new files.
    if (merged.size() > maxItems) m_status = limitMessage;
    m_pickedFiles = merged.mid(0, maxItems);
    emit changed();
}

void BulkMediaSheetModel::removePickedFile(const QString& path) {
    if (m_isWorking) return;
    const QString key = samePathKey(path);
    // Compares keys, so another spelling of the same path also finds the entry.
    if (m_pickedFiles.removeIf([&](const QString& picked) { return samePathKey(picked) == key; }) > 0)
        dropFailureAbout(filesMode);
    emit changed();
}

void BulkMediaSheetModel::setUrlsText(const QString& text) {
    if (text == m_urlsText) return;
    m_urlsText = text;
    dropFailureAbout(urlsMode);
    emit changed();
}

void BulkMediaSheetModel::dropFailureAbout(const QString& mode) {
    // A failure from the other mode stays, since that mode's input did not change. With no failure
    // recorded the status is left alone, so the ready message survives an edit.
    if (!m_lastFailure || m_failedMode != mode) return;
    m_lastFailure.reset();
    m_status.clear();
}

QStringList BulkMediaSheetModel::pastedURLs(const QString& text) {
    // A "\r\n" pair splits twice and leaves an empty piece, which the check below drops:
    // "a;b\r\nc" gives a, b and c.
    static const QRegularExpression separators(QStringLiteral("[;\\r\\n]"));
    QStringList entries;
    for (const QString& piece : text.split(separators)) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty()) entries.append(trimmed);
    }
    return entries;
}

// The pointer leads into m_pending itself, so use it before the list changes. An unknown id gives
// null.
BulkMediaDraft* BulkMediaSheetModel::draft(const QUuid& id) {
    for (BulkMediaDraft& d : m_pending)
        if (d.id == id) return &d;
    return nullptr;
}

void BulkMediaSheetModel::setDraftShortcut(const QUuid& id, const QString& shortcut) {
    BulkMediaDraft* d = draft(id);
    if (!d) return;
    d->shortcut = characterCount(shortcut) > maxShortcutCharacters ? leftCharacters(shortcut, maxShortcutCharacters)
                                                                   : shortcut;
    emit changed();
}

void BulkMediaSheetModel::setDraftName(const QUuid& id, const QString& name) {
    BulkMediaDraft* d = draft(id);
    if (!d) return;
    d->name = name;
    emit changed();
}

void BulkMediaSheetModel::removeDraft(const QUuid& id) {
    if (m_isWorking) return;
    const BulkMediaDraft* d = draft(id);
    if (!d) return;
    // Copied first, because d points into the list and dangles once the draft is removed.
    const QString path = d->mediaPath;
    m_pending.removeIf([&](const BulkMediaDraft& other) { return other.id == id; });
    QFile::remove(path);
    emit pendingChanged();
    emit changed();
}

// Answers for the step submit() would take next: the input is checked while there are no drafts,
// the drafts afterwards.
bool BulkMediaSheetModel::canSubmit() const {
    if (m_isWorking) return false;
    if (m_pending.isEmpty()) {
        // No upper limit is needed here, because addPickedFiles() already cuts the list. Pasted
        // text is not cut, so 11 addresses are refused below.
        if (m_sourceMode == filesMode) return !m_pickedFiles.isEmpty();
        const qsizetype count = pastedURLs().size();
        return count > 0 && count <= maxItems;
    }
    // One incomplete draft blocks the batch, since submit() hands all of them over together.
    for (const BulkMediaDraft& d : m_pending) {
        const QString code = d.shortcut.trimmed();
        // A code with nothing typeable ("/", "\", "/.media") could never be typed.
        if (code.isEmpty() || d.name.trimmed().isEmpty() ||
            !untypableCodeReason(leftCharacters(code, maxShortcutCharacters)).isEmpty())
            return false;
    }
    return true;
}

QString BulkMediaSheetModel::primaryTitle() const {
    if (!m_pending.isEmpty()) return QStringLiteral("Save ") + countText(m_pending.size(), QStringLiteral("shortcut"));
    return m_sourceMode == urlsMode ? QStringLiteral("Download & review") : QStringLiteral("Prepare & review");
}

QString BulkMediaSheetModel::collectionCaption() const {
    return m_selectedCollection.isEmpty()
               ? QStringLiteral("No collection selected? Each shortcut will be saved in Imported only.")
               : QStringLiteral("Media shortcuts will be saved in the selected collection.");
}

QString BulkMediaSheetModel::fileCounter() const { return QStringLiteral("%1/10").arg(m_pickedFiles.size()); }

QString BulkMediaSheetModel::urlCounter() const { return QStringLiteral("%1/10 URLs").arg(pastedURLs().size()); }

void BulkMediaSheetModel::submit() {
    if (!canSubmit()) return;
    if (m_pending.isEmpty()) return prepareMedia();
    if (m_onSave) m_onSave(m_pending, m_selectedCollection);
    // Set before saved() goes out, so a receiver that destroys the model in response does not take
    // the files with it. The drafts stay in m_pending; this flag alone keeps the destructor from
    // deleting their files.
    m_didSave = true;
    emit saved();
}

void BulkMediaSheetModel::cleanup() {
    QStringList paths;
    for (const BulkMediaDraft& d : std::as_const(m_pending)) paths.append(d.mediaPath);
    removeFiles(paths);
}

QString BulkMediaSheetModel::defaultShortcut(const QString& name) {
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    // "Intro Clip (v2)" becomes "intro-clip-v2-" here, and "/intro-clip-v2" once the outer hyphens
    // are gone and the slash is added.
    QString code = name.toLower().replace(others, QStringLiteral("-"));
    while (code.startsWith(QLatin1Char('-'))) code.remove(0, 1);
    while (code.endsWith(QLatin1Char('-'))) code.chop(1);
    // Reached when the name has no a-z or 0-9 at all, for instance one written entirely in Chinese
    // characters.
    if (code.isEmpty()) code = QStringLiteral("media");
    // The slash counts towards the limit, which leaves 19 characters for the rest.
    return leftCharacters(QLatin1Char('/') + code, maxShortcutCharacters);
}

void BulkMediaSheetModel::setProgress(const QString& text) {
    m_progress = text;
    emit changed();
}

void BulkMediaSheetModel::prepareMedia() {
    if (m_isWorking) return;
    m_isWorking = true;
    m_status.clear();
    m_lastFailure.reset();
    auto run = std::make_shared<Run>();
    run->files = m_sourceMode == filesMode;
    // A snapshot: the pasted text may be edited during the run without changing what is
    // downloaded.
    run->sources = run->files ? m_pickedFiles : pastedURLs();
    m_run = run;
    emit changed();
    // Tested after m_run and the working flag are set, so failRun() can end this case like any
    // other failure.
    if (QString reason; !AtomicFile::makeFolder(m_attachmentDirectory, &reason))
        return failRun(run, Failure{errorDomain, 0, reason + u'.'});   // the folder and the system's reason
    run->files ? copyNext(run) : downloadNext(run);
}

// Starts one copy and returns; the callback below continues the chain. The first error ends the
// whole run.
void BulkMediaSheetModel::copyNext(const std::shared_ptr<Run>& run) {
    if (run->next >= run->sources.size()) return finishRun(run);
    const qsizetype i = run->next++;
    setProgress(QStringLiteral("Preparing file %1 of %2…").arg(i + 1).arg(run->sources.size()));
    const QString source = run->sources[i];
    const QString fileName = QFileInfo(source).fileName();
    const QString destination = QDir(m_attachmentDirectory).filePath(HttpClient::uniqueFileName(fileName));
    // Gigabytes copy off the main thread; the sheet only hears of each finished file.
    auto copy = QtConcurrent::run(workerPool(), [run, source, destination, journal = m_copiesJournal]() -> QString {
        // Noted before copying starts, so a program killed midway leaves a record of the partial
        // file. The task holds the shared Run and its own copies of the values, not the model,
        // which may be destroyed meanwhile.
        LeftoverJournal(journal).note({destination});
        QString reason;
        if (!AtomicFile::copy(source, destination, &reason))
            return tr("Could not copy “%1”: %2").arg(isolatedText(QFileInfo(source).fileName()), reason);
        // Taken after the long copy, so the destructor does not have to wait for it.
        const std::lock_guard guard(run->lock);
        if (run->abandoned) QFile::remove(destination);
        else run->landed = destination;
        // An empty string means success.
        return {};
    });
    whenFinished(copy, this, [this, run, destination, fileName](const QString& error) {
        {
            // The file moves from landed to paths. Both steps run on the main thread, like the
            // destructor, which therefore cannot run between them and miss the file.
            const std::lock_guard guard(run->lock);
            run->landed.clear();
        }
        if (!error.isEmpty()) return failRun(run, Failure{errorDomain, 0, error});
        run->paths.append(destination);
        run->names.append(withoutExtension(fileName));
        run->fileNames.append(fileName);
        copyNext(run);
    });
}

// The same chain as copyNext(), with downloads. One bad entry ends the run, and failRun() deletes
// the files fetched before it.
void BulkMediaSheetModel::downloadNext(const std::shared_ptr<Run>& run) {
    if (run->next >= run->sources.size()) return finishRun(run);
    const qsizetype i = run->next++;
    const QString text = run->sources[i];
    // Strict mode rejects malformed text that QUrl's tolerant mode would try to correct.
    const QUrl url(text, QUrl::StrictMode);
    // Checked here, before anything goes out for this entry.
    if (!HttpClient::isWebAddress(url))
        return failRun(run, Failure{errorDomain, invalidURLCode, QStringLiteral("Invalid media URL: ") + text});
    setProgress(QStringLiteral("Downloading media %1 of %2…").arg(i + 1).arg(run->sources.size()));
    // A copy, so the fallback name of one item ("media-3" for the third) does not alter m_policy.
    DownloadPolicy policy = m_policy;
    policy.fallbackName = QStringLiteral("media-%1").arg(i + 1);
    HttpClient::shared().download(url, m_attachmentDirectory, policy, this, [this, run, url, text](DownloadResult r) {
        if (r.ok()) {
            LeftoverJournal(m_copiesJournal).noteLater({r.path});
            run->paths.append(r.path);
            run->names.append(withoutExtension(r.name));
            run->fileNames.append(r.name);
            return downloadNext(run);
        }
        // Two kinds of client failure are reworded under this model's own domain; the rest pass
        // through unchanged. For a bad status the code is the HTTP status itself, such as 404.
        Failure failure = *r.failure;
        if (failure.domain == HttpClient::errorDomain && failure.code == HttpClient::tooLargeCode)
            failure = {errorDomain, tooLargeCode, QStringLiteral("A media file is over the 500 MB limit.")};
        else if (failure.domain == HttpClient::errorDomain && failure.code == HttpClient::badStatusCode && r.status >= 0)
            failure = {errorDomain, r.status,
                       QStringLiteral("Download failed for %1 (HTTP %2).")
                           .arg(url.host().isEmpty() ? text : url.host())
                           .arg(r.status)};
        failRun(run, std::move(failure));
    });
}

void BulkMediaSheetModel::finishRun(const std::shared_ptr<Run>& run) {
    // prepareMedia() is public and can be called without the check in submit(), so a run may
    // arrive here with no sources.
    if (run->paths.isEmpty())
        return failRun(run, Failure{errorDomain, nothingAddedCode, QStringLiteral("No media files were added.")});
    QList<BulkMediaDraft> drafts;
    for (qsizetype i = 0; i < run->paths.size(); ++i)
        drafts.append(BulkMediaDraft(run->paths[i], defaultShortcut(run->names[i]), run->names[i], run->fileNames[i]));
    // From here the files belong to the drafts, and the destructor reaches them through cleanup()
    // instead of the run.
    m_run.reset();
    m_pending = std::move(drafts);
    m_pickedFiles.clear();
    m_urlsText.clear();
    m_progress.clear();
    m_status = readyMessage;
    // Cleared before the signals, so listeners that ask canSubmit() see the finished state.
    m_isWorking = false;
    emit pendingChanged();
    emit changed();
}

// All or nothing: files already prepared are deleted, while the picks or pasted text stay for
// another try.
void BulkMediaSheetModel::failRun(const std::shared_ptr<Run>& run, Failure failure) {
    removeFiles(run->paths);
    run->paths.clear();
    m_run.reset();
    // Read before the next line moves the failure away.
    m_status = failure.message;
    m_lastFailure = std::move(failure);
    // Lets dropFailureAbout() clear this failure once the input of the same mode changes.
    m_failedMode = run->files ? filesMode : urlsMode;
    m_progress.clear();
    m_isWorking = false;
    emit changed();
}

}  // namespace nubo
