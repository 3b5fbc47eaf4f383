/*
 * Keeps an app's list of reference template files and reads such files into text and PNG images.
 * Bundled samples and chosen files are first copied into the attachment directory; their paths
 * then join referenceTemplatePaths, up to maxReferences, and the list is stored under the app's
 * own key. Reading is separate: readReferenceMaterial runs one job per path on the thread pool and
 * merges the results in job order. A PDF yields rendered pages and page text, while other files go
 * through the picture reader and, for Word and RTF suffixes, documentText.
 */
#include "builder/output/template/ReferenceTemplates.h"

#include "builder/commands/BuilderStoreKeys.h"
#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/BuilderAttachments.h"
#include "builder/output/template/DocumentText.h"
#include "core/Defaults.h"
#include "core/RegularFile.h"
#include "media/PictureReader.h"
#include "ui/FileChooser.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QUuid>
#include <QtConcurrent>

#include <memory>
#include <mutex>

// Stands outside the namespace because Q_INIT_RESOURCE declares a global function and can't be
// used inside one.
static void initReferenceTemplateResources() { Q_INIT_RESOURCE(ReferenceTemplates); }

namespace nubo::referenceTemplates {

namespace {

const QString imageMime = QStringLiteral("image/png");

bool isPdfPath(const QString& path) { return QFileInfo(path).suffix().toLower() == QLatin1String("pdf"); }

// The open document, or nothing when the file is not a PDF. A template is
// someone's file: the document reads it from a regular file opened without
// waiting (its own open would wait on a pipe for good), which goes with it.
std::unique_ptr<QPdfDocument> openPdf(const QString& path) {
    if (!isPdfPath(path)) return nullptr;
    std::unique_ptr<RegularFile> file = RegularFile::open(path, largestDocument);
    if (!file) return nullptr;
    auto document = std::make_unique<QPdfDocument>();
    // The document reads pages from the file on demand, so the file must live as long as it does.
    // The parent takes over ownership, and release() below keeps the unique_ptr from deleting the
    // file as well.
    file->setParent(document.get());
    document->load(file.release());
    // Callers can count on at least one page. A .pdf refused here is handled by them like a file
    // that isn't a PDF.
    if (document->status() != QPdfDocument::Status::Ready || document->pageCount() <= 0) return nullptr;
    return document;
}

// Template files are read for text and images, plain images only for images; withText tells them
// apart.
struct ReadJob {
    QString path;
    bool withText = false;
};

struct ReadResult {
    QString text;
    QList<AIImage> images;
};

}  // namespace

// The second string names both the embedded picture and its copy in the attachment directory.
const QList<Sample>& samples() {
    static const QList<Sample> list{
        {QStringLiteral("Nubo invoice example"), QStringLiteral("WexaInvoiceReference")},
        {QStringLiteral("Nubo purchase order example"), QStringLiteral("WexaPurchaseOrderReference")},
        {QStringLiteral("Nubo quote example"), QStringLiteral("WexaQuoteReference")},
    };
    return list;
}

// "WexaQuoteReference" gives ":/nubo/references/WexaQuoteReference.png". The resources are
// registered on the first call, before a path is handed out, and only once even when threads call
// together.
QString samplePath(const QString& resource) {
    static std::once_flag once;
    std::call_once(once, [] { initReferenceTemplateResources(); });
    return QStringLiteral(":/nubo/references/") + resource + QStringLiteral(".png");
}

std::optional<QByteArray> pngData(const QImage& image) {
    if (image.isNull()) return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return std::nullopt;
    return bytes;
}

QList<AIImage> referenceImages(const QString& path) {
    QList<AIImage> images;
    if (const auto document = openPdf(path)) {
        for (int page = 0; page < std::min(document->pageCount(), maxPdfImages); ++page) {
            // Fits the page into pageBox without distortion, enlarging small pages too. In a box
            // of 1200 by 1200, a page of 600 by 800 points would become 900 by 1200.
            const QSize size = document->pagePointSize(page).scaled(QSizeF(pageBox), Qt::KeepAspectRatio).toSize();
            // A page skipped here still counts towards maxPdfImages.
            if (size.isEmpty()) continue;
            if (const auto png = pngData(document->render(page, size))) images.append({*png, imageMime});
        }
        return images;
    }
    // Read on the thread pool, through the bounded reader: a template is someone's file until read.
    if (const auto png = pngData(readPicture(path).image); png && png->size() <= maxImageBytes)
        images.append({*png, imageMime});
    return images;
}

QString referenceText(const QString& path) {
    if (const auto document = openPdf(path)) {
        QStringList pages;
        for (int page = 0; page < std::min(document->pageCount(), maxPdfTextPages); ++page) {
            const QString text = document->getAllText(page).text();
            // Pages without text, such as scans, leave no blank line behind.
            if (!text.isEmpty()) pages.append(text);
        }
        return pages.join(u'\n');
    }
    static const QStringList documents{QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("rtf")};
    // The suffix only decides whether to read; documentText then goes by content, so RTF saved as
    // .doc is still read as RTF.
    return documents.contains(QFileInfo(path).suffix().toLower()) ? documentText(path) : QString();
}

// Reads the files one after another on the caller's thread. Empty texts are left out, so
// separators never stand side by side.
QString uploadedTemplateText(const QStringList& paths) {
    QStringList texts;
    for (const QString& path : paths)
        if (QString text = referenceText(path); !text.isEmpty()) texts.append(std::move(text));
    return texts.join(textSeparator);
}

QFuture<ReferenceMaterial> readReferenceMaterial(const QStringList& templatePaths, const QStringList& imagePaths) {
    QList<ReadJob> jobs;
    // Templates are queued before images, and mapped keeps that order in its results, whichever
    // job ends first.
    for (const QString& path : templatePaths) jobs.append({path, true});
    for (const QString& path : imagePaths) jobs.append({path, false});
    const std::function<ReadResult(const ReadJob&)> read = [](const ReadJob& job) {
        return ReadResult{job.withText ? referenceText(job.path) : QString(), referenceImages(job.path)};
    };
    // The continuation receives the finished future, so results() doesn't wait. It works only on
    // those results and touches no editor state.
    return QtConcurrent::mapped(jobs, read).then([](QFuture<ReadResult> future) {
        ReferenceMaterial material;
        QStringList texts;
        for (const ReadResult& result : future.results()) {
            if (!result.text.isEmpty()) texts.append(result.text);
            material.images.append(result.images);
        }
        material.text = texts.join(textSeparator);
        return material;
    });
}

// Writes the list as the state holds it now, so it has to be called after the edit that changes
// the list.
void storeReferences(AIUtilityBuilderState& state) {
    state.defaults().setStringList(builderStore::perApp(builderStore::referenceTemplates, state.name()),
                                   state.values().referenceTemplatePaths);
}

void addBundledReference(AIUtilityBuilderState& state, const QString& attachmentDirectory, const QString& resource) {
    const QString source = samplePath(resource);
    if (!QFileInfo::exists(source)) return state.setStatus(missingSampleStatus);
    // The name carries no unique part, so a sample has one copy per directory, and adding it again
    // leads to the same path.
    const QString destination =
        QDir(attachmentDirectory).filePath(QStringLiteral("template-reference-") + resource + QStringLiteral(".png"));
    QString reason;
    // An existing copy is used as it is and not overwritten, which keeps changes made to it.
    bool copied = QFileInfo::exists(destination);
    if (!copied) {
        const auto copy = builderAttachments::copyTo(source, destination);
        copied = bool(copy);
        if (!copy) reason = copy.failure().message;
    }
    if (copied) {
        // Resource files are read-only; the copy is the user's own.
        QFile::setPermissions(destination, QFile::permissions(destination) | QFile::WriteOwner);
    }
    // Stays false when the copy failed, the path was already listed or the list is full, and then
    // nothing is stored.
    bool listed = false;
    state.edit([&](BuilderEditorValues& v) {
        v.showReferenceMenu = false;
        if (!copied) {
            v.status = sampleFailedPrefix + reason;
        } else if (!v.referenceTemplatePaths.contains(destination) && v.referenceTemplatePaths.size() < maxReferences) {
            v.referenceTemplatePaths.append(destination);
            listed = true;
        }
    });
    if (listed) storeReferences(state);
}

// The copies run off the window's thread; the list takes them once all are done.
void addReferenceFiles(AIUtilityBuilderState& state, const QString& attachmentDirectory, const QStringList& files) {
    // The lower bound matters because mid() takes a negative length as "up to the end". With a
    // limit of 5 and 4 files listed, only the first of three chosen files would be copied.
    const qsizetype room = std::max<qsizetype>(0, maxReferences - state.values().referenceTemplatePaths.size());
    QList<builderAttachments::Copy> copies;
    for (const QString& file : files.mid(0, room))
        copies.append({file, builderAttachments::newPath(attachmentDirectory, QStringLiteral("template-reference-"),
                                                         u'-' + QFileInfo(file).fileName())});
    builderAttachments::copyLater(copies, &state, [&state](const QList<Result<QString>>& copied) {
        state.edit([&](BuilderEditorValues& v) {
            // The limit is passed again because the list may have grown while the copies were
            // running.
            const QString failure = builderAttachments::listCopies(v.referenceTemplatePaths, maxReferences, copied);
            if (!failure.isEmpty()) v.status = addFailedPrefix + failure;
        });
        // Runs after a failure too, storing whatever the list then holds.
        storeReferences(state);
    });
}

void chooseReferenceTemplates(AIUtilityBuilderState& state, const QString& attachmentDirectory, FileChooser& chooser) {
    const QStringList files = chooser.openFiles(
        QStringLiteral("Choose template references"), QDir::homePath(),
        QStringLiteral("Templates (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.heic *.tif *.tiff *.pdf *.txt *.rtf *.doc "
                       "*.docx);;All files (*)"));
    if (!files.isEmpty()) addReferenceFiles(state, attachmentDirectory, files);
    // The menu closes after an empty choice as well, and without waiting for the copies.
    state.edit([](BuilderEditorValues& v) { v.showReferenceMenu = false; });
}

// Drops the path from the list and the store; the copied file is not deleted.
void removeReference(AIUtilityBuilderState& state, const QString& path) {
    state.edit([&](BuilderEditorValues& v) { v.referenceTemplatePaths.removeAll(path); });
    storeReferences(state);
}

}  // namespace nubo::referenceTemplates
