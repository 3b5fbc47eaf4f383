/*
 * Holds the cutter's state: loaded shortcuts, imported files, the chosen source with its length
 * and times, and the message line. Each way of loading that finds a file ends in selectMedia,
 * which for a video starts reading its length on a worker thread. cut() hands the chosen range to
 * a VideoCut, whose signals bring back the new file and the last message. Answers can arrive after
 * the user has moved on, so sources and cuts are numbered and late answers are dropped. Whatever
 * replaces the source must therefore raise m_sourceGeneration.
 */
#include "studio/cutter/VideoCutterModel.h"

#include "core/AtomicFile.h"
#include "core/CountText.h"
#include "core/RegularFile.h"
#include "core/SessionWork.h"
#include "core/TriggerGrammar.h"
#include "core/WhenFinished.h"
#include "core/WorkerPool.h"
#include "studio/cutter/CutterRules.h"
#include "studio/resizer/ResizerRules.h"
#include "studio/resizer/ShortcutCommand.h"
#include "ui/FileChooser.h"
#include "ui/IsolatedText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <QUuid>

namespace nubo {

namespace {

// Also compared with m_message when a probe ends, to tell whether the line still says that the
// video is being read.
const QString readingMessage = QStringLiteral("Reading the video…");
const QString loadedMessage = QStringLiteral("Video loaded. Trim it or save it as a shortcut.");

QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

bool containsIgnoringCase(const QString& text, const QString& part) {
    return text.contains(part, Qt::CaseInsensitive);
}

}  // namespace

VideoCutterModel::VideoCutterModel(QList<Clip> clips, QString attachmentDirectory, CutterActions actions,
                                   FileChooser& files, QObject* parent)
    : QObject(parent),
      m_clips(std::move(clips)),
      m_attachmentDirectory(std::move(attachmentDirectory)),
      m_actions(std::move(actions)),
      m_files(files),
      m_import(resizer::importOptions(cutter::largestImport)) {
    connect(&m_import, &AttachmentCopy::progressChanged, this, [this](qint64 done, qint64 total) {
        setMessage(QStringLiteral("Importing media: ") + AttachmentCopy::progressText(done, total));
    });
    connect(&m_import, &AttachmentCopy::finished, this, &VideoCutterModel::finishImport);
}

VideoCutterModel::~VideoCutterModel() {
    // The copy ends with this model, as its result was this cutter's list; a
    // cutter closed by the user says what it did not import.
    if (!m_import.running() || !m_work) return;
    const QString what = m_importing.size() == 1 ? isolatedText(QFileInfo(m_importing.first()).fileName())
                                                 : countText(m_importing.size(), QStringLiteral("file"));
    // Told once the page's change is done; a quit's ending loop never tells it.
    QMetaObject::invokeMethod(
        m_work,
        [work = m_work, text = QStringLiteral("The Video Cutter's import of %1 was stopped: the cutter was closed.").arg(what)] {
            // Runs after this model has gone, so the lambda carries its own copy of the pointer
            // and the finished text, and no `this`.
            work->tell(text);
        },
        Qt::QueuedConnection);
}

void VideoCutterModel::setMessage(const QString& text) {
    m_message = text;
    // Counts a repeated text too, so that the same message given twice can be told from one that
    // merely still stands.
    ++m_messageCount;
    emit changed();
}

// Asks the disk once per path and keeps the answer, as the lists are built from many paths again
// and again. A file that comes or goes later is noticed after setMediaTypeFilter has cleared the
// answers; imports, captures and finished cuts enter their own files as present.
bool VideoCutterModel::exists(const QString& path) const {
    auto found = m_exists.constFind(path);
    if (found == m_exists.constEnd())
        found = m_exists.insert(path, QFileInfo::exists(path));
    return *found;
}

void VideoCutterModel::setStart(double seconds) {
    m_start = seconds;
    // Uses the end as it was: it stays where it is unless the new start has reached or passed it.
    m_end = cutter::endFollowingStart(seconds, m_end, m_duration);
    emit changed();
}

void VideoCutterModel::setEnd(double seconds) {
    // Taken as given, even before the start or past the video's end; cut() clamps the range and
    // refuses an empty one.
    m_end = seconds;
    emit changed();
}

void VideoCutterModel::setMediaTypeFilter(const QString& filter) {
    m_filter = filter;
    m_exists.clear();   // files may have come or gone since the lists were last built
    emit changed();
}

void VideoCutterModel::setMediaSearch(const QString& text) {
    m_search = text;
    emit changed();
}

// The filter is tested before the disk, so files of another type cost no look at it. The clip's
// file order is kept, which decides what is selected first.
QStringList VideoCutterModel::usableFiles(const Clip& clip) const {
    QStringList paths;
    for (const QString& path : clip.files)
        if (cutter::matchesFilter(path, m_filter) && exists(path))
            paths.append(path);
    return paths;
}

// A clip passes with a single usable file and is returned with its whole file list;
// loadTypedShortcuts and loadShortcut narrow it with usableFiles.
QList<Clip> VideoCutterModel::filteredShortcutClips() const {
    QList<Clip> result;
    for (const Clip& clip : m_clips)
        if (std::any_of(clip.files.begin(), clip.files.end(),
                        [this](const QString& p) { return cutter::matchesFilter(p, m_filter) && exists(p); }))
            result.append(clip);
    return result;
}

QList<Clip> VideoCutterModel::matchedClips() const { return shortcutsNamedBy(command, m_clips); }

// Files of loaded shortcuts come first, then imports, and a path found in both is listed once. The
// search looks at the name the user picked, not at the name of the program's own copy.
QStringList VideoCutterModel::candidatePaths() const {
    QStringList all;
    for (const Clip& clip : m_loaded)
        all.append(clip.files);
    all.append(m_imported);
    QStringList result;
    QSet<QString> kept;
    for (const QString& path : std::as_const(all)) {
        if (kept.contains(path) || !exists(path))
            continue;
        kept.insert(path);
        if (!m_search.isEmpty() && !containsIgnoringCase(AttachmentCopy::pickedName(cutter::importPrefix, path), m_search))
            continue;
        if (cutter::matchesFilter(path, m_filter))
            result.append(path);
    }
    return result;
}

bool VideoCutterModel::namesShortcutFile(const QString& text) const {
    if (text.isEmpty())
        return false;
    // "clip.mp4" matches "/media/clip.mp4" but not "/media/myclip.mp4", where the character before
    // the match is no slash. The size test keeps the index of that character from falling below
    // zero.
    for (const Clip& clip : m_clips)
        for (const QString& path : clip.files)
            // The last path component equals the text; checked without QFileInfo, once per keystroke.
            if (path.endsWith(text, Qt::CaseInsensitive) && path.size() > text.size() &&
                path[path.size() - text.size() - 1] == u'/')
                return true;
    return false;
}

// `paths` must not be empty, as first() needs an element; both callers return earlier when nothing
// is usable.
void VideoCutterModel::selectPreferringVideo(const QStringList& paths) {
    const auto video = std::find_if(paths.begin(), paths.end(), cutter::isVideo);
    selectMedia(video != paths.end() ? *video : paths.first());
}

void VideoCutterModel::loadTypedShortcuts() {
    const QList<Clip> matched = matchedClips();
    if (matched.isEmpty()) {
        if (command.trimmed().isEmpty())
            return setMessage(QStringLiteral("Type a shortcut command or a media file name to load, e.g. video1! or clip1&clip2."));
        // The typed text becomes the search text, which loadByMediaName reads and which goes on
        // narrowing candidatePaths afterwards.
        m_search = command;
        return loadByMediaName();
    }
    QList<Clip> kept;
    QStringList paths;
    // Taken by value: only the copy loses its unusable files, and m_clips keeps the full list.
    for (Clip clip : matched) {
        clip.files = usableFiles(clip);
        if (clip.files.isEmpty())
            continue;
        paths.append(clip.files);
        kept.append(clip);
    }
    if (kept.isEmpty())
        return setMessage(QStringLiteral("Those shortcuts have no media matching the selected type."));
    // Replaces what was loaded before, where loadShortcut adds to it. It is reached only with
    // something usable, so a failed command leaves the earlier list alone.
    m_loaded = kept;
    selectPreferringVideo(paths);
    setMessage(QStringLiteral("Loaded %1 from %2.").arg(countText(paths.size(), QStringLiteral("media item")), countText(kept.size(), QStringLiteral("shortcut"))));
}

void VideoCutterModel::loadShortcut(const Clip& clip) {
    const QStringList files = usableFiles(clip);
    if (files.isEmpty())
        return setMessage(isolatedText(displayTrigger(clip.key)) + QStringLiteral(" has no available ") + m_filter.toLower() +
                          QStringLiteral(" media files."));
    // A shortcut already loaded is not listed twice, but its file is still selected and reported
    // below.
    if (std::none_of(m_loaded.begin(), m_loaded.end(), [&](const Clip& c) { return c.id == clip.id; })) {
        Clip copy = clip;
        copy.files = files;
        m_loaded.append(copy);
    }
    selectPreferringVideo(files);
    setMessage(QStringLiteral("Loaded %1 from %2.").arg(countText(files.size(), QStringLiteral("media item")), isolatedText(displayTrigger(clip.key))));
}

void VideoCutterModel::loadByMediaName() {
    const QString text = m_search.trimmed();
    if (text.isEmpty())
        return;
    QString found;
    // Loaded shortcuts are searched before the profile's, so a match the user already has in the
    // list wins. Each loop level tests `found` again, as a break leaves only the innermost loop.
    for (const QList<Clip>* list : {&m_loaded, &m_clips}) {
        for (const Clip& clip : *list) {
            for (const QString& path : clip.files)
                if (containsIgnoringCase(AttachmentCopy::pickedName(cutter::importPrefix, path), text) && cutter::matchesFilter(path, m_filter) &&
                    exists(path)) {
                    found = path;
                    break;
                }
            if (!found.isEmpty()) break;
        }
        if (!found.isEmpty()) break;
    }
    if (found.isEmpty())
        return setMessage(QStringLiteral("No matching shortcut media filename contains ‘%1’ yet. Load a matching shortcut or import the file.").arg(isolatedText(text)));
    // Looked up again because the match may have come from a shortcut that is not loaded yet. Its
    // shortcut then joins the list with all its files.
    const auto owner = std::find_if(m_clips.begin(), m_clips.end(), [&](const Clip& c) { return c.files.contains(found); });
    if (owner != m_clips.end() &&
        std::none_of(m_loaded.begin(), m_loaded.end(), [&](const Clip& c) { return c.id == owner->id; }))
        m_loaded.append(*owner);
    selectMedia(found);
    setMessage(QStringLiteral("Loaded %1.").arg(isolatedText(AttachmentCopy::pickedName(cutter::importPrefix, found))));
}

void VideoCutterModel::importMedia() {
    if (m_import.running())
        return;
    const QStringList chosen = m_files.openFiles(
        QStringLiteral("Import image, GIF, or video files"), QDir::homePath(),
        QStringLiteral("Media (*.mp4 *.mov *.m4v *.avi *.webm *.mpeg *.mpg *.png *.jpg *.jpeg *.webp *.tif *.tiff "
                       "*.bmp *.heic *.heif *.gif)"));
    if (chosen.isEmpty())
        return;
    // With 8 files listed and 5 chosen, there is room for 2 and the first two are imported.
    const qsizetype room = std::max<qsizetype>(0, cutter::maxImports - candidatePaths().size());
    if (room == 0)
        return setMessage(QStringLiteral("The media library already holds %1 files; nothing was imported.")
                              .arg(candidatePaths().size()));
    // Kept as a member because the destructor names these files when the import is cut short.
    m_importing = chosen.mid(0, room);
    m_import.start(AttachmentCopy::into(m_attachmentDirectory, m_importing, [](const QString& name) {
        return AttachmentCopy::importedName(cutter::importPrefix, name);
    }), m_copiesJournal);
}

void VideoCutterModel::finishImport(const AttachmentCopy::Outcome& outcome) {
    // Runs for a failed batch too: the copies that were made are listed and the last one is
    // selected, while the message below tells of the failure.
    for (const QString& copy : outcome.copied) {
        // Overwrites an earlier answer for this path, so the new copy is listed without another
        // look at the disk.
        m_exists.insert(copy, true);
        m_imported.append(copy);
    }
    if (!outcome.copied.isEmpty())
        selectMedia(outcome.copied.last());
    // The failure names each file and why (or that the batch did not fit on the disk).
    setMessage(outcome.failure ? outcome.failure->message : QStringLiteral("Imported media into Nubo Studio."));
}

void VideoCutterModel::loadLocalCapture(const QString& path) {
    if (path.isEmpty() || !QFileInfo::exists(path) || !cutter::isVideo(path))
        return;
    // The capture replaces the earlier imports in the list instead of joining them.
    m_imported = {path};
    m_exists.insert(path, true);
    selectMedia(path);
    setMessage(loadedMessage);
}

void VideoCutterModel::selectMedia(const QString& path) {
    m_source = path;
    outputName = cutter::proposedName(path);
    outputShortcut = cutter::proposedCode(outputName);
    // Raised before probe(), which remembers the number; a probe still running for the previous
    // source then no longer matches.
    ++m_sourceGeneration;
    // A picture or GIF is not probed and keeps length 0. cut() would clamp its range to 0 to 0 and
    // refuse it.
    m_duration = 0;
    m_probeFailed = false;
    m_probing = false;
    if (cutter::isVideo(path)) probe();
    emit sourceChanged();
    emit changed();
}

void VideoCutterModel::retryProbe() {
    if (!m_probeFailed || m_probing) return;
    // Still failed until the new read says otherwise: "Try again" keeps the keyboard meanwhile.
    ++m_sourceGeneration;
    probe();
    // probe() announces nothing itself; this message emits changed() and is the one its success
    // later replaces.
    setMessage(readingMessage);
}

// Reads the length of m_source on the worker pool and takes the result back in a callback tied to
// this model. The worker gets copies of the probe function and the path, so it does not touch
// members that may change meanwhile.
void VideoCutterModel::probe() {
    const quint64 generation = m_sourceGeneration;
    m_probing = true;
    m_start = 0;
    m_end = 0;
    struct Length {
        double seconds = 0;
        QString refused;   // why the source is no file to read, when it has no length
    };
    // ffprobe may take seconds on a large or slow file: the window stays free meanwhile.
    const auto read = [probe = m_probe, path = m_source] {
        const double seconds = probe(path);
        // Asked only when there is no length, and here on the worker, so that the window does not
        // wait for it.
        return Length{seconds, seconds > 0 ? QString() : RegularFile::refusal(path)};
    };
    whenFinished(QtConcurrent::run(workerPool(), read), this, [this, generation](const Length& length) {
        // If A is chosen as source 1 and then B as source 2, A's late answer carries 1 and is
        // dropped. It must not touch m_probing either, as B's read may still be running.
        if (generation != m_sourceGeneration) return;   // a newer choice owns the stage now
        const double duration = length.seconds;
        m_probing = false;
        m_duration = duration;
        m_start = 0;
        // The whole video is the range until the user trims it.
        m_end = duration;
        m_probeFailed = duration <= 0;
        // The trim controls need the length: without it the line says why they
        // are missing, naming what the source is when it is no regular file.
        const QString name = AttachmentCopy::pickedName(cutter::importPrefix, m_source);
        if (m_probeFailed && !length.refused.isEmpty())
            return setMessage(QStringLiteral("Could not read the length of %1: %2.").arg(name, length.refused));
        if (m_probeFailed)
            return setMessage(QStringLiteral("Could not read the length of %1, so it cannot be trimmed.").arg(name));
        // A second try that said it was reading says how it ended; any other line stays.
        if (m_message == readingMessage)
            return setMessage(loadedMessage);
        // Still needed without a new message, as the length and the times have just been set.
        emit changed();
    });
}

// Checks the request, builds the order and starts a VideoCut that reports back by signals. It does
// nothing without a source, during another cut, or while the length is still being read, since the
// range is clamped to that length.
void VideoCutterModel::cut() {
    if (m_source.isEmpty() || m_busy || m_probing)
        return;
    // Set before the checks below, so a way out before the cut exists has to go through `fail`,
    // which clears it.
    m_busy = true;
    setMessage(QStringLiteral("Exporting trimmed video…"));
    const auto fail = [this](const QString& reason) {
        m_busy = false;
        setMessage(QStringLiteral("Could not cut video: ") + reason);
    };
    if (QString reason; !AtomicFile::makeFolder(m_attachmentDirectory, &reason))
        return fail(reason + u'.');   // the folder and the system's reason
    // The six hex digits keep cuts of the same name apart, as in "my-clip-3FA2B1.mp4".
    const QString fileName =
        QStringLiteral("%1-%2.mp4").arg(cutter::fileSlug(outputName), newUuid().left(6));
    const QString output = QDir(m_attachmentDirectory).filePath(fileName);
    const cutter::Range range = cutter::clampedRange(m_start, m_end, m_duration);
    if (!(range.upper > range.lower))
        return fail(QStringLiteral("Choose a valid end time after the start time."));

    VideoCut::Order order{.source = m_source,
                          .output = output,
                          .range = range,
                          .outputName = outputName,
                          .outputShortcut = outputShortcut,
                          .toDesktop = outputMode == desktopMode,
                          .takenKeys = {},
                          .copiesJournal = m_copiesJournal};
    // Lower-cased because outputCode looks up lower-cased candidates. These are the codes this
    // model knows; VideoCut adds the stored ones once the file is made.
    for (const Clip& clip : std::as_const(m_clips))
        order.takenKeys.insert(clip.key.toLower());
    auto* cut = new VideoCut(std::move(order), m_actions, this, m_work, this);
    // Numbers this cut, so its `destroyed` handler can tell whether a newer one has started since.
    const quint64 generation = ++m_cutGeneration;
    connect(cut, &VideoCut::made, this, [this](const QString& made, double length) {
        // The cut becomes the source, to be trimmed again.
        m_source = made;
        // Drops the answer of a probe for the old source. None is started for the cut, as its
        // length is known from the range, and the output name and code stay as the user left them.
        ++m_sourceGeneration;
        m_probing = false;
        m_probeFailed = false;
        m_exists.insert(made, true);
        m_duration = length;
        m_start = 0;
        m_end = length;
        emit sourceChanged();
        emit changed();
    });
    connect(cut, &VideoCut::ended, this, [this](const QString& message) {
        m_busy = false;
        setMessage(message);
    });
    // A cut stopped by a sign-out ends without a word. A cut goes a moment
    // after its end, when a newer one may have started.
    connect(cut, &QObject::destroyed, this, [this, generation] {
        // Say cut 1 has ended and cut 2 is running when cut 1 is destroyed: 1 is not 2, so m_busy
        // stays set for cut 2. After a normal end m_busy is already false, and nothing is
        // announced twice.
        if (generation != m_cutGeneration || !std::exchange(m_busy, false)) return;
        emit changed();
    });
    // The cut is the user's: given to the session, it runs on after this cutter goes.
    if (m_work) m_work->add(cut, [cut] { return cut->stop(); });
    // Comes last, so that the signals are connected and the session holds the cut before it can
    // report anything.
    cut->start();
}

}  // namespace nubo
