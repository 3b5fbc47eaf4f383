/*
 * Turns a batch of shortcuts into one clipboard content: a joined text plus their media, combined
 * into a single PNG sheet or zip archive where that works. readBatch() collects the texts and
 * paths first, batchMedia() then does the slow file work from its arguments alone, and
 * prepareBatchClipboard() last joins both results on the clipboard and in the notice. A combined
 * file is owned by a shared handle that deletes it unless the clipboard step marks it as kept.
 * When combining fails, the fallback goes from sheet to archive to the original files.
 */
#include "trigger/BatchPasteContent.h"

#include "core/AtomicFile.h"
#include "core/CountText.h"
#include "core/ZipArchive.h"
#include "media/PictureReader.h"
#include "media/PngFile.h"
#include "trigger/LiveTokens.h"
#include "trigger/TriggerContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QUuid>

#include <algorithm>

namespace nubo {

namespace {

// Judges by the extension alone, ignoring case, without opening the file. A file that is no
// picture despite its name fails later in loadFitted(), and the batch then becomes an archive.
bool isImagePath(const QString& path) {
    static const QStringList extensions = {
        QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
        QStringLiteral("gif"),  QStringLiteral("tif"),  QStringLiteral("tiff"),
        QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("webp"),
        QStringLiteral("bmp"),  QStringLiteral("ico")};
    return extensions.contains(QFileInfo(path).suffix().toLower());
}

QString batchFileName(const QString& extension) {
    // The fresh UUID keeps batches from overwriting each other's files. An empty extension gives a
    // folder name, as writeArchive() uses for its top folder.
    return QStringLiteral("Nubo-Batch-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + extension;
}

QString flattened(QString text) {
    // The pair goes first, so that CR LF becomes one space; replacing the single characters first
    // would leave two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    text.replace(u'\t', u' ');
    return text;
}

// Reads an image at the size it is drawn at, so a batch of large photos
// costs a few small reads rather than full-size bitmaps. Held to the reader's
// bounds: a picture claiming more than a picture may use is refused before
// anything is allocated, and the batch then goes as an archive.
QImage loadFitted(const QString& path, QSizeF box, const std::function<bool()>& stopped) {
    return readPicture(path, PictureAsk{.box = box.toSize(), .stopped = stopped}).image;
}

}  // namespace

// Owns one combined file on disk through a shared pointer: the last handle to go removes the file
// unless keep() was called before.
class BatchPasteContent::MadeFile {
public:
    explicit MadeFile(QString path) : m_path(std::move(path)) {}
    ~MadeFile() {
        if (!m_kept) QFile::remove(m_path);
    }
    // Not copyable, because the destructor of a copy would remove the file while another handle
    // still names it.
    MadeFile(const MadeFile&) = delete;
    MadeFile& operator=(const MadeFile&) = delete;
    // Called on the main thread once the worker has handed the file over: no
    // other handle on it is left by then.
    void keep() { m_kept = true; }

private:
    const QString m_path;
    bool m_kept = false;
};

BatchPasteContent::Text BatchPasteContent::batchText(const QList<Clip>& clips, const QString& separator,
                                                     const LiveTokens& tokens) {
    Text text;
    for (const Clip& clip : clips) {
        // Flattened after the tokens are expanded, so line breaks that a token brings in are
        // replaced too. The test for empty also looks at the expanded text: a record whose tokens
        // yield nothing adds no row and no separator.
        const QString row = flattened(tokens.promptExpandTokens(clip.text));
        if (!row.isEmpty()) text.rows << row;
    }
    text.joined = text.rows.join(separator);
    return text;
}

// Only a separator of exactly one space is described as spaces; every other one is reported as
// separate lines.
QString BatchPasteContent::batchNotice(int rows, const QString& separator, int attachments) {
    return QStringLiteral("Pasted ") + countText(rows, QStringLiteral("text shortcut")) +
           (separator == u" " ? QStringLiteral(" with spaces and ") : QStringLiteral(" on separate lines and ")) +
           countText(attachments, QStringLiteral("media item"));
}

BatchPasteContent::Media BatchPasteContent::batchMedia(const QStringList& paths, const QString& attachmentFolder,
                                                       const std::function<bool()>& stopped) {
    Media media;
    // Without the profile's folder nothing can be made: the files go as they are.
    if (attachmentFolder.isEmpty()) {
        // These paths are only cut to the limit, not checked for existence.
        media.files = paths.mid(0, mostAttachments);
        return media;
    }
    // The failure text is filled only when both the sheet and the archive were given up. A stopped
    // run returns the original files with no failure.
    media.files = aggregateBatchMedia(paths, attachmentFolder, &media.failure, stopped);
    // A file made here has a new name, never one of `paths`.
    if (media.files.size() == 1 && !paths.contains(media.files.first()))
        media.made = std::make_shared<MadeFile>(media.files.first());
    return media;
}

QStringList BatchPasteContent::aggregateBatchMedia(const QStringList& paths, const QString& attachmentFolder,
                                                   QString* failure, const std::function<bool()>& stopped) {
    QStringList existing;
    for (const QString& path : paths) {
        // The limit counts existing files, so a missing path does not use up one of the ten
        // places.
        if (existing.size() == mostAttachments) break;
        if (QFileInfo::exists(path)) existing << path;
    }
    // None or one needs no combining, so a single file keeps its own name and format.
    if (existing.size() <= 1) return existing;
    QString sheetFailure;
    if (std::all_of(existing.begin(), existing.end(), isImagePath)) {
        // No sheet does not end the work: an unreadable picture or a failed write falls through to
        // the archive.
        if (auto sheet = writeContactSheet(existing, attachmentFolder, &sheetFailure, stopped)) return {*sheet};
    }
    // A stopped sheet returns no value, just as an unreadable picture does, so this asks again
    // before starting an archive nobody wants. The archive itself does not check for a stop once
    // it has begun.
    if (stopped && stopped()) return existing;
    QString archiveFailure;
    if (auto archive = writeArchive(existing, attachmentFolder, &archiveFailure)) return {*archive};
    // The sheet's reason comes first as the earlier failure. It is empty when no sheet was tried
    // or a picture could not be read, and the archive's reason is then given.
    if (failure) *failure = sheetFailure.isEmpty() ? archiveFailure : sheetFailure;
    return existing;
}

std::optional<QString> BatchPasteContent::writeContactSheet(const QStringList& imagePaths,
                                                            const QString& attachmentFolder, QString* failure,
                                                            const std::function<bool()>& stopped) {
    if (imagePaths.isEmpty()) return std::nullopt;
    const int n = int(std::min<qsizetype>(imagePaths.size(), mostAttachments));
    // Rounds up to whole rows: 4 images give (4 + 2) / 3 = 2 rows and a canvas 560 pixels high,
    // and the most, 10 images, give 4 rows.
    const int rows = (n + Sheet::columns - 1) / Sheet::columns;
    QImage canvas(Sheet::width, Sheet::rowHeight * rows, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Text needs the GUI's fonts; a process without them still gets the pictures.
    const bool canDrawText = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (canDrawText) {
        QFont font;
        font.setPixelSize(Sheet::labelPixelSize);
        font.setWeight(QFont::Medium);
        painter.setFont(font);
        painter.setPen(QColor::fromRgbF(1.0 / 3, 1.0 / 3, 1.0 / 3));
    }

    for (int i = 0; i < n; ++i) {
        if (stopped && stopped()) return std::nullopt;
        const int column = i % Sheet::columns;
        const int row = i / Sheet::columns;
        const double cellLeft = Sheet::cellWidth * column;
        // The layout offsets are measured up from the bottom of the cell, while the painter's y
        // grows downward, so they are subtracted from this edge.
        const double cellBottom = Sheet::rowHeight * (row + 1);   // top-down coordinates
        const QImage image = loadFitted(imagePaths[i], QSizeF(Sheet::boxWidth, Sheet::boxHeight), stopped);
        if (image.isNull()) return std::nullopt;   // every image must show, or the archive is used
        // Scales up as well as down: an image of 100 x 50 is drawn at 300 x 150, the largest size
        // of its shape that fits the box.
        const QSizeF drawn = QSizeF(image.size()).scaled(Sheet::boxWidth, Sheet::boxHeight, Qt::KeepAspectRatio);
        // Centres the picture in its box. For 300 x 150 in the first cell, left is 0 + 20 + 0 = 20
        // and top is 280 - 48 - (198 + 150) / 2 = 58, which leaves 24 pixels free above and below
        // within the box from 34 to 232.
        const QRectF target(cellLeft + Sheet::boxLeft + (Sheet::boxWidth - drawn.width()) / 2,
                            cellBottom - Sheet::boxBottom - (Sheet::boxHeight + drawn.height()) / 2,
                            drawn.width(), drawn.height());
        painter.drawImage(target, image);
        if (canDrawText)
            painter.drawText(QPointF(cellLeft + Sheet::labelLeft, cellBottom - Sheet::labelBaselineAboveBottom),
                             QFileInfo(imagePaths[i]).completeBaseName());
    }
    // Painting has to end before the canvas is read for writing.
    painter.end();

    QString reason;
    const QString path = QDir(attachmentFolder).filePath(batchFileName(QStringLiteral(".png")));
    // The folder is made first, and the picture is not written if that fails, so the reason
    // belongs to whichever step went wrong.
    if (AtomicFile::makeFolder(attachmentFolder, &reason) && writePng(path, canvas, &reason)) return path;
    if (failure) *failure = reason;
    return std::nullopt;
}

std::optional<QString> BatchPasteContent::writeArchive(const QStringList& paths, const QString& attachmentFolder,
                                                       QString* failure) {
    if (QString reason; !AtomicFile::makeFolder(attachmentFolder, &reason)) {
        if (failure) *failure = reason;
        return std::nullopt;
    }
    const QString path = QDir(attachmentFolder).filePath(batchFileName(QStringLiteral(".zip")));
    // One top folder, as an archive of a folder of copies would hold; entries
    // are added straight from the originals, so no staging copy is needed.
    const QString top = batchFileName(QString());
    ZipArchive archive(path, ZipArchive::Mode::exclusive);
    // The flag carries the first failure through the loop: no further file is added after it,
    // commit() is skipped, and the error text is read from the archive at that point.
    bool complete = archive.addFolder(top);
    for (const QString& file : paths) {
        if (!complete) break;
        complete = archive.addPath(file, top + QLatin1Char('/') + QFileInfo(file).fileName(), ZipArchive::Links::followFiles);
    }
    if (complete && archive.commit()) return path;
    if (failure) *failure = archive.errorString();
    return std::nullopt;
}

}  // namespace nubo

namespace nubo {

// Reads everything the worker will need into plain values, so the later steps do not go back to
// the clips or ask the window for its folder.
BatchPasteContent::Batch BatchPasteContent::readBatch(const QList<Clip>& clips, const QString& separator) const {
    Batch batch{.text = batchText(clips, separator, LiveTokens::shared()),
                .separator = separator,
                .attachments = {},
                .attachmentFolder = m_window.attachmentFolder()};
    for (const Clip& clip : clips) {
        for (const QString& file : clip.files) {
            // Leaves only the inner loop; for the clips that follow, the same test stops at their
            // first file. Missing files count toward the limit here, because existence is checked
            // only afterwards.
            if (batch.attachments.size() == mostAttachments) break;
            batch.attachments << file;
        }
    }
    const auto existing = std::count_if(batch.attachments.begin(), batch.attachments.end(),
                                        [](const QString& path) { return QFileInfo::exists(path); });
    // The same conditions under which batchMedia() tries to combine: a folder to write to and more
    // than one existing file.
    batch.combinesMedia = !batch.attachmentFolder.isEmpty() && existing > 1;
    return batch;
}

ClipboardContent::Report BatchPasteContent::prepareBatchClipboard(const Batch& batch, const Media& media) {
    const Text& text = batch.text;
    // A stand-alone clip made just for this request. Its own text stays empty, because the joined
    // text travels in the request's override.
    Clip clip{.key = QStringLiteral("!batch"),
              .name = QStringLiteral("Batch expansion"),
              .text = QString(),
              .group = QStringLiteral("Batch"),
              .files = media.files,
              .directMediaPaste = !media.files.isEmpty()};
    ClipboardRequest request;
    request.includeText = !text.joined.isEmpty();
    request.includeMedia = !media.files.isEmpty();
    request.textOverride = text.joined;
    // The rows are flattened, so a line break in the joined text can come only from the separator.
    // A single row, or rows joined by spaces, is therefore not offered as a table.
    if (text.joined.contains(u'\n')) request.tabularRows = text.rows;
    auto report = ClipboardContent::prepareClipboard(m_window.pasteboard(), clip, request);
    // The clipboard names the file now: it stays whether or not the paste follows.
    if (media.made) media.made->keep();
    const QString& mediaFailure = media.failure;
    if (!mediaFailure.isEmpty()) {
        const QString combine = QStringLiteral("could not combine the media: ") + mediaFailure;
        // Added after an earlier problem rather than replacing it, so both reach the caller.
        report.problem = report.problem.isEmpty() ? combine : report.problem + QStringLiteral(" \u00B7 ") + combine;
    }
    // Counts the attachments named in the batch, not the files on the clipboard: three photos
    // combined into one sheet are reported as three media items.
    report.pasted = batchNotice(int(text.rows.size()), batch.separator, int(batch.attachments.size()));
    // When nothing can be pasted, the notice says only that; a failure to combine the media then
    // remains in the report's problem text alone.
    report.notice = report.pasteable
        ? report.pasted +
              (mediaFailure.isEmpty()
                   ? QString()
                   : QStringLiteral(" \u00B7 could not combine the media into one file, so they were pasted as they are: ") +
                         mediaFailure)
        : QStringLiteral("Nothing to paste: the shortcuts of this batch have no text and no media on this computer.");
    m_window.setPasteNotice(report.notice);
    return report;
}

}  // namespace nubo
