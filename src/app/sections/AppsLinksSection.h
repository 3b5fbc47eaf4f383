#pragma once

#include "app/sections/Section.h"

namespace nubo {

// Saved websites and web apps that open in the built-in browser.
class AppsLinksSection final : public Section {
public:
    SectionInfo info() const override;
    QWidget* createPage(AppContext& app, QWidget* parent) override;
};

}  // namespace nubo
