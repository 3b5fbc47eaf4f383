#pragma once

#include "core/Setting.h"

namespace nubo::triggerSettings {

// Hidden collections take part in the picker's list and in expansion.
inline const Setting<bool> showHiddenCollections{QStringLiteral("wexaPickerShowHiddenCollections"), false};

}  // namespace nubo::triggerSettings
