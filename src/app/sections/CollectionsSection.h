#pragma once

#include "app/sections/Section.h"
#include "collections/CollectionLibraryWorkspace.h"

namespace nubo {

// The collections library: collections and their records, bulk actions,
// rename and duplicate analysis. It fills the workspace without a scroll view.
class CollectionsSection final : public Section {
public:
    SectionInfo info() const override;
    QWidget* createPage(AppContext& app, QWidget* parent) override;

    // What the page calls back into the window with.
    static CollectionLibraryCallbacks callbacks(AppContext& app);
};

}  // namespace nubo
