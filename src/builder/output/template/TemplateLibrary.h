#pragma once

#include "builder/editor/BuilderEditorValues.h"

#include <QString>
#include <QStringList>

namespace nubo {

class Defaults;

// One builder app's library of named templates in the user defaults, the
// built-in template styles beside it, and applying either to the editor.
namespace templateLibrary {

// The built-in style names, in menu order.
const QStringList& builtInStyles();
// The app's saved template names in the order they were first saved.
QStringList savedTemplateNames(const Defaults& defaults, const QString& app);
// Built-in styles, then saved names (a saved "Bill" is listed twice).
QStringList templateChoices(const Defaults& defaults, const QString& app);
// The choices that get a chip: all but "Blank", "Modern" and "Classic".
QStringList galleryChoices(const QStringList& choices);

// Applies a saved template (its name listed exactly) or else a built-in
// style: the style's document preset, restricted to the app's tokens.
void selectTemplate(BuilderEditorValues& values, const QString& app, const Defaults& defaults, const QString& choice);

// The name the save alert starts with.
QString savePrefill(const BuilderEditorValues& values, const QString& app);
// Saves the current template under the trimmed `newTemplateName`; false
// (and nothing written) when that is empty, or, with the reason in the
// status, when a new name holds "." or would share another app's template
// keys. A name listed in other letter case is saved under the listed
// spelling, where applying it will look, and becomes the template style.
bool saveReusableTemplate(BuilderEditorValues& values, const QString& app, Defaults& defaults);
// What the status says once the template `name` is in the settings file.
QString savedStatus(const QString& name);

// "Default: " and the app's default template, or "Not set".
QString defaultTemplateLabel(const Defaults& defaults, const QString& app);

}  // namespace templateLibrary
}  // namespace nubo
