#pragma once

#include "app/sections/Section.h"

namespace nubo {

// "AppBuilder": the stored builder selection decides the page. Until the
// builder home exists, "Collection Builder" and "Home" show the collection
// builder and any other app the section's placeholder.
class AppBuilderSection final : public Section {
public:
    SectionInfo info() const override;
    QWidget* createPage(AppContext& app, QWidget* parent) override;
};

}  // namespace nubo
