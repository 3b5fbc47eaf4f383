#include "app/sections/APIConfigurationSection.h"
#include "app/sections/BrowserSection.h"
#include "app/sections/CollectionsSection.h"
#include "app/sections/DashboardSection.h"
#include "app/sections/MarketplaceSection.h"
#include "app/sections/MyShortcutsSection.h"
#include "app/sections/PlaceholderSection.h"
#include "app/sections/SectionRegistry.h"
#include "app/sections/SettingsSection.h"
#include "app/sections/UserGuideSection.h"

namespace nubo {

namespace {

std::unique_ptr<Section> comingSoon(const char* name, const char* symbol, std::optional<SectionHero> hero = {},
                                    bool scrolls = true) {
    return std::make_unique<PlaceholderSection>(
        SectionInfo{QString::fromUtf8(name), QString::fromUtf8(symbol), std::move(hero), scrolls});
}

}  // namespace

std::vector<std::unique_ptr<Section>> allSections() {
    std::vector<std::unique_ptr<Section>> list;
    list.push_back(std::make_unique<DashboardSection>());
    list.push_back(std::make_unique<MyShortcutsSection>());
    list.push_back(std::make_unique<CollectionsSection>());
    list.push_back(std::make_unique<MarketplaceSection>());
    // The builder fills the workspace itself, without a scroll view.
    list.push_back(comingSoon("AppBuilder", "sparkles.rectangle.stack.fill", std::nullopt, false));
    list.push_back(std::make_unique<APIConfigurationSection>());
    list.push_back(comingSoon("Live & dynamic", "clock"));
    list.push_back(comingSoon("Sound & media", "waveform"));
    list.push_back(comingSoon("Shortcut ideas", "sparkles",
                              SectionHero{QStringLiteral("GET INSPIRED"), QStringLiteral("Shortcut ideas"),
                                          QStringLiteral("Ready-to-use starting points you can personalize."),
                                          QStringLiteral("lightbulb.fill"), QColor::fromRgbF(0.31f, 0.14f, 0.73f),
                                          QColor::fromRgbF(0.74f, 0.20f, 0.72f)}));
    list.push_back(comingSoon("Apps & links", "square.grid.3x3"));
    list.push_back(comingSoon("Desktop apps", "macwindow.on.rectangle"));
    list.push_back(std::make_unique<UserGuideSection>());
    list.push_back(std::make_unique<BrowserSection>());
    list.push_back(comingSoon("Wexa Studio", "sparkles.rectangle.stack",
                              SectionHero{QStringLiteral("MAKE SOMETHING"), QStringLiteral("Wexa Studio"),
                                          QStringLiteral("Create and refine images, video, and files."),
                                          QStringLiteral("sparkles.rectangle.stack")}));
    list.push_back(std::make_unique<SettingsSection>());
    return list;
}

}  // namespace nubo
