#pragma once

#include "ui/SectionPage.h"

#include <QString>

#include <optional>

class QWidget;

namespace nubo {

class AppContext;

// What the sidebar and the workspace need to know of a section.
struct SectionInfo {
    QString name;     // the navigation key and the sidebar's label
    QString symbol;   // the sidebar's symbol name
    std::optional<SectionHero> hero;
    bool scrolls = true;   // false: the page fills the workspace without a scroll view
};

// One entry of the main window's sidebar: its name, symbol and header, and the
// page it shows. A subsystem reaches the window through one of these; the
// window never learns the page's type.
class Section {
public:
    virtual ~Section() = default;
    virtual SectionInfo info() const = 0;
    // The body under the hero; built anew on each visit.
    virtual QWidget* createPage(AppContext& app, QWidget* parent) = 0;
};

}  // namespace nubo
