/*
 * Builds the marketplace page over a fresh model and turns its three callbacks into calls on the
 * shared MarketplaceActions. The section has no hero, so SectionRegistry shows the page as it is.
 */
#include "app/sections/MarketplaceSection.h"

#include "app/AppContext.h"
#include "marketplace/MarketplaceActions.h"
#include "marketplace/MarketplaceModel.h"
#include "marketplace/MarketplacePage.h"

namespace nubo {

SectionInfo MarketplaceSection::info() const {
    // The page draws its own banner.
    return {QStringLiteral("Marketplace"), QStringLiteral("storefront"), std::nullopt};
}

QWidget* MarketplaceSection::createPage(AppContext& app, QWidget* parent) {
    MarketplaceActions* actions = &app.marketplaceActions();
    auto* model = new MarketplaceModel(app.db(), app.marketplace());
    auto* page = new MarketplacePage(
        *model,
        MarketplacePage::Callbacks{
            [actions](const QString& pack) { actions->installMarketplacePack(pack); },
            [actions](const QString& collection, const QString& title, double price) {
                actions->publishMarketplaceCollection(collection, title, price);
            },
            [actions](const MarketplaceListing& listing) { actions->shareMarketplaceListing(listing); }},
        parent);
    // The model has no owner until this line. As a child it is deleted by the page's base
    // destructor, after the page's own destructor body has run.
    model->setParent(page);   // the page's state starts afresh on each visit
    return page;
}

}  // namespace nubo
