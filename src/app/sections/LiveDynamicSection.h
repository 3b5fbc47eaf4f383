#pragma once

#include "app/sections/Section.h"

namespace nubo {

// The shortcuts whose expansion changes at paste time and the live values they use.
class LiveDynamicSection final : public Section {
public:
    SectionInfo info() const override;
    QWidget* createPage(AppContext& app, QWidget* parent) override;
};

}  // namespace nubo
