#pragma once

#include "builder/editor/BuilderEditorValues.h"

#include <QString>

namespace nubo {

class Defaults;

// The one brand asset of a builder app: a copy in the attachment folder whose
// path the app keeps. A text or Word document also seeds the template text.
namespace brandLogo {

// What the open panel offers: images, PDF, plain text, RTF and Word files.
QString chooserFilter();

// Copies `chosenPath` into `attachmentDirectory` as "app-asset-<UUID>-<name>"
// and makes the copy the asset. On failure only the status changes.
void addAppAsset(BuilderEditorValues& values, const QString& app, Defaults& defaults,
                 const QString& attachmentDirectory, const QString& chosenPath);
// Forgets the asset; the copy stays on disk.
void removeAppAsset(BuilderEditorValues& values, const QString& app, Defaults& defaults);

}  // namespace brandLogo
}  // namespace nubo
