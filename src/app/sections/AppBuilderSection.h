#pragma once

#include "app/sections/Section.h"
#include "builder/editor/BuilderEditorHost.h"

namespace nubo {

// "AppBuilder": the builder home, whose stored selection decides the page
// (the landing, the collection builder or one app's page).
class AppBuilderSection final : public Section {
public:
    SectionInfo info() const override;
    QWidget* createPage(AppContext& app, QWidget* parent) override;

    // What one app's editor reaches of the home's registry and the window.
    static BuilderEditorHost editorHost(AppContext& app, const QString& appName);
};

}  // namespace nubo
