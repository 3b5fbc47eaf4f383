#pragma once

#include "app/sections/Section.h"

namespace nubo {

// The installed applications, searchable, each opened with a click.
class DesktopAppsSection final : public Section {
public:
    SectionInfo info() const override;
    QWidget* createPage(AppContext& app, QWidget* parent) override;
};

}  // namespace nubo
