#pragma once

#include "studio/StudioShortcuts.h"

class QWidget;

namespace nubo {

class Defaults;
class NuboPickerPanel;
class Pasteboard;
class SessionWork;
class ShortcutExpansion;
class TriggerContext;
class TriggerSession;

// "\img" and "\img-<codes>[-prompt <words>]" ended by Space or a line break:
// the picker switches to its image view and the typed command goes.
void addImageCommandStep(ShortcutExpansion& expansion, TriggerContext& window);

// The image studio the picker shows for its image command: every result is
// saved at once, and the prompt takes the keys typed anywhere until another
// control of the studio takes over. A copy asked for in it is `work`'s, put on
// `pasteboard`: it lands after the picker has closed.
QWidget* pickerImageStudio(NuboPickerPanel& picker, TriggerSession& session, StudioShortcuts shortcuts,
                           const Defaults& defaults, SessionWork& work, Pasteboard& pasteboard, QWidget* parent);

}  // namespace nubo
