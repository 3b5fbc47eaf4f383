#include "builder/editor/FormulaOrderModel.h"

#include "builder/commands/BuilderStoreKeys.h"
#include "builder/editor/BuilderAppStore.h"
#include "core/Defaults.h"

#include <algorithm>

namespace nubo {

QStringList variableList(const BuilderEditorValues& v) { return builderAppStore::splitNameList(v.variableNames); }

QStringList formulaTokens(const BuilderEditorValues& v) {
    QStringList blocks{formulaBlocks::action +
                       (v.shortcutPrefix.isEmpty() ? QStringLiteral("your-action") : v.shortcutPrefix)};
    QStringList collections(v.selectedCollections.begin(), v.selectedCollections.end());
    std::sort(collections.begin(), collections.end());   // plain code order: upper case first
    for (const auto& name : collections) blocks << formulaBlocks::collection + name;
    for (const auto& name : variableList(v)) blocks << formulaBlocks::variable + name;
    return blocks;
}

QStringList effectiveFormulaOrder(const BuilderEditorValues& v) {
    return v.formulaInitialized ? v.formulaOrder : formulaTokens(v);
}

namespace formulaOrder {

namespace {

QStringList inLine(const QStringList& order, const QStringList& tokens) {
    QStringList result;
    for (const auto& block : order)
        if (tokens.contains(block)) result << block;
    for (const auto& block : tokens)
        if (!result.contains(block)) result << block;
    return result;
}

}  // namespace

void persist(BuilderEditorValues& v, const QString& app, Defaults& d) {
    v.formulaInitialized = true;
    d.setStringList(builderStore::perApp(builderStore::formulaOrder, app), v.formulaOrder);
}

void load(BuilderEditorValues& v, const QString& app, Defaults& d) {
    const auto tokens = formulaTokens(v);
    const auto stored = d.stringList(builderStore::perApp(builderStore::formulaOrder, app));
    v.formulaOrder = inLine(stored.value_or(tokens), tokens);
    persist(v, app, d);
}

void bringInLine(BuilderEditorValues& v, const QString& app, Defaults& d) {
    v.formulaOrder = inLine(v.formulaOrder, formulaTokens(v));
    persist(v, app, d);
}

bool move(BuilderEditorValues& v, const QString& app, Defaults& d, const QStringList& blocks, int index) {
    if (blocks.isEmpty()) return false;
    const auto source = v.formulaOrder.indexOf(blocks.first());
    if (source < 0 || index < 0 || index >= v.formulaOrder.size()) return false;
    v.formulaOrder.move(source, index);
    persist(v, app, d);
    return true;
}

}  // namespace formulaOrder
}  // namespace nubo
