#include "app/sections/AppBuilderSection.h"

#include "app/AppContext.h"
#include "app/SectionPlaceholder.h"
#include "collection_builder/AICollectionBuilderView.h"
#include "collection_builder/CollectionBuilderModel.h"
#include "core/BuilderSettings.h"
#include "core/DB.h"
#include "marketplace/MarketplaceActions.h"

#include <QDir>

namespace nubo {

SectionInfo AppBuilderSection::info() const {
    // The builder fills the workspace itself, without a scroll view.
    return {QStringLiteral("AppBuilder"), QStringLiteral("sparkles.rectangle.stack.fill"), std::nullopt, false};
}

QWidget* AppBuilderSection::createPage(AppContext& app, QWidget* parent) {
    const QString current = builderSettings::currentApp.read(app.defaults());
    if (current != QLatin1String("Collection Builder") && current != QLatin1String("Home"))
        return new SectionPlaceholder(info().name, parent);
    // Committing switches the section, which deletes this page: it runs on the
    // next turn, after the click that asked for it has finished.
    MarketplaceActions* actions = &app.marketplaceActions();
    auto* model = new CollectionBuilderModel(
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
        });
    return new AICollectionBuilderView(model, parent);
}

}  // namespace nubo
