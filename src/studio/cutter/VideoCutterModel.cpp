#include "studio/cutter/VideoCutterModel.h"

#include "core/AtomicFile.h"
#include "core/CountText.h"
#include "core/RunningWrite.h"
#include "core/TriggerGrammar.h"
#include "core/WhenFinished.h"
#include "core/WorkerPool.h"
#include "studio/cutter/CutterRules.h"
#include "studio/resizer/ShortcutCommand.h"
#include "ui/FileChooser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <QUuid>

namespace nubo {

namespace {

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
      m_files(files) {
    connect(&m_import, &AttachmentCopy::progressChanged, this, [this](qint64 done, qint64 total) {
        setMessage(QStringLiteral("Importing media: ") + AttachmentCopy::progressText(done, total));
    });
    connect(&m_import, &AttachmentCopy::finished, this, &VideoCutterModel::finishImport);
}

VideoCutterModel::~VideoCutterModel() = default;

void VideoCutterModel::setMessage(const QString& text) {
    m_message = text;
    ++m_messageCount;
    emit changed();
}

bool VideoCutterModel::exists(const QString& path) const {
    auto found = m_exists.constFind(path);
    if (found == m_exists.constEnd())
        found = m_exists.insert(path, QFileInfo::exists(path));
    return *found;
}

void VideoCutterModel::setStart(double seconds) {
    m_start = seconds;
    m_end = cutter::endFollowingStart(seconds, m_end, m_duration);
    emit changed();
}

void VideoCutterModel::setEnd(double seconds) {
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

QStringList VideoCutterModel::usableFiles(const Clip& clip) const {
    QStringList paths;
    for (const QString& path : clip.files)
        if (cutter::matchesFilter(path, m_filter) && exists(path))
            paths.append(path);
    return paths;
}

QList<Clip> VideoCutterModel::filteredShortcutClips() const {
    QList<Clip> result;
    for (const Clip& clip : m_clips)
        if (std::any_of(clip.files.begin(), clip.files.end(),
                        [this](const QString& p) { return cutter::matchesFilter(p, m_filter) && exists(p); }))
            result.append(clip);
    return result;
}

QList<Clip> VideoCutterModel::matchedClips() const { return shortcutsNamedBy(command, m_clips); }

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
    for (const Clip& clip : m_clips)
        for (const QString& path : clip.files)
            // The last path component equals the text; checked without QFileInfo, once per keystroke.
            if (path.endsWith(text, Qt::CaseInsensitive) && path.size() > text.size() &&
                path[path.size() - text.size() - 1] == u'/')
                return true;
    return false;
}

void VideoCutterModel::selectPreferringVideo(const QStringList& paths) {
    const auto video = std::find_if(paths.begin(), paths.end(), cutter::isVideo);
    selectMedia(video != paths.end() ? *video : paths.first());
}

void VideoCutterModel::loadTypedShortcuts() {
    const QList<Clip> matched = matchedClips();
    if (matched.isEmpty()) {
        if (command.trimmed().isEmpty())
            return setMessage(QStringLiteral("Type a shortcut command or a media file name to load, e.g. video1! or clip1&clip2."));
        m_search = command;
        return loadByMediaName();
    }
    QList<Clip> kept;
    QStringList paths;
    for (Clip clip : matched) {
        clip.files = usableFiles(clip);
        if (clip.files.isEmpty())
            continue;
        paths.append(clip.files);
        kept.append(clip);
    }
    if (kept.isEmpty())
        return setMessage(QStringLiteral("Those shortcuts have no media matching the selected type."));
    m_loaded = kept;
    selectPreferringVideo(paths);
    setMessage(QStringLiteral("Loaded %1 from %2.").arg(countText(paths.size(), QStringLiteral("media item")), countText(kept.size(), QStringLiteral("shortcut"))));
}

void VideoCutterModel::loadShortcut(const Clip& clip) {
    const QStringList files = usableFiles(clip);
    if (files.isEmpty())
        return setMessage(displayTrigger(clip.key) + QStringLiteral(" has no available ") + m_filter.toLower() +
                          QStringLiteral(" media files."));
    if (std::none_of(m_loaded.begin(), m_loaded.end(), [&](const Clip& c) { return c.id == clip.id; })) {
        Clip copy = clip;
        copy.files = files;
        m_loaded.append(copy);
    }
    selectPreferringVideo(files);
    setMessage(QStringLiteral("Loaded %1 from %2.").arg(countText(files.size(), QStringLiteral("media item")), displayTrigger(clip.key)));
}

void VideoCutterModel::loadByMediaName() {
    const QString text = m_search.trimmed();
    if (text.isEmpty())
        return;
    QString found;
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
        return setMessage(QStringLiteral("No matching shortcut media filename contains ‘%1’ yet. Load a matching shortcut or import the file.").arg(text));
    const auto owner = std::find_if(m_clips.begin(), m_clips.end(), [&](const Clip& c) { return c.files.contains(found); });
    if (owner != m_clips.end() &&
        std::none_of(m_loaded.begin(), m_loaded.end(), [&](const Clip& c) { return c.id == owner->id; }))
        m_loaded.append(*owner);
    selectMedia(found);
    setMessage(QStringLiteral("Loaded %1.").arg(AttachmentCopy::pickedName(cutter::importPrefix, found)));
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
    const qsizetype room = std::max<qsizetype>(0, cutter::maxImports - candidatePaths().size());
    if (room == 0)
        return setMessage(QStringLiteral("The media library already holds %1 files; nothing was imported.")
                              .arg(candidatePaths().size()));
    m_import.start(AttachmentCopy::into(m_attachmentDirectory, chosen.mid(0, room), [](const QString& name) {
        return AttachmentCopy::importedName(cutter::importPrefix, name);
    }), m_copiesJournal);
}

void VideoCutterModel::finishImport(const AttachmentCopy::Outcome& outcome) {
    for (const QString& copy : outcome.copied) {
        m_exists.insert(copy, true);
        m_imported.append(copy);
    }
    if (!outcome.copied.isEmpty())
        selectMedia(outcome.copied.last());
    setMessage(outcome.failure ? QStringLiteral("Could not import media: ") + outcome.failure->message
                               : QStringLiteral("Imported media into Nubo Studio."));
}

void VideoCutterModel::loadLocalCapture(const QString& path) {
    if (path.isEmpty() || !QFileInfo::exists(path) || !cutter::isVideo(path))
        return;
    m_imported = {path};
    m_exists.insert(path, true);
    selectMedia(path);
    setMessage(QStringLiteral("Video loaded. Trim it or save it as a shortcut."));
}

void VideoCutterModel::selectMedia(const QString& path) {
    m_source = path;
    outputName = cutter::proposedName(path);
    outputShortcut = cutter::proposedCode(outputName);
    const quint64 generation = ++m_sourceGeneration;
    m_duration = 0;
    m_probing = cutter::isVideo(path);
    if (m_probing) {
        m_start = 0;
        m_end = 0;
        // ffprobe may take seconds on a large or slow file: the window stays free meanwhile.
        whenFinished(QtConcurrent::run(workerPool(), m_probe, path), this, [this, generation](double duration) {
            if (generation != m_sourceGeneration) return;   // a newer choice owns the stage now
            m_probing = false;
            m_duration = duration;
            m_start = 0;
            m_end = duration;
            emit changed();
        });
    }
    emit sourceChanged();
    emit changed();
}

void VideoCutterModel::cut() {
    if (m_source.isEmpty() || m_busy || m_probing)
        return;
    m_busy = true;
    setMessage(QStringLiteral("Exporting trimmed video…"));
    const auto fail = [this](const QString& reason) {
        m_busy = false;
        setMessage(QStringLiteral("Could not cut video: ") + reason);
    };
    if (QString reason; !AtomicFile::makeFolder(m_attachmentDirectory, &reason))
        return fail(reason + u'.');   // the folder and the system's reason
    const QString fileName =
        QStringLiteral("%1-%2.mp4").arg(cutter::fileSlug(outputName), newUuid().left(6));
    const QString output = QDir(m_attachmentDirectory).filePath(fileName);
    const cutter::Range range = cutter::clampedRange(m_start, m_end, m_duration);
    if (!(range.upper > range.lower))
        return fail(QStringLiteral("Choose a valid end time after the start time."));

    // Until ffmpeg's outcome reaches the window, a quit names the cut as not
    // saved: ffmpeg ends with this model then, and nothing of the cut is kept.
    m_cutWrite = std::make_unique<RunningWrite>(output);
    m_trimmer.trim(m_source, output, range.lower, range.upper,
                   [this, output, fileName, range, fail](std::optional<Failure> failure) {
        m_cutWrite.reset();
        if (failure)
            return fail(failure->message);
        QSet<QString> taken;
        for (const Clip& clip : std::as_const(m_clips))
            taken.insert(clip.key.toLower());
        if (m_actions.storedKeys)
            for (const QString& key : m_actions.storedKeys())
                taken.insert(key.toLower());
        const QString name = outputName.trimmed().isEmpty() ? QFileInfo(fileName).completeBaseName() : outputName;
        const Clip made{.key = cutter::outputCode(outputShortcut, taken),
                        .name = name,
                        .text = QStringLiteral("Trimmed from %1 to %2")
                                    .arg(cutter::timecode(range.lower), cutter::timecode(range.upper)),
                        .group = QStringLiteral("Sound & media"),
                        .files = {output},
                        .directMediaPaste = true};
        m_source = output;
        ++m_sourceGeneration;
        m_probing = false;
        m_exists.insert(output, true);
        m_duration = range.upper - range.lower;
        m_start = 0;
        m_end = m_duration;
        emit sourceChanged();
        if (outputMode == desktopMode) {
            // A long video takes a while to copy: the cut goes on until the copy
            // landed. What it met is the notice line's to tell; "saved" comes only after it.
            const auto landed = [this](bool complete, const QStringList& names) {
                m_busy = false;
                setMessage(complete ? QStringLiteral("Video cut and saved to Desktop as %1.").arg(names.value(0))
                                    : QStringLiteral("Video cut, but it could not be saved to Desktop."));
            };
            if (!m_actions.exportToDesktop)
                return landed(false, {});
            emit changed();   // the new source's range, while the copy is on its way
            return m_actions.exportToDesktop(made, this, landed);
        }
        m_busy = false;
        // "Saved" only once the shortcut is on disk.
        const QString saved = QStringLiteral("Video cut and saved as %1.").arg(displayTrigger(made.key));
        const auto landed = [this, saved](const QString& notSaved) { setMessage(notSaved.isEmpty() ? saved : notSaved); };
        if (!m_actions.saveClip || !m_actions.saveClip(made, this, landed))
            return setMessage(QStringLiteral("Video cut, but %1 could not be saved as a shortcut. Choose a different shortcut name.")
                                  .arg(displayTrigger(made.key)));
    });
}

}  // namespace nubo
