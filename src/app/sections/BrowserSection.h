#pragma once

#include "app/sections/Section.h"

namespace nubo {

// The browser. Until its own pages exist, the section and the compact panel
// beside the other sections list the open tabs.
class BrowserSection final : public Section {
public:
    static constexpr int panelWidth = 440;

    SectionInfo info() const override;
    // The whole workspace while "Browser" is chosen: the tabs under a bar that
    // keeps the sidebar toggles within reach.
    QWidget* createPage(AppContext& app, QWidget* parent) override;
    // The compact panel beside the regular workspace.
    static QWidget* createPanel(AppContext& app, QWidget* parent);
};

}  // namespace nubo
