#pragma once

#include "core/Setting.h"
#include "picker/PickerGeometry.h"
#include "trigger/TriggerSettings.h"

namespace nubo::pickerSettings {

// The popup's share of the screen area.
inline const Setting<double> areaPercent{QStringLiteral("wexaPickerAreaPercent"), pickerGeometry::defaultAreaPercent};
inline const Setting<double> transparency{QStringLiteral("wexaPickerTransparency"), 0.1};
// Where the user last left the popup; absent until it was moved.
inline const Setting<double> originX{QStringLiteral("wexaPickerOriginX"), 0};
inline const Setting<double> originY{QStringLiteral("wexaPickerOriginY"), 0};
inline const Setting<QString> collection{QStringLiteral("wexaPickerCollection"), QString()};
using triggerSettings::showHiddenCollections;

}  // namespace nubo::pickerSettings
