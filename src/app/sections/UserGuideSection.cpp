/*
 * Wraps the help view in a padded widget and wires its three callbacks to the guided tour, the
 * shortcut editor and the sidebar navigation.
 */
#include "app/sections/UserGuideSection.h"

#include "app/AppContext.h"
#include "app/RegularWorkspace.h"
#include "app/SidebarModel.h"
#include "marketplace/HelpGuideView.h"
#include "marketplace/TourSheetHost.h"
#include "shortcuts/editor/ShortcutEditorHost.h"

#include <QVBoxLayout>

namespace nubo {

SectionInfo UserGuideSection::info() const {
    // The page draws its own header and scrolls only its card list.
    return {QStringLiteral("User guide"), QStringLiteral("questionmark.circle"), std::nullopt, false};
}

QWidget* UserGuideSection::createPage(AppContext& app, QWidget* parent) {
    auto* padded = new QWidget(parent);
    auto* layout = new QVBoxLayout(padded);
    // The margin uses the workspace's own constant, so a change there carries over to this page.
    const int padding = RegularWorkspace::pagePadding;
    layout->setContentsMargins(padding, padding, padding, padding);
    // The section name in the last callback must match the one in ShortcutIdeasSection::info()
    // exactly, since it is the navigation key.
    layout->addWidget(new HelpGuideView(
        HelpGuideView::Callbacks{
            [&app] { app.tour().setShowTour(true); },
            [&app] { app.editor().newShortcut(QString()); },
            [&app] { app.navigation().setSection(QStringLiteral("Shortcut ideas")); },
        },
        padded));
    return padded;
}

}  // namespace nubo
