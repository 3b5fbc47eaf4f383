#pragma once

#include "app/sections/Section.h"

namespace nubo {

// Starter packs, published listings and the publish form.
class MarketplaceSection final : public Section {
public:
    SectionInfo info() const override;
    QWidget* createPage(AppContext& app, QWidget* parent) override;
};

}  // namespace nubo
