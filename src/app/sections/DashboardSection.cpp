/*
 * Describes the Dashboard entry and builds its scorecard page. A model made from the app's state,
 * database and marketplace supplies the page's inputs, once at construction and then through a
 * signal. Actions on the page go back through callbacks that open the shortcut editor or switch
 * section.
 */
#include "app/sections/DashboardSection.h"

#include "app/AppContext.h"
#include "app/BrandImage.h"
#include "app/SidebarModel.h"
#include "core/BuilderSettings.h"
#include "marketplace/DashboardInputsModel.h"
#include "marketplace/ZindlePerformanceDashboard.h"
#include "shortcuts/editor/ShortcutEditorHost.h"

namespace nubo {

namespace {

std::function<void()> openBuilder(AppContext& app, const QString& builderApp) {
    return [&app, builderApp] {
        // Both settings are written before the section switches, so a builder page created by the
        // switch already finds the chosen app.
        builderSettings::currentApp.write(app.defaults(), builderApp);
        builderSettings::hasSeenHome.write(app.defaults(), true);
        app.navigation().setSection(SidebarModel::appBuilderSection);
    };
}

}  // namespace

SectionInfo DashboardSection::info() const {
    // The scorecard greets the user in its own banner.
    return {QStringLiteral("Dashboard"), QStringLiteral("chart.xyaxis.line"), std::nullopt};
}

QWidget* DashboardSection::createPage(AppContext& app, QWidget* parent) {
    auto* model = new DashboardInputsModel(app.state(), app.db(), app.marketplace());
    ZindlePerformanceDashboard::Callbacks callbacks{
        [&app] { app.editor().newShortcut(QString()); },
        openBuilder(app, QStringLiteral("Collection Builder")),
        openBuilder(app, QStringLiteral("Home")),
        [&app] { app.navigation().setSection(QStringLiteral("Marketplace")); },
    };
    auto* page = new ZindlePerformanceDashboard(model->inputs(), std::move(callbacks), wexaBrandImage(), parent);
    // The model has to exist before the page, which is built from its inputs, so it is handed over
    // afterwards and is deleted with the page.
    model->setParent(page);
    QObject::connect(model, &DashboardInputsModel::inputsChanged, page, &ZindlePerformanceDashboard::setInputs);
    return page;
}

}  // namespace nubo
