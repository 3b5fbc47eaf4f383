#pragma once

#include "app/sections/Section.h"

namespace nubo {

// The local account and its backup, the appearance, the information boxes,
// the live tokens and keyboard access.
class SettingsSection final : public Section {
public:
    SectionInfo info() const override;
    QWidget* createPage(AppContext& app, QWidget* parent) override;
};

}  // namespace nubo
