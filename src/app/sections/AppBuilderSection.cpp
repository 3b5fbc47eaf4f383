#include "app/sections/AppBuilderSection.h"

#include "app/AppContext.h"
#include "app/pages/BuilderHomeCallbacks.h"
#include "builder/home/AIBuildersWorkspace.h"
#include "core/DB.h"
#include "marketplace/MarketplaceActions.h"
#include "trigger/TriggerContext.h"

#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

namespace nubo {

namespace {

// Stands in for an app's editor until the editor is part of the build.
QWidget* interimAppPage(const QString& appName, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    auto* name = new QLabel(appName, page);
    name->setObjectName(QStringLiteral("builderAppName"));
    name->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    layout->addWidget(name, 0, Qt::AlignHCenter | Qt::AlignBottom);
    layout->addWidget(new QLabel(QStringLiteral("This app's editor is not available yet."), page), 0,
                      Qt::AlignHCenter | Qt::AlignTop);
    return page;
}

}  // namespace

SectionInfo AppBuilderSection::info() const {
    // The builder fills the workspace itself, without a scroll view.
    return {QStringLiteral("AppBuilder"), QStringLiteral("sparkles.rectangle.stack.fill"), std::nullopt, false};
}

QWidget* AppBuilderSection::createPage(AppContext& app, QWidget* parent) {
    // Committing switches the section, which deletes this page: it runs on the
    // next turn, after the click that asked for it has finished.
    MarketplaceActions* actions = &app.marketplaceActions();
    DB* db = &app.db();
    TriggerContext* state = &app.state();
    return new AIBuildersWorkspace(
        app.defaults(), QDir(app.db().dir()).filePath(DB::attachmentsFolder),
        [actions](const QList<Clip>& clips, const QString& title) {
            QMetaObject::invokeMethod(
                actions, [=] { actions->commitGeneratedCollection(clips, title, std::nullopt, 0); },
                Qt::QueuedConnection);
        },
        [actions](const QList<Clip>& clips, const QString& title, const QString& publishTitle, double price) {
            QMetaObject::invokeMethod(
                actions, [=] { actions->commitGeneratedCollection(clips, title, publishTitle, price); },
                Qt::QueuedConnection);
        },
        interimAppPage,
        {[db](const QStringList& names) { ensureBuilderCollections(*db, names); },
         [db, state](const Clip& shortcut) { state->setNotice(saveBuilderShortcut(*db, shortcut)); }},
        parent);
}

}  // namespace nubo
