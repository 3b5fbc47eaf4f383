#pragma once

#include "builder/editor/BuilderAttachments.h"
#include "builder/editor/BuilderEditorValues.h"
#include "core/Result.h"

#include <QString>

namespace nubo {

class Defaults;

// The one brand asset of a builder app: a copy in the attachment folder whose
// path the app keeps. A text or Word document also seeds the template text.
namespace brandLogo {

// What the open panel offers: images, PDF, plain text, RTF and Word files.
QString chooserFilter();

// Where `chosenPath` is copied in `attachmentDirectory`: "app-asset-<UUID>-<name>".
builderAttachments::Copy assetCopy(const QString& attachmentDirectory, const QString& chosenPath);
// Makes the finished `copy` the asset; false when the copy failed, and only
// the status says why.
bool takeAppAsset(BuilderEditorValues& values, const QString& app, Defaults& defaults, const Result<QString>& copy);
// Whether an added file's text seeds the template: .txt, .rtf, .doc and .docx, in any letter case.
bool isTemplateDocument(const QString& path);
// The document's text becomes the template text, as read; blank text changes nothing.
void seedTemplateText(BuilderEditorValues& values, const QString& text);
// Forgets the asset; the copy stays on disk.
void removeAppAsset(BuilderEditorValues& values, const QString& app, Defaults& defaults);

}  // namespace brandLogo
}  // namespace nubo
