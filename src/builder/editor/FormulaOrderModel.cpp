/*
 * Keeps the order of an app's command blocks in step with its settings and turns that order into
 * display text. A block is a plain string, a kind prefix plus a name, so comparing text decides
 * whether it is still current. formulaTokens derives the current blocks, load and bringInLine fit
 * an order to them, and the edits change that order and save it through persist. The edits work on
 * formulaOrder as it stands, so load or reset comes first. The titles and previews only read the
 * values.
 */
#include "builder/editor/FormulaOrderModel.h"

#include "builder/commands/BuilderStoreKeys.h"
#include "builder/editor/BuilderAppStore.h"
#include "builder/commands/BuilderCommandSyntax.h"
#include "core/Defaults.h"
#include "ui/IsolatedText.h"

#include <QRegularExpression>

#include <algorithm>

namespace nubo {

QStringList variableList(const BuilderEditorValues& v) { return builderAppStore::splitNameList(v.variableNames); }

// The action block is present even without a prefix, under a placeholder name. Variables keep the
// order they were typed in.
QStringList formulaTokens(const BuilderEditorValues& v) {
    QStringList blocks{formulaBlocks::action +
                       (v.shortcutPrefix.isEmpty() ? QStringLiteral("your-action") : v.shortcutPrefix)};
    QStringList collections(v.selectedCollections.begin(), v.selectedCollections.end());
    // The set has no order of its own to rely on; sorting gives the same default list on each
    // call.
    std::sort(collections.begin(), collections.end());   // plain code order: upper case first
    for (const auto& name : collections) blocks << formulaBlocks::collection + name;
    for (const auto& name : variableList(v)) blocks << formulaBlocks::variable + name;
    return blocks;
}

// The flag decides, not an empty list: an order whose blocks were all removed stays empty instead
// of falling back to the defaults.
QStringList effectiveFormulaOrder(const BuilderEditorValues& v) {
    return v.formulaInitialized ? v.formulaOrder : formulaTokens(v);
}

namespace formulaOrder {

namespace {

// Order [Variable: Qty, Action: inv, Variable: Old] with tokens [Action: inv, Collection: A,
// Variable: Qty] gives [Variable: Qty, Action: inv, Collection: A]: survivors keep their places,
// newcomers go to the end.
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
    // With nothing stored, the defaults pass through unchanged. The result is saved at once, so
    // the stored list matches the current blocks too.
    v.formulaOrder = inLine(stored.value_or(tokens), tokens);
    persist(v, app, d);
}

void bringInLine(BuilderEditorValues& v, const QString& app, Defaults& d) {
    // A new prefix changes the action block's text, so the old block is dropped and the new one
    // joins at the end.
    v.formulaOrder = inLine(v.formulaOrder, formulaTokens(v));
    persist(v, app, d);
}

bool move(BuilderEditorValues& v, const QString& app, Defaults& d, const QStringList& blocks, int index) {
    if (blocks.isEmpty()) return false;
    const auto source = v.formulaOrder.indexOf(blocks.first());
    if (source < 0 || index < 0 || index >= v.formulaOrder.size()) return false;
    // The index is the final position: moving A to 2 in [A, B, C] gives [B, C, A]. The block is
    // found by its text, so the caller needs no source row.
    v.formulaOrder.move(source, index);
    persist(v, app, d);
    return true;
}

void replaceCollection(BuilderEditorValues& v, const QString& app, Defaults& d, int index, const QString& collection) {
    if (index < 0 || index >= v.formulaOrder.size() || !v.formulaOrder.at(index).startsWith(formulaBlocks::collection))
        return;
    // The old name is read from the row before the row is overwritten. The set must change with
    // it, or the next bringInLine would drop the new block as no longer current.
    v.selectedCollections.remove(v.formulaOrder.at(index).mid(formulaBlocks::collection.size()));
    v.selectedCollections.insert(collection);
    v.formulaOrder[index] = formulaBlocks::collection + collection;
    QStringList names(v.selectedCollections.begin(), v.selectedCollections.end());
    std::sort(names.begin(), names.end());
    v.collectionsText = names.join(QStringLiteral(", "));
    persist(v, app, d);
}

void remove(BuilderEditorValues& v, const QString& app, Defaults& d, int index) {
    if (index < 0 || index >= v.formulaOrder.size()) return;
    // Only the order loses the block. The settings still hold its name, so appendDropped can take
    // it back.
    v.formulaOrder.removeAt(index);
    persist(v, app, d);
}

bool appendDropped(BuilderEditorValues& v, const QString& app, Defaults& d, const QStringList& blocks) {
    const auto tokens = formulaTokens(v);
    bool taken = false;
    for (const auto& block : blocks) {
        // Checking against the growing order also stops a block that occurs twice in one drop.
        if (tokens.contains(block) && !v.formulaOrder.contains(block)) {
            v.formulaOrder << block;
            taken = true;
        }
    }
    if (taken) persist(v, app, d);
    return taken;
}

void reset(BuilderEditorValues& v, const QString& app, Defaults& d) {
    v.formulaOrder = formulaTokens(v);
    persist(v, app, d);
}

}  // namespace formulaOrder

QString formulaBlockTitle(const BuilderEditorValues& v, const QString& block) {
    if (block.startsWith(formulaBlocks::action))
        return QStringLiteral("Action · ") + isolatedText(QString(block).remove(formulaBlocks::action));
    if (block.startsWith(formulaBlocks::collection)) {
        const auto name = QString(block).remove(formulaBlocks::collection);
        QStringList names(v.selectedCollections.begin(), v.selectedCollections.end());
        std::sort(names.begin(), names.end());
        // The number is the name's place among the sorted chosen names, counted from 1; a name
        // that is not chosen gets 1 as well.
        return QStringLiteral("Collection %1 · ").arg(std::max<qsizetype>(names.indexOf(name), 0) + 1) + isolatedText(name);
    }
    return QStringLiteral("Variable · ") + isolatedText(QString(block).remove(formulaBlocks::variable));
}

QList<FormulaPreviewPiece> formulaCommandPreview(const BuilderEditorValues& v) {
    using Kind = FormulaPreviewPiece::Kind;
    static const QRegularExpression outside(QStringLiteral("[^a-z0-9]+"));
    QList<FormulaPreviewPiece> pieces{
        {Kind::Label, QStringLiteral("Command: ")},
        {Kind::Action, u'\\' + (v.shortcutPrefix.isEmpty() ? QStringLiteral("action") : v.shortcutPrefix)}};
    const auto order = effectiveFormulaOrder(v);
    for (const auto& block : order) {
        // The action already stands at the front, so its place in the order does not show here.
        if (block.startsWith(formulaBlocks::action)) continue;
        pieces << FormulaPreviewPiece{Kind::Separator, QStringLiteral("-")};
        if (block.startsWith(formulaBlocks::collection)) {
            const auto first = order.indexOf(block);
            int number = 0;
            // Counts the collection blocks up to this one, so the numbers follow the order: the
            // first collection is 1 whatever its name.
            for (int i = 0; i <= first; ++i)
                if (order.at(i).startsWith(formulaBlocks::collection)) ++number;
            pieces << FormulaPreviewPiece{Kind::Collection, QStringLiteral("<collection%1>").arg(number)};
        } else {
            // Lower case comes first because the pattern keeps only a-z and 0-9: "Unit Price"
            // becomes "unitprice".
            const auto slug = QString(block).remove(formulaBlocks::variable).toLower().remove(outside);
            pieces << FormulaPreviewPiece{Kind::Variable, u'<' + slug + u'>'};
        }
    }
    pieces << FormulaPreviewPiece{Kind::Separator, QStringLiteral("-")}
           << FormulaPreviewPiece{Kind::Output, builderFormatCode(v.outputFormat)};
    return pieces;
}

QString formulaLinesPreview(const BuilderEditorValues& v) {
    if (v.formulaRules.trimmed().isEmpty()) return {};
    // The replacement works in place, hence the copy of the text.
    return QStringLiteral("Formula · ") + QString(v.formulaRules).replace(u'\n', QStringLiteral("  |  "));
}

}  // namespace nubo
