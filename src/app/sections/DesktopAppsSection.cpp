#include "app/sections/DesktopAppsSection.h"

#include "app/AppContext.h"
#include "apps/desktop/DesktopAppCatalog.h"
#include "apps/desktop/DesktopAppShortcuts.h"
#include "apps/desktop/DesktopAppsModel.h"
#include "apps/desktop/DesktopAppsWorkspace.h"
#include "core/Clip.h"
#include "core/DB.h"
#include "trigger/DesktopShortcutLauncher.h"

namespace nubo {

namespace {

// An application opened from its card goes the way a typed application
// shortcut goes, through a shortcut that is never stored.
void openDesktopApp(AppContext& app, const DesktopApp& desktopApp) {
    Clip clip;
    clip.name = desktopApp.name;
    clip.group = desktopAppShortcuts::collection;
    clip.appBundleIdentifier = desktopApp.bundleIdentifier;
    clip.appPath = desktopApp.path;
    DesktopShortcutLauncher(app.state()).launchDesktopShortcut(clip, 0);
}

}  // namespace

SectionInfo DesktopAppsSection::info() const {
    // The page draws its own header row with the refresh button.
    return {QStringLiteral("Desktop apps"), QStringLiteral("macwindow.on.rectangle"), std::nullopt};
}

QWidget* DesktopAppsSection::createPage(AppContext& app, QWidget* parent) {
    auto* model = new DesktopAppsModel(app.desktopApps());
    DB& db = app.db();
    const auto readCodes = [model, &db] { model->setStoredCodes(desktopAppShortcuts::storedCodes(db.clips())); };
    readCodes();
    QObject::connect(&db, &DB::clipsChanged, model, readCodes);
    auto* page = new DesktopAppsWorkspace(
        *model, app.desktopApps(),
        DesktopAppsWorkspace::Actions{[&app](const DesktopApp& desktopApp) { openDesktopApp(app, desktopApp); },
                                      [&app] { app.refreshDesktopApps(); }},
        parent);
    model->setParent(page);   // the page's state starts afresh on each visit
    return page;
}

}  // namespace nubo
