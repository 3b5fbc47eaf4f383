#pragma once

#include "app/sections/Section.h"

namespace nubo {

// The local account, sign-out and the profile backup.
class SettingsSection final : public Section {
public:
    SectionInfo info() const override;
    QWidget* createPage(AppContext& app, QWidget* parent) override;
};

}  // namespace nubo
