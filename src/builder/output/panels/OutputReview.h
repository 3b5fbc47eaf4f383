#pragma once

#include "builder/editor/BuilderEditorValues.h"
#include "core/Clip.h"

namespace nubo {

class AIUtilityBuilderState;
struct BuilderEditorHost;

// Turning a generated result into a shortcut, and how the review pane names
// the result file.
namespace outputReview {

// The collections a saved result goes to: the app's own name while none is
// chosen, else the chosen ones still offered, in the options' order (possibly none).
QStringList saveDestinations(const QString& appName, const BuilderEditorValues& values,
                             const QStringList& outputCollectionOptions);
// The shortcut for the current result under `key` (the computed code without "/").
Clip resultShortcut(const QString& appName, const BuilderEditorValues& values, const QStringList& destinations,
                    const QString& key);

struct FileLabel {
    QString symbol;
    QString description;   // follows "Full file · "
};
FileLabel fileLabel(const QString& path);

// "Save result as shortcut": the destinations are ensured, the shortcut is
// handed to the host, and, once it is on disk, the status names the code the
// host stored it under (or says why it is not on disk).
void saveResultAsShortcut(AIUtilityBuilderState& state, const BuilderEditorHost& host);

inline const QString notSavedStatus = QStringLiteral("The result was not saved as a shortcut.");
// The confirmation of a save under the stored `code`.
QString savedStatus(const QString& code);

}  // namespace outputReview
}  // namespace nubo
