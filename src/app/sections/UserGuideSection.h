#pragma once

#include "app/sections/Section.h"

namespace nubo {

// The User guide: illustrated help cards and the guided tour.
class UserGuideSection final : public Section {
public:
    SectionInfo info() const override;
    QWidget* createPage(AppContext& app, QWidget* parent) override;
};

}  // namespace nubo
