#include "app/sections/CollectionsSection.h"

#include "app/AppActions.h"
#include "app/AppContext.h"
#include "collections/CollectionLibraryPage.h"
#include "collections/CollectionLibraryWorkspace.h"
#include "core/DB.h"
#include "marketplace/ShortcutSharing.h"
#include "shortcuts/editor/ShortcutEditorHost.h"
#include "shortcuts/list/ShortcutListModel.h"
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
    auto* page = new CollectionLibraryPage(app.db(), app.defaults(), callbacks(app), parent);
    // The window's collection filter is the collection chosen on this page,
    // both ways: a save that shows its collection opens the page on it, whether
    // the page is already built or is built by that showing, and a choice made
    // here is the one the next showing starts from.
    CollectionLibraryWorkspace& workspace = page->workspace();
    ShortcutListModel& list = app.shortcutList();
    DB& db = app.db();
    const auto follow = [&workspace, &db](const QString& filter) {
        if (workspace.selected().compare(filter, Qt::CaseInsensitive) == 0) return;
        for (const QString& name : db.collections()) {
            if (name.compare(filter, Qt::CaseInsensitive) != 0) continue;
            workspace.selectCollection(name);
            return;
        }
        if (filter == ShortcutListModel::allCollections) workspace.selectAllCollections();
    };
    follow(list.collectionFilter());
    QObject::connect(&list, &ShortcutListModel::collectionFilterChanged, page, follow);
    QObject::connect(&workspace, &CollectionLibraryWorkspace::changed, page, [&workspace, &list] {
        if (workspace.selected() != list.collectionFilter()) list.setCollectionFilter(workspace.selected());
    });
    return page;
}

}  // namespace nubo
