#include "studio/resizer/MediaResizerModel.h"

#include "core/AtomicFile.h"
#include "core/CountText.h"
#include "core/LeftoverJournal.h"
#include "core/RunningWrite.h"
#include "core/TriggerGrammar.h"
#include "core/WhenFinished.h"
#include "core/WorkerPool.h"
#include "studio/resizer/CropResize.h"
#include "studio/resizer/ResizerRules.h"
#include "studio/resizer/ShortcutCommand.h"
#include "ui/FileChooser.h"

#include <QDir>
#include <QtConcurrent/QtConcurrentRun>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>

#include <atomic>

namespace nubo {

namespace {

// Why the picked files that are not images stay out, naming the first of them.
QString refusedText(const QStringList& refused) {
    if (refused.isEmpty())
        return {};
    const QString first = QFileInfo(refused.first()).fileName();
    const QString which = refused.size() == 1
                              ? first + QStringLiteral(" was")
                              : QStringLiteral("%1 and %2 were").arg(first, countText(refused.size() - 1, QStringLiteral("other file")));
    return which + QStringLiteral(" not imported: the resizer takes only images (%1).").arg(resizer::imageExtensions.join(QStringLiteral(", ")));
}

}  // namespace

// One resize's images, shared with the worker that writes them. Until they are
// handed on (to a shortcut, to the Desktop's copy) they are the model's: a quit
// names the batch as not saved, and what it wrote goes.
struct MediaResizerModel::Batch {
    std::unique_ptr<RunningWrite> write;
    std::atomic<bool> dropped{false};   // the model went
    QStringList undelivered;            // on the window's thread, once the worker has ended
    // Set by the worker for the window's thread.
    qsizetype written = 0;
    std::optional<Failure> failure;

