/*
 * Collects the symbol names that the product's tables hand out for collections, sidebar sections,
 * providers and row actions, and checks that each can be drawn. A name passes in two steps: it
 * must map to one character, and the bundled font must contain that character.
 */
#include "ai/APIConfigurationModel.h"
#include "ai/AddModelSheetModel.h"
#include "ai/CollectionAIModelProfile.h"
#include "app/SidebarModel.h"
#include "core/BuiltInCollections.h"
#include "shortcuts/list/ShortcutRow.h"
#include "ui/SymbolIcons.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

using namespace nubo;

namespace {

// A name draws when the table maps it and the bundled font has that glyph.
void expectEveryNameDraws(const QStringList& names, const char* table) {
    const QFontMetrics metrics(symbolFont(18));
    for (const QString& name : names) {
        const QString glyph = symbolGlyph(name);
        EXPECT_EQ(glyph.size(), 1) << table << ": " << name.toStdString() << " has no glyph";
        // The guard keeps at(0) off an empty string; an unmapped name has already been reported by
        // the line above.
        if (glyph.size() == 1) EXPECT_TRUE(metrics.inFont(glyph.at(0))) << table << ": " << name.toStdString();
    }
}

}  // namespace

TEST(SymbolNames, EveryNameInTheProductsTablesDrawsAGlyph) {
    // Without the font the later checks would say nothing about the names, so the test stops here.
    ASSERT_TRUE(symbolFontAvailable());

    QStringList collections;
    for (const QString& name : builtInCollections()) collections << collectionSymbol(name);
    // A name outside the built-in list must still get a symbol that draws.
    collections << collectionSymbol(QStringLiteral("A collection of my own"));
    // Notices a list that came back empty or short, which the loop would pass without complaint.
    EXPECT_EQ(builtInCollections().size(), 16);
    expectEveryNameDraws(collections, "collections");

    QStringList sections;
    for (const QString& name : SidebarModel::sections()) sections << SidebarModel::icon(name);
    sections << SidebarModel::icon(QStringLiteral("No such section"));
    expectEveryNameDraws(sections, "sections");

    QStringList providers{QStringLiteral("key.horizontal.fill")};   // the page's header tile
    for (const auto& choice : AddModelSheetModel::providerChoices())
        providers << APIConfigurationModel::tileSymbol(choice.value);
    for (const CollectionAIModelProfile& profile : CollectionAIModelProfile::curated())
        providers << APIConfigurationModel::tileSymbol(profile.provider);
    expectEveryNameDraws(providers, "providers");

    QStringList actions;
    for (const ShortcutRow::Action& action : ShortcutRow::actions()) actions << action.symbol;
    expectEveryNameDraws(actions, "row actions");
}
