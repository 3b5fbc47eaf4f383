#pragma once

#include "app/sections/Section.h"

namespace nubo {

// The media studio: the image studio and the file tools.
class WexaStudioSection final : public Section {
public:
    SectionInfo info() const override;
    QWidget* createPage(AppContext& app, QWidget* parent) override;
};

}  // namespace nubo
