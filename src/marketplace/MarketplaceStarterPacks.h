#pragma once

#include <QList>
#include <QString>

namespace nubo {

// The two free starter packs, in display and install order.
namespace MarketplaceStarterPacks {

struct Row {
    QString shortcut;   // the code without trigger character or type suffix
    QString name;
    QString emoji;
};

const QList<Row>& emoticons();
const QList<Row>& gifs();

}  // namespace MarketplaceStarterPacks

}  // namespace nubo
