#pragma once

#include "app/sections/Section.h"

namespace nubo {

// A section whose subsystem is still to come: its sidebar entry, its hero if
// it has one, and a page that says so.
class PlaceholderSection final : public Section {
public:
    explicit PlaceholderSection(SectionInfo info) : m_info(std::move(info)) {}
    SectionInfo info() const override { return m_info; }
    QWidget* createPage(AppContext& app, QWidget* parent) override;

private:
    SectionInfo m_info;
};

}  // namespace nubo
