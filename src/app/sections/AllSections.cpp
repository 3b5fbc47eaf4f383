/*
 * Builds the list of the app's sections, one object for each section class included here. The
 * caller owns the objects through the returned pointers, and reaches them through the common
 * Section interface.
 */
#include "app/sections/APIConfigurationSection.h"
#include "app/sections/AppBuilderSection.h"
#include "app/sections/AppsLinksSection.h"
#include "app/sections/BrowserSection.h"
#include "app/sections/CollectionsSection.h"
#include "app/sections/DashboardSection.h"
#include "app/sections/DesktopAppsSection.h"
#include "app/sections/LiveDynamicSection.h"
#include "app/sections/MarketplaceSection.h"
#include "app/sections/MyShortcutsSection.h"
#include "app/sections/SectionRegistry.h"
#include "app/sections/SettingsSection.h"
#include "app/sections/ShortcutIdeasSection.h"
#include "app/sections/SoundMediaSection.h"
#include "app/sections/UserGuideSection.h"
#include "app/sections/WexaStudioSection.h"

namespace nubo {

// Nothing is cached: two calls give two separate sets of objects.
std::vector<std::unique_ptr<Section>> allSections() {
    std::vector<std::unique_ptr<Section>> list;
    // The order of these lines is the order of the returned list, from Dashboard to Settings; the
    // order of the includes has no effect. A new section needs its include above and a line here,
    // or it will be absent from the list.
    list.push_back(std::make_unique<DashboardSection>());
    list.push_back(std::make_unique<MyShortcutsSection>());
    list.push_back(std::make_unique<CollectionsSection>());
    list.push_back(std::make_unique<MarketplaceSection>());
    list.push_back(std::make_unique<AppBuilderSection>());
    list.push_back(std::make_unique<APIConfigurationSection>());
    list.push_back(std::make_unique<LiveDynamicSection>());
    list.push_back(std::make_unique<SoundMediaSection>());
    list.push_back(std::make_unique<ShortcutIdeasSection>());
    list.push_back(std::make_unique<AppsLinksSection>());
    list.push_back(std::make_unique<DesktopAppsSection>());
    list.push_back(std::make_unique<UserGuideSection>());
    list.push_back(std::make_unique<BrowserSection>());
    list.push_back(std::make_unique<WexaStudioSection>());
    list.push_back(std::make_unique<SettingsSection>());
    return list;
}

}  // namespace nubo