    bool stopped() const { return dropped.load() || write->stopped().load(); }
    void discard() {
        for (const QString& path : std::as_const(undelivered))
            QFile::remove(path);
        undelivered.clear();
    }
};

MediaResizerModel::MediaResizerModel(QList<Clip> clips, QString attachmentDirectory, ResizerActions actions,
                                     FileChooser& files, QObject* parent)
    : QObject(parent),
      m_clips(std::move(clips)),
      m_attachmentDirectory(std::move(attachmentDirectory)),
      m_actions(std::move(actions)),
      m_files(files) {
    connect(&m_import, &AttachmentCopy::progressChanged, this, [this](qint64 done, qint64 total) {
        setMessage(QStringLiteral("Importing images: ") + AttachmentCopy::progressText(done, total));
    });
    connect(&m_import, &AttachmentCopy::finished, this, &MediaResizerModel::finishImport);
}

MediaResizerModel::~MediaResizerModel() {
    if (!m_batch)
        return;
    m_batch->dropped = true;
    m_batchWork.waitForFinished();   // the image under way ends first
    m_batch->discard();
}

void MediaResizerModel::setMessage(const QString& text) {
    m_message = text;
    ++m_messageCount;
    emit changed();
}

void MediaResizerModel::setSelectedPath(const QString& path) {
    m_selectedPath = path;
    emit changed();
}

std::optional<QSize> MediaResizerModel::selectedImageSize() const {
    if (m_selectedPath.isEmpty())
        return std::nullopt;
    QImageReader reader(m_selectedPath);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    return size;
}

void MediaResizerModel::setRatio(const QString& ratio) {
    if (ratio == m_ratio)
        return;
    m_ratio = ratio;
    updateDimensions();
}

void MediaResizerModel::setLocked(bool locked) {
    m_locked = locked;
    emit changed();
}

void MediaResizerModel::setWidth(const QString& text) {
    m_width = text;
    if (const auto other = resizer::lockFollow(m_ratio, m_locked, text, true))
        m_height = *other;
    emit changed();
}

void MediaResizerModel::setHeight(const QString& text) {
    m_height = text;
    if (const auto other = resizer::lockFollow(m_ratio, m_locked, text, false))
        m_width = *other;
    emit changed();
}

void MediaResizerModel::setSize(int width, int height, const QString& ratio) {
    m_width = QString::number(width);
    m_height = QString::number(height);
    setRatio(ratio);
    emit changed();
}

void MediaResizerModel::updateDimensions() {
    const resizer::Dimensions next =
        resizer::updatedDimensions(m_ratio, {m_width, m_height}, selectedImageSize());
    m_width = next.width;
    m_height = next.height;
    emit changed();
}

void MediaResizerModel::setOutputPreview(bool shown) {
    m_outputPreview = shown;
    emit changed();
}

QStringList MediaResizerModel::availableImages(const Clip& clip) const {
    QStringList paths;
    for (const QString& path : clip.files)
        if (resizer::isImageFile(path) && QFileInfo::exists(path))
            paths.append(path);
    return paths;
}

QList<Clip> MediaResizerModel::candidateShortcuts() const {
    QList<Clip> result;
    for (const Clip& clip : m_clips)
        if (std::any_of(clip.files.begin(), clip.files.end(), resizer::isImageFile))
            result.append(clip);
    return result;
}

QList<Clip> MediaResizerModel::matchedClips() const { return shortcutsNamedBy(command, m_clips); }

QStringList MediaResizerModel::allPaths() const {
    QStringList paths;
    for (const Clip& clip : m_loaded)
        for (const QString& path : clip.files) {
            if (paths.size() == resizer::maxImages)
                return paths;
            if (!paths.contains(path) && resizer::isImageFile(path) && QFileInfo::exists(path))
                paths.append(path);
        }
    return paths;
}

void MediaResizerModel::loadTypedShortcuts() {
    const QList<Clip> matched = matchedClips();
    if (matched.isEmpty())
        return setMessage(QStringLiteral("No shortcut matched that command. Check the saved shortcut and media attachment."));
    m_loaded.clear();
    QString first;
    for (const Clip& clip : matched) {
        const QStringList images = availableImages(clip);
        if (images.isEmpty())
            continue;
        m_loaded.append(clip);
        if (first.isEmpty())
            first = images.first();
    }
    if (first.isEmpty())
        return setMessage(QStringLiteral("The matching shortcut has no accessible image attachments. Try Import Images… to load a file directly."));
    m_selectedPath = first;
    updateDimensions();
    setMessage(QStringLiteral("Loaded %1 from %2.").arg(countText(allPaths().size(), QStringLiteral("image")), countText(m_loaded.size(), QStringLiteral("shortcut"))));
}

void MediaResizerModel::loadShortcut(const Clip& clip) {
    const QStringList images = availableImages(clip);
    if (images.isEmpty())
        return setMessage(displayTrigger(clip.key) +
                          QStringLiteral(" has no available image attachment. Check that its media file still exists."));
    if (std::none_of(m_loaded.begin(), m_loaded.end(), [&](const Clip& c) { return c.id == clip.id; }))
        m_loaded.append(clip);
    m_selectedPath = images.first();
    updateDimensions();
    setMessage(QStringLiteral("Loaded %1 from %2.").arg(countText(images.size(), QStringLiteral("image")), displayTrigger(clip.key)));
}

void MediaResizerModel::importImages() {
    if (m_import.running())
        return;
    // The dialog offers what the resizer loads.
    QStringList patterns;
    for (const QString& extension : resizer::imageExtensions)
        patterns.append(QStringLiteral("*.") + extension);
    const QStringList chosen = m_files.openFiles(QStringLiteral("Import images for resizing"), QDir::homePath(),
                                                 QStringLiteral("Images (%1)").arg(patterns.join(u' ')));
    if (chosen.isEmpty())
        return;
    // A path typed into the dialog may name any file: one that is not an
    // image is refused before anything is copied, and the message says so.
    QStringList images;
    QStringList refused;
    for (const QString& path : chosen)
        (resizer::isImageFile(path) ? images : refused).append(path);
    m_importRefused = refusedText(refused);
    if (images.isEmpty())
        return setMessage(m_importRefused);
    const qsizetype room = std::max<qsizetype>(0, resizer::maxImages - allPaths().size());
    if (room == 0)
        return setMessage(QStringLiteral("You can resize up to %1 images at once; nothing was imported.")
                              .arg(resizer::maxImages));
    m_import.start(AttachmentCopy::into(m_attachmentDirectory, images.mid(0, room), [](const QString& name) {
        return AttachmentCopy::importedName(resizer::importPrefix, name);
    }), m_copiesJournal);
}

void MediaResizerModel::finishImport(const AttachmentCopy::Outcome& outcome) {
    for (const QString& copy : outcome.copied) {
        const QString pickedName = AttachmentCopy::pickedName(resizer::importPrefix, copy);
        m_loaded.append(Clip{.key = resizer::importKey(pickedName),
                             .name = QFileInfo(pickedName).completeBaseName(),
                             .group = QStringLiteral("Sound & media"),
                             .files = {copy},
                             .directMediaPaste = true});
        if (m_selectedPath.isEmpty()) {
            m_selectedPath = copy;
            updateDimensions();
        }
    }
    if (outcome.failure)
        return setMessage(QStringLiteral("Could not import the selected images: ") + outcome.failure->message +
                          (m_importRefused.isEmpty() ? QString() : u' ' + m_importRefused));
    setMessage(m_importRefused.isEmpty()
                   ? QStringLiteral("Imported images. Choose aspect ratio and dimensions, then resize.")
                   : QStringLiteral("Imported %1. ").arg(countText(outcome.copied.size(), QStringLiteral("image"))) +
                         m_importRefused);
}

void MediaResizerModel::loadLocalCapture(const QString& path) {
    if (path.isEmpty() || !QFileInfo::exists(path) || !resizer::isImageFile(path))
        return;
    m_loaded = {Clip{.key = QStringLiteral("/screen-capture"),
                     .name = QFileInfo(path).completeBaseName(),
                     .group = QStringLiteral("Imported"),
                     .files = {path},
                     .directMediaPaste = true}};
    m_selectedPath = path;
    m_outputPaths.clear();
    m_outputPreview = false;
    updateDimensions();
    setMessage(QStringLiteral("Screen capture ready. Resize it or save it as a shortcut."));
}

void MediaResizerModel::resizeSelected() {
    if (m_busy)
        return;   // the batch before is still on its way (to the Desktop, perhaps)
    const std::optional<QSize> size = resizer::outputSize(m_width, m_height);
    if (!size)
        return setMessage(QStringLiteral("Enter valid output dimensions."));
    m_busy = true;
    emit changed();
    QString error;   // names the folder and the system's reason
    if (!AtomicFile::makeFolder(m_attachmentDirectory, &error)) {
        m_busy = false;
        return setMessage(QStringLiteral("Could not resize the selected images: ") + error + u'.');
    }

    // Every image of every loaded shortcut, in delivery order; a path shared by
    // two shortcuts is processed for each.
    struct Job {
        QString source;
        QString destination;
    };
    QList<Job> jobs;
    const QStringList sources = allPaths();
    for (const Clip& clip : std::as_const(m_loaded))
        for (const QString& path : clip.files)
            if (sources.contains(path))
                jobs.append({path, QDir(m_attachmentDirectory).filePath(AttachmentCopy::resizedName())});
    const bool freeCrop = m_ratio == u"Free";
    QStringList destinations;
    for (const Job& job : std::as_const(jobs))
        destinations << job.destination;
    auto batch = std::make_shared<Batch>();
    batch->write = std::make_unique<RunningWrite>(
        m_attachmentDirectory, QStringLiteral("the Media Resizer's batch of %1 was not saved: the program quit before it was done.")
                                   .arg(countText(jobs.size(), QStringLiteral("image"))));
    batch->undelivered = destinations;
    m_batch = batch;
    // Decoding and scaling large photos runs on the pool, so the page keeps
    // drawing; it stops at the first failure as the images are done in order.
    m_batchWork = QtConcurrent::run(workerPool(), [batch, jobs, destinations, size = *size, freeCrop, journal = m_copiesJournal] {
        // Noted before any of them exists: after a kill the next start
        // removes those no saved shortcut names.
        LeftoverJournal(journal).note(destinations);
        const auto stopped = [&batch] { return batch->stopped(); };
        for (const Job& job : jobs) {
            if (stopped())
                return;
            if (auto failure = cropResize(job.source, job.destination, size.width(), size.height(), freeCrop, stopped)) {
                batch->failure = std::move(failure);
                return;
            }
            ++batch->written;
        }
    });
    // What was loaded when the batch started is what gets delivered, whatever is loaded meanwhile.
    whenFinished(m_batchWork, this, [this, batch, destinations, size = *size, sources, loaded = m_loaded] {
        if (batch->stopped()) {
            batch->discard();
            handedOn();
            m_busy = false;
            return setMessage(QStringLiteral("Could not resize the selected images: the batch was stopped before it was done."));
        }
        deliver(loaded, destinations.mid(0, batch->written), sources, size, batch->failure);
    });
}

void MediaResizerModel::handedOn() {
    if (!m_batch)
        return;
    m_batch->write.reset();
    m_batch.reset();
    m_batchWork = {};
}

void MediaResizerModel::deliver(const QList<Clip>& loaded, const QStringList& written, const QStringList& sources, QSize size,
                                const std::optional<Failure>& failure) {
    QSet<QString> taken;
    for (const Clip& clip : std::as_const(m_clips))
        taken.insert(clip.key.toLower());
    if (m_actions.storedKeys)
        for (const QString& key : m_actions.storedKeys())
            taken.insert(key.toLower());

    QStringList outputs;
    QStringList refused;
    QList<Clip> toDesktop;   // each shortcut's outputs, for the Desktop
    qsizetype next = 0;   // the next written file, in job order
    int n = 0;
    for (const Clip& source : loaded) {
        QStringList files = source.files;   // with each processed path replaced by its output
        QStringList mine;
        bool complete = true;
        for (qsizetype i = 0; i < files.size(); ++i) {
            if (!sources.contains(files[i]))
                continue;
            if (next == written.size()) {
                complete = false;
                break;
            }
            files[i] = written[next++];
            mine.append(files[i]);
        }
        // A shortcut whose images were not all written is not delivered.
        if (!complete)
            break;
        outputs.append(mine);
        if (mine.isEmpty())
            continue;
        ++n;
        const bool stored = std::any_of(m_clips.begin(), m_clips.end(), [&](const Clip& c) { return c.id == source.id; });
        if (outputMode == replaceMode && stored) {
            if (m_actions.replaceMedia)
                m_actions.replaceMedia(source, files);
            continue;
        }
        if (outputMode == desktopMode) {
            Clip copy = source;
            copy.files = mine;
            toDesktop.append(copy);
            continue;
        }
        const Clip made{.key = resizer::outputCode(outputShortcut, n, taken),
                        .name = resizer::outputName(outputName, source.name, n),
                        .text = source.text,
                        .group = source.group,
                        .files = mine,
                        .directMediaPaste = true,
                        .groups = source.groups};
        taken.insert(made.key.toLower());
        if (!m_actions.saveClip || !m_actions.saveClip(made))
            refused.append(displayTrigger(made.key));
    }
    // What goes to the Desktop is the batch's until its copy starts; the rest
    // went where it belongs, or stays as a failure leaves it.
    m_batch->undelivered.clear();
    for (const Clip& clip : std::as_const(toDesktop))
        m_batch->undelivered << clip.files;
    if (toDesktop.isEmpty())
        handedOn();
    const QString mode = outputMode;
    // Said once the copies to the Desktop, if any, have landed: what they met
    // is the notice line's to tell, and "saved" comes only after them.
    const auto conclude = [this, failure, outputs, refused, size, mode](qsizetype unexported) {
        const auto finish = [this](const QString& text) {
            m_busy = false;
            setMessage(text);
        };
        if (failure)
            return finish(QStringLiteral("Could not resize the selected images: ") + failure->message);
        m_outputPaths = outputs;
        m_outputPreview = !outputs.isEmpty();
        if (outputs.isEmpty())
            return finish(QStringLiteral("No supported images loaded."));
        if (!refused.isEmpty())
            return finish(QStringLiteral("Resized %1, but %2 could not be saved. Choose a different shortcut name.")
                              .arg(countText(outputs.size(), QStringLiteral("image")), refused.join(QStringLiteral(", "))));
        if (unexported > 0)
            return finish(QStringLiteral("Resized %1, but %2 could not be saved to Desktop.")
                              .arg(countText(outputs.size(), QStringLiteral("image")),
                                   unexported < outputs.size() ? QString::number(unexported)
                                   : outputs.size() == 1       ? QStringLiteral("it")
                                                               : QStringLiteral("they")));
        finish(QStringLiteral("Resized %1 to %2 × %3 · %4.")
                   .arg(countText(outputs.size(), QStringLiteral("image")))
                   .arg(size.width())
                   .arg(size.height())
                   .arg(mode));
    };
    exportInTurn(toDesktop, 0, conclude);
}

void MediaResizerModel::exportInTurn(QList<Clip> pending, qsizetype unexported, std::function<void(qsizetype)> done) {
    if (pending.isEmpty())
        return done(unexported);
    const Clip next = pending.takeFirst();
    if (m_batch) {
        for (const QString& file : next.files)
            m_batch->undelivered.removeOne(file);
        if (pending.isEmpty())
            handedOn();   // the copies' own writes take over
    }
    if (!m_actions.exportToDesktop)
        return exportInTurn(std::move(pending), unexported + next.files.size(), std::move(done));
    m_actions.exportToDesktop(next, this, [this, pending = std::move(pending), unexported, done = std::move(done),
                                           files = next.files.size()](bool complete, const QStringList& names) {
        // A copy that did not land whole names the files it put on the Desktop.
        exportInTurn(pending, unexported + (complete ? 0 : files - names.size()), done);
    });
}

void MediaResizerModel::reset() {
    m_outputPreview = false;
    m_outputPaths.clear();
    m_ratio = QStringLiteral("Original");
    m_locked = true;
    updateDimensions();
    setMessage(QStringLiteral("Resizer settings reset to the original image."));
}

}  // namespace nubo
