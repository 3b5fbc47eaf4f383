#pragma once

#include "ai/SharedAIClient.h"

#include <QFuture>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace nubo {

class AIUtilityBuilderState;
class FileChooser;

// Sample documents whose layout and wording guide an AI template draft: the
// three bundled samples or the user's own files, each copied into the
// profile's attachment folder; the app keeps the copies' paths, in order.
namespace referenceTemplates {

struct Sample {
    QString title;      // the menu entry
    QString resource;   // the bundled PNG's name
};
const QList<Sample>& samples();

constexpr int maxReferences = 5;
constexpr int maxPdfImages = 3;
constexpr int maxPdfTextPages = 20;
constexpr qsizetype maxImageBytes = 11'999'999;
// PDF pages are rendered to fit this box, keeping their aspect.
inline constexpr QSize pageBox{1200, 1600};
inline const QString textSeparator = QStringLiteral("\n\n--- Reference template ---\n\n");
inline const QString missingSampleStatus = QStringLiteral("Built-in reference template is missing from this app bundle.");
inline const QString sampleFailedPrefix = QStringLiteral("Could not save the built-in reference template: ");
inline const QString addFailedPrefix = QStringLiteral("Could not add template: ");

// The Qt resource path of a bundled sample ("WexaInvoiceReference").
QString samplePath(const QString& resource);

// The PNG encoding of an image; nothing for a null image.
std::optional<QByteArray> pngData(const QImage& image);
// A PDF's first three pages, or an image file's PNG (none over the byte
// limit); empty for anything unreadable.
QList<AIImage> referenceImages(const QString& path);
// The text of a reference: the first 20 pages of a PDF, the text of a .doc,
// .docx or .rtf; empty for any other file.
QString referenceText(const QString& path);
// The references' texts, empty ones dropped, joined by the separator line.
QString uploadedTemplateText(const QStringList& paths);

// What an AI draft sends along: the text of the templates and the images of
// the templates followed by those of `imagePaths`. Each file is read on the
// thread pool, all at once.
struct ReferenceMaterial {
    QString text;
    QList<AIImage> images;
};
QFuture<ReferenceMaterial> readReferenceMaterial(const QStringList& templatePaths, const QStringList& imagePaths);

// The list under "wexaBuilderReferenceTemplates." + the app's name.
void storeReferences(AIUtilityBuilderState& state);
// Copies a bundled sample (once) and lists it while there is room; closes the menu.
void addBundledReference(AIUtilityBuilderState& state, const QString& attachmentDirectory, const QString& resource);
// Copies as many chosen files as there is room for, each under a new name, off
// the window's thread, and stores the list once they are done; a failed copy
// is named in the status and skipped.
void addReferenceFiles(AIUtilityBuilderState& state, const QString& attachmentDirectory, const QStringList& files);
// Asks for files with `chooser`, adds them and closes the menu.
void chooseReferenceTemplates(AIUtilityBuilderState& state, const QString& attachmentDirectory, FileChooser& chooser);
// Unlists every entry of `path`; the copy stays on disk.
void removeReference(AIUtilityBuilderState& state, const QString& path);

}  // namespace referenceTemplates
}  // namespace nubo
