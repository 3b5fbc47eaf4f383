#include "app/sections/CollectionsSection.h"

#include "app/AppActions.h"
#include "app/AppContext.h"
#include "collections/CollectionLibraryPage.h"
#include "marketplace/ShortcutSharing.h"
#include "shortcuts/editor/ShortcutEditorHost.h"
#include "shortcuts/sheets/ShortcutSheetsHost.h"

namespace nubo {

SectionInfo CollectionsSection::info() const {
    return {QStringLiteral("Collections"), QStringLiteral("folder"), std::nullopt, false};
}

CollectionLibraryCallbacks CollectionsSection::callbacks(AppContext& app) {
    return {
        .manageLegacy = [&app] { app.sheets().openCollectionManager(); },
        .onShareCollection = [&app](const QString& name) { app.sharing().shareCollection(name); },
        .onShareShortcuts =
            [&app](const QList<Clip>& clips) { app.sharing().shareShortcuts(clips, ShortcutSharing::selectedTitle); },
        .onOpenCollectionBuilder = [&app] { app.actions().openCollectionBuilder(); },
        .onEditShortcut = [&app](const Clip& clip) { app.editor().editShortcutInGroup(clip); },
        .onNewShortcut = [&app](const QString& collection) { app.editor().newShortcut(collection); },
    };
}

QWidget* CollectionsSection::createPage(AppContext& app, QWidget* parent) {
    return new CollectionLibraryPage(app.db(), app.defaults(), callbacks(app), parent);
}

}  // namespace nubo
