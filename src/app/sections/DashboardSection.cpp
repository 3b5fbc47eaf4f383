#include "app/sections/DashboardSection.h"

#include "app/AppContext.h"
#include "app/DashboardStatsPage.h"

namespace nubo {

SectionInfo DashboardSection::info() const {
    return {QStringLiteral("Dashboard"), QStringLiteral("chart.xyaxis.line"), std::nullopt};
}

QWidget* DashboardSection::createPage(AppContext& app, QWidget* parent) {
    return new DashboardStatsPage(app.state(), parent);
}

}  // namespace nubo
