#pragma once

#include "core/Setting.h"

namespace nubo::builderSettings {

// The builder app shown when "AppBuilder" opens ("Home", "Collection Builder" or an app's name).
inline const Setting<QString> currentApp{QStringLiteral("wexaAIBuilderApp"), QStringLiteral("Home")};
inline const Setting<bool> hasSeenHome{QStringLiteral("wexaAppBuilderHasSeenHome"), false};

}  // namespace nubo::builderSettings
