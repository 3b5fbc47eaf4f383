/*
 * Holds the state of the image resizer: the loaded shortcuts, the selected image, the ratio with
 * its two dimensions, and the last outputs. Images arrive from saved shortcuts, an import or a
 * screen capture, and they all end up as clips in m_loaded, from which allPaths draws the list to
 * resize. Importing and resizing finish later through signals, so m_importRefused, m_importing and
 * m_busy carry what their end needs. Changes are announced by changed(), and results and refusals
 * reach the user through setMessage.
 */
#include "studio/resizer/MediaResizerModel.h"

#include "core/AtomicFile.h"
#include "core/CountText.h"
#include "core/SessionWork.h"
#include "core/TriggerGrammar.h"
#include "media/PictureReader.h"
#include "studio/resizer/ResizeBatch.h"
#include "studio/resizer/ResizerRules.h"
#include "studio/resizer/ShortcutCommand.h"
#include "ui/FileChooser.h"
#include "ui/IsolatedText.h"

#include <QDir>
#include <QFileInfo>

namespace nubo {

namespace {

// Why the picked files that are not images stay out, naming the first of them.
QString refusedText(const QStringList& refused) {
    // No refusals give an empty text, which finishImport takes as nothing to add. With three
    // refused files the first is named and the other two are counted.
    if (refused.isEmpty())
        return {};
    const QString first = isolatedText(QFileInfo(refused.first()).fileName());
    const QString which = refused.size() == 1
                              ? first + QStringLiteral(" was")
                              : QStringLiteral("%1 and %2 were").arg(first, countText(refused.size() - 1, QStringLiteral("other file")));
    return which + QStringLiteral(" not imported: the resizer takes only images (%1).").arg(resizer::imageExtensions.join(QStringLiteral(", ")));
}

}  // namespace

MediaResizerModel::MediaResizerModel(QList<Clip> clips, QString attachmentDirectory, ResizerActions actions,
                                     FileChooser& files, QObject* parent)
    : QObject(parent),
      m_clips(std::move(clips)),
      m_attachmentDirectory(std::move(attachmentDirectory)),
      m_actions(std::move(actions)),
      m_files(files),
      m_import(resizer::importOptions(resizer::largestImport)) {
    // Progress passes through setMessage, so each step raises the message count like any other
    // message.
    connect(&m_import, &AttachmentCopy::progressChanged, this, [this](qint64 done, qint64 total) {
        setMessage(QStringLiteral("Importing images: ") + AttachmentCopy::progressText(done, total));
    });
    connect(&m_import, &AttachmentCopy::finished, this, &MediaResizerModel::finishImport);
}

// The queued call holds its own copies of the text and of m_work, so it needs nothing of this
// object by the time it runs.
MediaResizerModel::~MediaResizerModel() {
    // Its result is this page's list, which goes: the copy stops, and says so.
    // Told at the next turn, never while the window itself is going (a quit).
    if (m_import.running() && m_work)
        QMetaObject::invokeMethod(
            m_work,
            [work = m_work, text = QStringLiteral("The Media Resizer's import of %1 was stopped: the tool was closed before it was done.")
                                       .arg(countText(m_importing, QStringLiteral("image")))] { work->tell(text); },
            Qt::QueuedConnection);
}

// The count goes up even when the text is the same as before, so a repeated message can be told
// from an old one.
void MediaResizerModel::setMessage(const QString& text) {
    m_message = text;
    ++m_messageCount;
    emit changed();
}

// Leaves width and height alone; the loaders in this class set m_selectedPath themselves and then
// call updateDimensions.
void MediaResizerModel::setSelectedPath(const QString& path) {
    m_selectedPath = path;
    emit changed();
}

// No value when nothing is selected or the file gives no usable size, so callers must do without
// one.
std::optional<QSize> MediaResizerModel::selectedImageSize() const {
    if (m_selectedPath.isEmpty())
        return std::nullopt;
    // On the window's thread: the headers alone, in the stored orientation, as the tools write it.
    const QSize size = pictureSize(m_selectedPath, false);
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    return size;
}

// Choosing the current ratio again does nothing, which keeps the dimensions already typed.
void MediaResizerModel::setRatio(const QString& ratio) {
    if (ratio == m_ratio)
        return;
    m_ratio = ratio;
    updateDimensions();
}

// Recalculates nothing: the lock shows its effect at the next typed width or height.
void MediaResizerModel::setLocked(bool locked) {
    m_locked = locked;
    emit changed();
}

void MediaResizerModel::setWidth(const QString& text) {
    m_width = text;
    // The other side is assigned directly, not through setHeight, which would in turn recalculate
    // the width being typed. No value from lockFollow leaves the height as it is.
    if (const auto other = resizer::lockFollow(m_ratio, m_locked, text, true))
        m_height = *other;
    emit changed();
}

void MediaResizerModel::setHeight(const QString& text) {
    m_height = text;
    // The last argument tells lockFollow which side was typed: true for the width, false for the
    // height.
    if (const auto other = resizer::lockFollow(m_ratio, m_locked, text, false))
        m_width = *other;
    emit changed();
}

// Both numbers are stored before setRatio, because a new ratio recalculates from them at once.
// With an unchanged ratio setRatio returns early, and the signal below is then the only one.
void MediaResizerModel::setSize(int width, int height, const QString& ratio) {
    m_width = QString::number(width);
    m_height = QString::number(height);
    setRatio(ratio);
    emit changed();
}

// Starts from the current dimensions, so m_ratio and m_selectedPath must be set before the call.
// The size of the selected image is read from its file each time.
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

// The images of one shortcut that are still on disk; a saved attachment may have gone since.
QStringList MediaResizerModel::availableImages(const Clip& clip) const {
    QStringList paths;
    for (const QString& path : clip.files)
        if (resizer::isImageFile(path) && QFileInfo::exists(path))
            paths.append(path);
    return paths;
}

// Does not ask whether the files still exist, so a shortcut listed here can still be turned down
// by loadShortcut.
QList<Clip> MediaResizerModel::candidateShortcuts() const {
    QList<Clip> result;
    for (const Clip& clip : m_clips)
        if (std::any_of(clip.files.begin(), clip.files.end(), resizer::isImageFile))
            result.append(clip);
    return result;
}

QList<Clip> MediaResizerModel::matchedClips() const { return shortcutsNamedBy(command, m_clips); }

// The images to resize, in loading order and each path once. Files are looked up again at each
// call, so the list shrinks when one disappears.
QStringList MediaResizerModel::allPaths() const {
    QStringList paths;
    for (const Clip& clip : m_loaded)
        for (const QString& path : clip.files) {
            // Only accepted paths count toward the limit; duplicates, missing files and other
            // kinds use up no room.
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
    // Replaces what was loaded, unlike loadShortcut, which adds to it. A command that matches
    // nothing has returned by now and leaves the list alone.
    m_loaded.clear();
    QString first;
    for (const Clip& clip : matched) {
        const QStringList images = availableImages(clip);
        if (images.isEmpty())
            continue;
        m_loaded.append(clip);
        // Keeps the first image of the first shortcut that has one, whatever the later ones hold.
        if (first.isEmpty())
            first = images.first();
    }
    if (first.isEmpty())
        return setMessage(QStringLiteral("The matching shortcut has no accessible image attachments. Try Import Images… to load a file directly."));
    // Selected first, since updateDimensions measures the selected image.
    m_selectedPath = first;
    updateDimensions();
    // The image count comes from allPaths, so a picture shared by two shortcuts counts once.
    setMessage(QStringLiteral("Loaded %1 from %2.").arg(countText(allPaths().size(), QStringLiteral("image")), countText(m_loaded.size(), QStringLiteral("shortcut"))));
}

void MediaResizerModel::loadShortcut(const Clip& clip) {
    const QStringList images = availableImages(clip);
    if (images.isEmpty())
        return setMessage(isolatedText(displayTrigger(clip.key)) +
                          QStringLiteral(" has no available image attachment. Check that its media file still exists."));
    // A shortcut loaded twice would have its images resized twice, as the batch goes through
    // m_loaded clip by clip. Loading it again just selects its first image.
    if (std::none_of(m_loaded.begin(), m_loaded.end(), [&](const Clip& c) { return c.id == clip.id; }))
        m_loaded.append(clip);
    m_selectedPath = images.first();
    updateDimensions();
    setMessage(QStringLiteral("Loaded %1 from %2.").arg(countText(images.size(), QStringLiteral("image")), isolatedText(displayTrigger(clip.key))));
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
    // Kept in a member because the copy ends later, when finishImport adds it to its own message.
    m_importRefused = refusedText(refused);
    if (images.isEmpty())
        return setMessage(m_importRefused);
    // What is already loaded takes up part of the limit. With room for 3 and 5 images picked, the
    // first 3 are copied.
    const qsizetype room = std::max<qsizetype>(0, resizer::maxImages - allPaths().size());
    if (room == 0)
        return setMessage(QStringLiteral("You can resize up to %1 images at once; nothing was imported.")
                              .arg(resizer::maxImages));
    // Remembered for the destructor, which reports how many images an interrupted import was
    // copying.
    m_importing = std::min(room, images.size());
    m_import.start(AttachmentCopy::into(m_attachmentDirectory, images.mid(0, room), [](const QString& name) {
        return AttachmentCopy::importedName(resizer::importPrefix, name);
    }), m_copiesJournal);
}

// Runs after a failure too: the copies that did succeed are loaded first, and only then is the
// failure told.
void MediaResizerModel::finishImport(const AttachmentCopy::Outcome& outcome) {
    for (const QString& copy : outcome.copied) {
        const QString pickedName = AttachmentCopy::pickedName(resizer::importPrefix, copy);
        // Each copy becomes a clip of its own in m_loaded but not in m_clips, so it is no saved
        // shortcut. Key and name come from the picked name, without the prefix the copy carries.
        m_loaded.append(Clip{.key = resizer::importKey(pickedName),
                             .name = QFileInfo(pickedName).completeBaseName(),
                             .group = QStringLiteral("Sound & media"),
                             .files = {copy},
                             .directMediaPaste = true});
        // An import selects an image only when none is selected, so at most its first copy, and
        // never takes the selection from the user.
        if (m_selectedPath.isEmpty()) {
            m_selectedPath = copy;
            updateDimensions();
        }
    }
    // The failure names each file and why (or that the batch did not fit on the disk).
    if (outcome.failure)
        return setMessage(outcome.failure->message + (m_importRefused.isEmpty() ? QString() : u' ' + m_importRefused));
    setMessage(m_importRefused.isEmpty()
                   ? QStringLiteral("Imported images. Choose aspect ratio and dimensions, then resize.")
                   : QStringLiteral("Imported %1. ").arg(countText(outcome.copied.size(), QStringLiteral("image"))) +
                         m_importRefused);
}

// A path that cannot be used is ignored without a message. Otherwise the capture replaces all that
// was loaded, and the outputs of the previous batch go with it, so the preview does not show them
// beside the new image.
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

// Checks the size, makes the folder, then hands a snapshot of the settings to a ResizeBatch and
// returns; the outcome arrives through its ended signal.
void MediaResizerModel::resizeSelected() {
    if (m_busy)
        return;   // the batch before is still on its way (to the Desktop, perhaps)
    const std::optional<QSize> size = resizer::outputSize(m_width, m_height);
    if (!size)
        return setMessage(resizer::outputSizeRefusal(m_width, m_height));
    // From here each way out must clear m_busy, or no later resize could start: the folder failure
    // does so below, the batch in its ended handler.
    m_busy = true;
    emit changed();
    QString error;   // names the folder and the system's reason
    if (!AtomicFile::makeFolder(m_attachmentDirectory, &error)) {
        m_busy = false;
        return setMessage(QStringLiteral("Could not resize the selected images: ") + error + u'.');
    }

    // Every image of every loaded shortcut, in delivery order; a path shared by
    // two shortcuts is processed for each. What was loaded and chosen when the
    // batch started is what gets delivered, whatever changes meanwhile.
    ResizeBatch::Order order{.clips = m_clips,
                             .loaded = m_loaded,
                             .sources = allPaths(),
                             .size = *size,
                             .freeCrop = m_ratio == u"Free",
                             .mode = outputMode,
                             .shortcut = outputShortcut,
                             .name = outputName,
                             .folder = m_attachmentDirectory,
                             .journal = m_copiesJournal};
    // Testing against sources drops attachments that are no images, are missing or lie beyond the
    // limit. Each job gets its own output name, so a path held by two shortcuts yields two files.
    for (const Clip& clip : std::as_const(m_loaded))
        for (const QString& path : clip.files)
            if (order.sources.contains(path))
                order.jobs.append({path, QDir(m_attachmentDirectory).filePath(AttachmentCopy::resizedName())});
    // The order is moved only now, as the loop above still reads its sources. The model is the
    // parent, so a batch does not outlive it.
    auto* batch = new ResizeBatch(std::move(order), m_actions, m_work, this);
    connect(batch, &ResizeBatch::ended, this, [this](const ResizeBatch::Outcome& outcome) {
        m_busy = false;
        // When nothing was resized, the outputs and preview of the batch before stay as they are.
        if (outcome.resized) {
            m_outputPaths = outcome.outputs;
            m_outputPreview = !outcome.outputs.isEmpty();
        }
        setMessage(outcome.message);
    });
}

void MediaResizerModel::reset() {
    m_outputPreview = false;
    m_outputPaths.clear();
    // Assigned directly, because setRatio would return early if the ratio were "Original" already
    // and leave typed dimensions in place. The loaded shortcuts and the selection stay.
    m_ratio = QStringLiteral("Original");
    m_locked = true;
    updateDimensions();
    setMessage(QStringLiteral("Resizer settings reset to the original image."));
}

}  // namespace nubo
