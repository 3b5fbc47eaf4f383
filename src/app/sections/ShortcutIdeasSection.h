#pragma once

#include "app/sections/Section.h"

namespace nubo {

// Ready-made starter shortcuts to add with one click.
class ShortcutIdeasSection final : public Section {
public:
    SectionInfo info() const override;
    QWidget* createPage(AppContext& app, QWidget* parent) override;
};

}  // namespace nubo
