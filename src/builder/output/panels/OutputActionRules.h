#pragma once

#include "builder/editor/BuilderEditorValues.h"

#include <QString>
#include <QStringList>

namespace nubo {

class AIUtilityBuilderState;
struct BuilderEditorHost;

// The rules of the "Output file" card: formats and their file-kind badges,
// the image profile, the destinations of saved results and the generate hint.
namespace outputAction {

// The formats offered, in menu order.
const QStringList& formats();
// "PDF", "TEXT" (Text, Email, WhatsApp), "HTML", "PNG", "MP4"; any other value upper-cased.
QString fileKindBadge(const QString& format);
// "Save in 2 collection(s)", or "Save in <app>" while none is chosen.
QString destinationTitle(const QSet<QString>& chosen, const QString& app);
// Makes the profile of `id` the image profile, with its provider's default
// image model, and stores the choice for the app; false when no profile has that id.
bool chooseImageProfile(AIUtilityBuilderState& state, const QString& id);
// A collection created from the destination menu: made to exist, listed for the app and chosen.
void createDestination(AIUtilityBuilderState& state, const BuilderEditorHost& host, const QString& name);
// Whether the chosen format has the key it needs.
bool canGenerate(const BuilderEditorValues& values);

struct Hint {
    QString text;
    bool warning = false;
};
// `keyUnreadable`: the key the format needs could not be read from the
// keyring, which is no reason to ask for one; `keyReading`: the keyring has
// not answered yet (its unlock prompt may be open).
Hint generateHint(bool canGenerate, const QString& format, bool keyUnreadable = false, bool keyReading = false);

}  // namespace outputAction
}  // namespace nubo
