#pragma once

#include "app/sections/Section.h"

namespace nubo {

// The AI models and their keys.
class APIConfigurationSection final : public Section {
public:
    SectionInfo info() const override;
    QWidget* createPage(AppContext& app, QWidget* parent) override;
};

}  // namespace nubo
