/*
 * Builds the settings page and hands it callbacks for profile backup and keyboard access. They
 * lead to the transfer actions, the application delegate and the trigger state, which are taken
 * from AppContext.
 */
#include "app/sections/SettingsSection.h"

#include "app/AppContext.h"
#include "app/SettingsPage.h"
#include "trigger/NuboAppDelegate.h"
#include "trigger/TriggerContext.h"
#include "transfer/TransferActions.h"

namespace nubo {

SectionInfo SettingsSection::info() const {
    return {QStringLiteral("Settings"), QStringLiteral("slider.horizontal.3"),
            SectionHero{QStringLiteral("YOUR NUBO SPACE"), QStringLiteral("Settings"),
                        QStringLiteral("Personalize your private shortcut workspace."),
                        QStringLiteral("slider.horizontal.3")}};
}

QWidget* SettingsSection::createPage(AppContext& app, QWidget* parent) {
    // Capturing these references by reference binds the lambdas to the objects themselves and not
    // to this function's locals, so the callbacks keep working after it returns for as long as
    // those objects live.
    TransferActions& transfer = app.transfer();
    NuboAppDelegate& delegate = app.delegate();
    TriggerContext& state = app.state();
    // Designated initialisers must keep the order in which Actions declares its fields.
    PrivacySection::Actions privacy{.slashReady = [&app] { return app.slashReady(); },
                                    .requestSlashPermission = [&delegate] { delegate.requestSlashPermission(); },
                                    .showPermissionSetup = [&state] { emit state.permissionSetupRequested(); }};
    return new SettingsPage(app.account(), app.defaults(),
                            {[&transfer] { transfer.exportProfileBackup(); },
                             [&transfer] { transfer.importProfileBackup(); }, std::move(privacy)},
                            parent);
}

}  // namespace nubo
