#pragma once

#include "app/sections/Section.h"

namespace nubo {

// The built-in browser: the whole workspace while "Browser" is chosen, and the
// compact panel beside the other sections.
class BrowserSection final : public Section {
public:
    static constexpr int panelWidth = 440;

    SectionInfo info() const override;
    // The browser page under a slim controls bar (sidebar toggles, crop, the
    // tabs switch, full screen, hide-all); with everything hidden, only a
    // "Show browser controls" button floats in the corner.
    QWidget* createPage(AppContext& app, QWidget* parent) override;
    // The compact panel beside the regular workspace.
    static QWidget* createPanel(AppContext& app, QWidget* parent);
};

}  // namespace nubo
