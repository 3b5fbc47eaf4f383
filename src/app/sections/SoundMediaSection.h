#pragma once

#include "app/sections/Section.h"

namespace nubo {

// Every shortcut with attached media, as cards of previews.
class SoundMediaSection final : public Section {
public:
    SectionInfo info() const override;
    QWidget* createPage(AppContext& app, QWidget* parent) override;
};

}  // namespace nubo
