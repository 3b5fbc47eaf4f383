#pragma once

#include "app/sections/Section.h"

namespace nubo {

// The shortcut library: search, filters, the list and its file actions.
class MyShortcutsSection final : public Section {
public:
    SectionInfo info() const override;
    QWidget* createPage(AppContext& app, QWidget* parent) override;
};

}  // namespace nubo
