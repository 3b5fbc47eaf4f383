#include "app/sections/SettingsSection.h"

#include "app/AppContext.h"
#include "app/SettingsPage.h"
#include "transfer/TransferActions.h"

namespace nubo {

SectionInfo SettingsSection::info() const {
    return {QStringLiteral("Settings"), QStringLiteral("slider.horizontal.3"),
            SectionHero{QStringLiteral("YOUR WEXA SPACE"), QStringLiteral("Settings"),
                        QStringLiteral("Personalize your private shortcut workspace."),
                        QStringLiteral("slider.horizontal.3")}};
}

QWidget* SettingsSection::createPage(AppContext& app, QWidget* parent) {
    TransferActions& transfer = app.transfer();
    return new SettingsPage(app.account(),
                            {[&transfer] { transfer.exportProfileBackup(); },
                             [&transfer] { transfer.importProfileBackup(); }},
                            parent);
}

}  // namespace nubo
