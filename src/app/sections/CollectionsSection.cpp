#include "app/sections/CollectionsSection.h"

#include "app/AppActions.h"
#include "app/AppContext.h"
#include "collections/CollectionLibraryPage.h"
#include "shortcuts/editor/ShortcutEditorHost.h"
#include "shortcuts/sheets/ShortcutSheetsHost.h"

namespace nubo {

SectionInfo CollectionsSection::info() const {
    return {QStringLiteral("Collections"), QStringLiteral("folder"), std::nullopt, false};
}

CollectionLibraryCallbacks CollectionsSection::callbacks(AppContext& app) {
    // Sharing comes with the packages feature; until then it says so.
    const auto sharingNotYet = [&app] { app.setNotice(QStringLiteral("Sharing is not available yet.")); };
    return {
        .manageLegacy = [&app] { app.sheets().openCollectionManager(); },
        .onShareCollection = [sharingNotYet](const QString&) { sharingNotYet(); },
        .onShareShortcuts = [sharingNotYet](const QList<Clip>&) { sharingNotYet(); },
        .onOpenCollectionBuilder = [&app] { app.actions().openCollectionBuilder(); },
        .onEditShortcut = [&app](const Clip& clip) { app.editor().editShortcutInGroup(clip); },
        .onNewShortcut = [&app](const QString& collection) { app.editor().newShortcut(collection); },
    };
}

QWidget* CollectionsSection::createPage(AppContext& app, QWidget* parent) {
    return new CollectionLibraryPage(app.db(), app.defaults(), callbacks(app), parent);
}

}  // namespace nubo
