#include "app/sections/AppBuilderSection.h"

#include "app/AppContext.h"
#include "app/pages/BuilderHomeCallbacks.h"
#include "builder/editor/BuilderEditorHost.h"
#include "builder/home/AIBuildersWorkspace.h"
#include "builder/home/BuilderAppRegistry.h"
#include "builder/output/panels/OutputReview.h"
#include "core/Defaults.h"
#include "core/DB.h"
#include "core/SayOnceWritten.h"
#include "marketplace/MarketplaceActions.h"
#include "trigger/TriggerContext.h"

#include <QDir>

namespace nubo {

BuilderEditorHost AppBuilderSection::editorHost(AppContext& app, const QString& appName) {
    DB* db = &app.db();
    TriggerContext* state = &app.state();
    Defaults* defaults = &app.defaults();
    BuilderEditorHost host;
    host.defaults = defaults;
    host.clips = [db] { return db->clips(); };
    host.attachmentDirectory = QDir(db->dir()).filePath(DB::attachmentsFolder);
    host.actions = [defaults] { return BuilderAppRegistry(*defaults).customApps(); };
    // Selecting rebuilds the home, which deletes this editor: on the next turn.
    const auto later = [state](std::function<void()> change) {
        QMetaObject::invokeMethod(state, std::move(change), Qt::QueuedConnection);
    };
    host.onSelectAction = [defaults, later](const QString& name) {
        later([defaults, name] { BuilderAppRegistry(*defaults).select(name); });
    };
    host.onCreateAction = [defaults, later, appName](const QString& name) {
        later([defaults, name, appName] { BuilderAppRegistry(*defaults).addUtilityApp(name, appName); });
    };
    host.onOpenCollectionBuilder = [defaults, later] {
        later([defaults] { BuilderAppRegistry(*defaults).select(BuilderAppRegistry::collectionBuilder); });
    };
    host.onEnsureCollections = [db](const QStringList& names) { ensureBuilderCollections(*db, names); };
    host.work = &app.work();
    // Stored as a generated shortcut of its collection (a taken code gets "-2",
    // "-3", ...) under the code it answers, none when the profile refused it.
    // Showing the collection deletes this editor: on the next turn.
    MarketplaceActions* actions = &app.marketplaceActions();
    host.onSave = [actions, later, db](const Clip& shortcut) -> SavedOutput {
        QList<Clip> stored{shortcut};
        const FileQueue::Mark before = db->writeMark();
        const QStringList codes = actions->storeGeneratedShortcuts(stored, shortcut.group);
        if (codes.isEmpty()) return {};
        const QString collection = stored.constFirst().group;
        const QString code = codes.constFirst();
        // The editor and its status line leave the screen with the switch,
        // so the window's notice line says under which code it was saved,
        // once it is on disk.
        later([actions, collection, code, before] {
            actions->showAddedShortcuts(1, collection, before, outputReview::savedStatus(code));
        });
        return {code, whenWrittenSince(*db, before)};
    };
    return host;
}

SectionInfo AppBuilderSection::info() const {
    // The builder fills the workspace itself, without a scroll view.
    return {QStringLiteral("AppBuilder"), QStringLiteral("sparkles.rectangle.stack.fill"), std::nullopt, false};
}

QWidget* AppBuilderSection::createPage(AppContext& app, QWidget* parent) {
    // The shortcuts are stored at once, so the builder can tell a refusal; showing
    // them switches the section, which deletes this page: that runs once they are
    // on disk, after the click that asked for it has finished.
    MarketplaceActions* actions = &app.marketplaceActions();
    DB* db = &app.db();
    TriggerContext* state = &app.state();
    const auto commit = [actions, db](QList<Clip> clips, const QString& title, const std::optional<QString>& publishTitle,
                                      double price, CollectionBuilderModel::Done done) {
        QString refusal;
        QStringList added;
        const FileQueue::Mark before = db->writeMark();
        if (actions->storeGeneratedShortcuts(clips, title, &refusal, &added).isEmpty()) return done(refusal);
        QMetaObject::invokeMethod(
            actions, [=] { actions->showStoredCollection(clips, title, publishTitle, price, before, done, added); },
            Qt::QueuedConnection);
    };
    return new AIBuildersWorkspace(
        app.defaults(), QDir(app.db().dir()).filePath(DB::attachmentsFolder),
        [commit](const QList<Clip>& clips, const QString& title, CollectionBuilderModel::Done done) {
            commit(clips, title, std::nullopt, 0, std::move(done));
        },
        [commit](const QList<Clip>& clips, const QString& title, const QString& publishTitle, double price,
                 CollectionBuilderModel::Done done) { commit(clips, title, publishTitle, price, std::move(done)); },
        [&app](const QString& appName, QWidget* page) {
            return createBuilderEditor(editorHost(app, appName), appName, page);
        },
        {[db](const QStringList& names) { ensureBuilderCollections(*db, names); },
         [db, state](const Clip& shortcut) {
             // "Saved" only once the shortcut is on disk.
             const FileQueue::Mark before = db->writeMark();
             const QString said = saveBuilderShortcut(*db, shortcut);
             sayOnceWritten(*db, before, state, said, [state](const QString& text) { state->setNotice(text); });
         }},
        parent);
}

}  // namespace nubo
