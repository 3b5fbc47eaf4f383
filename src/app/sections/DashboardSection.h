#pragma once

#include "app/sections/Section.h"

namespace nubo {

// The usage scorecard.
class DashboardSection final : public Section {
public:
    SectionInfo info() const override;
    QWidget* createPage(AppContext& app, QWidget* parent) override;
};

}  // namespace nubo
