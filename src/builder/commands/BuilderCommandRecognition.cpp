/*
 * Turns typed text into a filled-in command by matching it against the builder apps stored in the
 * defaults. customBuilderCommand() goes through the apps in stored order, and the first whose
 * prefix and slots accept the whole text wins. The app's formula order gives the slots,
 * SlotMatcher spreads the typed values over them with the help of a BuilderCandidateIndex, and the
 * other settings are then read from the defaults. The index should cover the apps' source
 * collections, because a collection it lacks can only take a single value. Recognition may also
 * write to the defaults, through the migration of bill apps.
 */
#include "builder/commands/BuilderCommandRecognition.h"

#include "builder/commands/BuilderCommandSyntax.h"
#include "builder/commands/BuilderStoreKeys.h"
#include "core/Defaults.h"
#include "core/TriggerGrammar.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

namespace nubo {
namespace {

namespace keys = builderStore;

const QString collectionKind = QStringLiteral("collection");
const QString variableKind = QStringLiteral("variable");
const QString collectionBlock = QStringLiteral("Collection: ");
const QString variableBlock = QStringLiteral("Variable: ");

// The list is all or nothing: malformed JSON, a value that is not an array or a single entry that
// is not a string gives no apps, and then no command is recognised.
QStringList storedApps(const Defaults& defaults) {
    const QString json = defaults.stringValue(QLatin1String(keys::appsJSON)).value_or(QStringLiteral("[]"));
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    if (!document.isArray()) return {};
    QStringList apps;
    for (const QJsonValue& entry : document.array()) {
        if (!entry.isString()) return {};
        apps.append(entry.toString());
    }
    return apps;
}

QString appPrefix(const QString& app, const Defaults& defaults) {
    // A stored prefix is used as it is, even when empty, which keeps the app from matching. Only a
    // missing one is derived from the name: "Sales & Tax Reports" becomes "sales-tax-reports", cut
    // to the 12 characters "sales-tax-re".
    if (const auto stored = defaults.stringValue(keys::perApp(keys::prefix, app))) return *stored;
    static const QRegularExpression other(QStringLiteral("[^a-z0-9]+"), QRegularExpression::UseUnicodePropertiesOption);
    return app.toLower().replace(other, QStringLiteral("-")).left(12);
}

QString firstText(const Defaults& defaults, const QString& app, std::initializer_list<const char*> fields,
                  const QString& fallback) {
    for (const char* field : fields) {
        // The first field that is stored wins, even with an empty text; the fallback serves only
        // when none of them is.
        if (const auto value = defaults.stringValue(keys::perApp(field, app))) return *value;
    }
    return fallback;
}

bool styleFlag(const Defaults& defaults, const QString& app, const char* defaultField, const char* field) {
    // A stored default decides even when it is false; the second field is read only when there is
    // no default.
    if (const auto value = defaults.boolValue(keys::perApp(defaultField, app))) return *value;
    return defaults.boolValue(keys::perApp(field, app)).value_or(false);
}

// Names of one kind of block ("Variable: ", "Collection: ") in the formula order, as spelt there.
QStringList blockNames(const QStringList& order, const QString& marker) {
    QStringList names;
    for (const QString& block : order) {
        if (block.startsWith(marker)) names.append(block.mid(marker.size()));
    }
    return names;
}

bool containsFolded(const QStringList& list, const QString& name) {
    return list.contains(name, Qt::CaseInsensitive);
}

// The names that take part in the command: the blocks that name a stored entry,
// or every stored entry when the order has no block of this kind.
QStringList takingPart(const QStringList& blocks, const QStringList& stored) {
    // Blocks keep their own order and spelling. When there are blocks but none names a stored
    // entry, the result is empty rather than every stored entry.
    if (blocks.isEmpty()) return stored;
    QStringList names;
    for (const QString& block : blocks) {
        if (containsFolded(stored, block)) names.append(block);
    }
    return names;
}

struct Slot {
    QString kind;
    QString name;
};

// Fills the slots from the raw values in order. A collection slot first tries
// the longest runs of values that name one of its candidates; the first way
// that uses every value wins. Failed (slot, value) starts are remembered, so
// ambiguous values cost one pass per pair rather than a search per path.
class SlotMatcher {
public:
    // The table of failures has a cell for each slot and value position, both ends included: 2
    // slots and 3 values need 3 × 4 = 12. Slots, values and index are kept by reference and must
    // outlive the matcher.
    SlotMatcher(const QList<Slot>& slotList, const QStringList& raw, const BuilderCandidateIndex& index)
        : m_slots(slotList), m_raw(raw), m_index(index), m_values(slotList.size()),
          m_failed(qsizetype(slotList.size() + 1) * (raw.size() + 1), false) {}

    // Tells whether the slots from s on can use up the values from v on; on success m_values holds
    // the way found. With no slot left, it succeeds only if no value is left either.
    bool consume(qsizetype s, qsizetype v) {
        if (s == m_slots.size()) return v == m_raw.size();
        if (v == m_raw.size()) {
            // The command stopped early: later slotList are empty, whatever a
            // failed path wrote there.
            for (qsizetype rest = s; rest < m_slots.size(); ++rest) m_values[rest].clear();
            return true;
        }
        // Each slot's row is raw.size() + 1 wide: with 3 values, slot 1 at value 2 is cell 1 × 4 +
        // 2 = 6. The reference stays valid through the recursion because the table is never
        // resized.
        bool& failed = m_failed[s * (m_raw.size() + 1) + v];
        if (failed) return false;
        const bool success = attempt(s, v);
        failed = !success;
        return success;
    }

    const QStringList& values() const { return m_values; }

private:
    bool attempt(qsizetype s, qsizetype v) {
        const Slot& slot = m_slots.at(s);
        if (slot.kind == collectionKind) {
            if (const auto* candidates = m_index.candidates(slot.name)) {
                // The counts run from largest to smallest. Take the values a, b, c, d, a first
                // slot with candidates a and a-b, and a second with b-c-d. The first slot tries
                // a-b, the second can then take only c, and d is left over, so that way fails. The
                // first slot falls back to a, and b-c-d fits the second.
                for (const int n : candidates->pieceCounts) {
                    if (v + n > m_raw.size()) continue;
                    const QString joined = m_raw.mid(v, n).join(u'-');
                    if (!candidates->folded.count(joined.toCaseFolded())) continue;
                    m_values[s] = joined;
                    if (consume(s + 1, v + n)) return true;
                }
            }
        }
        // A variable always takes one value. So does a collection slot when no candidate led to a
        // match, which means a value that names no stored record is still accepted.
        m_values[s] = m_raw.at(v);
        return consume(s + 1, v + 1);
    }

    const QList<Slot>& m_slots;
    const QStringList& m_raw;
    const BuilderCandidateIndex& m_index;
    QStringList m_values;
    QList<bool> m_failed;
};

}  // namespace

BuilderCandidateIndex::BuilderCandidateIndex(const QList<Clip>& clips, const QList<CollectionRecord>& records,
                                             const std::optional<QSet<QString>>& onlyCollections) {
    // Collection names repeat across the library: each spelling is folded and
    // judged once. A null name stands for a collection that is left out.
    std::unordered_map<QString, QString, StringHash> foldedSpelling;
    auto foldedFor = [&](const QString& collection) {
        const auto known = foldedSpelling.find(collection);
        if (known != foldedSpelling.end()) return known->second;
        QString folded = collection.toCaseFolded();
        // The test uses the folded spelling, so onlyCollections must hold case-folded names, as
        // builderSourceCollections() returns them.
        if (onlyCollections && !onlyCollections->contains(folded)) folded = QString();
        foldedSpelling.emplace(collection, folded);
        return folded;
    };
    auto add = [this](const QString& collection, const QString& code) {
        Candidates& entry = m_byCollection[collection];
        entry.folded.insert(code.toCaseFolded());
        // The number of typed values the code spans when it is joined with dashes: acme-north-2
        // has two dashes and so three pieces.
        const int pieces = int(code.count(u'-')) + 1;
        if (!entry.pieceCounts.contains(pieces)) {
            // Keeps the counts distinct and in descending order, which SlotMatcher relies on to
            // try the longest run first: adding 2 to 3, 1 gives 3, 2, 1.
            entry.pieceCounts.insert(std::upper_bound(entry.pieceCounts.begin(), entry.pieceCounts.end(), pieces,
                                                      std::greater<int>()),
                                     pieces);
        }
    };
    for (const Clip& clip : clips) {
        // The clip's collections as allGroups() names them, without building that list.
        const QString primary = foldedFor(clip.group);
        if (!primary.isNull()) add(primary, withoutTriggerCharacters(clip.key));
        if (!clip.groups) continue;
        for (const QString& group : *clip.groups) {
            const QString folded = foldedFor(group);
            if (!folded.isNull() && folded != primary) add(folded, withoutTriggerCharacters(clip.key));
        }
    }
    for (const CollectionRecord& record : records) {
        const QString folded = foldedFor(record.collection);
        if (!folded.isNull()) add(folded, record.alias);
    }
}

// The pointer leads into the index's own map, so it must not be used after the index is gone. Null
// means the collection has no candidates or was left out.
const BuilderCandidateIndex::Candidates* BuilderCandidateIndex::candidates(const QString& collection) const {
    const auto found = m_byCollection.find(collection.toCaseFolded());
    return found == m_byCollection.end() ? nullptr : &found->second;
}

// Moves a bill app from customer and product variables to its two source collections, leaving
// Amount as the only variable. Once rewritten, the variables no longer match the lists tested
// below, so calling this on every recognition changes nothing further.
void migrateLegacyBillBuilderSchema(const QString& app, Defaults& defaults) {
    // Only a stored prefix counts here, not one that appPrefix() would derive from the app's name.
    const QString prefix = defaults.stringValue(keys::perApp(keys::prefix, app)).value_or(QString());
    if (prefix.compare(u"bill", Qt::CaseInsensitive) != 0) return;
    auto lowered = [&](const char* field) {
        QStringList names = builderNameList(defaults.stringValue(keys::perApp(field, app)).value_or(QString()));
        for (QString& name : names) name = name.toLower();
        return names;
    };
    const QStringList variables = lowered(keys::variables);
    const QStringList collections = lowered(keys::collections);
    const bool oldVariables = variables == QStringList{"customer", "product", "amount", "tax"}
                              || variables == QStringList{"customer", "product", "amount"};
    // Names, number and order must all agree, case aside; an app whose lists differ in any of
    // these is left as it is.
    if (!oldVariables || collections != QStringList{"customers", "products"}) return;

    defaults.setString(keys::perApp(keys::variables, app), QStringLiteral("Amount"));
    // The order may still name the replaced variables. Without it every stored entry takes part,
    // collections first, so the slots become customers, products and Amount.
    defaults.remove(keys::perApp(keys::formulaOrder, app));
    const QString promptKey = keys::perApp(keys::prompt, app);
    // Only a prompt equal to this text to the letter is replaced, so one the user has edited
    // survives.
    if (defaults.stringValue(promptKey)
        == QStringLiteral("TAX INVOICE\nBill To: {{customer}}\nProduct or service: {{product}}\n"
                          "Amount: ₹{{amount}}\nTax: {{tax}}\n\n{{details}}")) {
        defaults.setString(promptKey, QStringLiteral("TAX INVOICE\nBill To: {{collection1}}\nProduct or service: "
                                                     "{{collection2}}\nAmount: ₹{{amount}}\n\n{{details}}"));
    }
}

namespace {

QString commandBody(const QString& text) {
    QString body = text.trimmed();
    // One leading mark at most is removed: " /pay-acme " gives pay-acme, while a second slash
    // would stay and spoil the prefix match.
    if (body.startsWith(u'\\') || body.startsWith(u'/')) body.remove(0, 1);
    return body;
}

}  // namespace

// Gathers the collections of all apps, so that one index serves whichever app the text turns out
// to match.
QSet<QString> builderSourceCollections(const Defaults& defaults) {
    QSet<QString> collections;
    for (const QString& app : storedApps(defaults)) {
        for (const QString& name :
             builderNameList(defaults.stringValue(keys::perApp(keys::collections, app)).value_or(QString())))
            collections.insert(name.toCaseFolded());
    }
    return collections;
}

// A quick test that needs no index. It may accept text that customBuilderCommand() then refuses,
// such as payroll for the prefix pay, but it must not reject text which that function would
// accept, because callers stop on false.
bool startsWithBuilderPrefix(const QString& text, const Defaults& defaults) {
    const QString body = commandBody(text);
    for (const QString& app : storedApps(defaults)) {
        const QString prefix = appPrefix(app, defaults);
        // An older bill app's prefix may still change on migration: that one always counts.
        if (prefix.compare(u"bill", Qt::CaseInsensitive) == 0) return true;
        // Every text starts with an empty string, so an empty prefix has to be ruled out first.
        if (!prefix.isEmpty() && body.startsWith(prefix, Qt::CaseInsensitive)) return true;
    }
    return false;
}

std::optional<CustomBuilderCommand> customBuilderCommand(const QString& text, const BuilderCandidateIndex& index,
                                                         Defaults& defaults) {
    const QString body = commandBody(text);

    for (const QString& app : storedApps(defaults)) {
        // Must run before the reads below, which take the variables, order and prompt it may
        // rewrite.
        migrateLegacyBillBuilderSchema(app, defaults);
        const QString prefix = appPrefix(app, defaults);
        if (prefix.isEmpty()) continue;
        const bool bare = body.compare(prefix, Qt::CaseInsensitive) == 0;
        // The dash is required, or payroll would pass as the prefix pay. For pay-acme-500 the rest
        // is acme-500.
        if (!bare && !body.startsWith(prefix + u'-', Qt::CaseInsensitive)) continue;
        const QString rest = bare ? QString() : body.mid(prefix.size() + 1);

        const QStringList storedVariables =
            builderNameList(defaults.stringValue(keys::perApp(keys::variables, app)).value_or(QString()));
        const QStringList storedCollections =
            builderNameList(defaults.stringValue(keys::perApp(keys::collections, app)).value_or(QString()));
        const QStringList order = defaults.stringList(keys::perApp(keys::formulaOrder, app)).value_or(QStringList());
        const QStringList fields = takingPart(blockNames(order, variableBlock), storedVariables);
        const QStringList collections = takingPart(blockNames(order, collectionBlock), storedCollections);

        QList<Slot> slotList;
        if (order.isEmpty()) {
            for (const QString& name : collections) slotList.append({collectionKind, name});
            for (const QString& name : fields) slotList.append({variableKind, name});
        } else {
            // Blocks of both kinds may alternate, and the slots follow them as written. A block
            // with neither marker, or one whose name does not take part, makes no slot.
            for (const QString& block : order) {
                if (block.startsWith(collectionBlock)) {
                    const QString name = block.mid(collectionBlock.size());
                    if (containsFolded(collections, name)) slotList.append({collectionKind, name});
                } else if (block.startsWith(variableBlock)) {
                    const QString name = block.mid(variableBlock.size());
                    if (containsFolded(fields, name)) slotList.append({variableKind, name});
                }
            }
        }

        QStringList raw = rest.isEmpty() ? QStringList() : splitBuilderCommand(rest);
        QString format = defaults.stringValue(keys::perApp(keys::format, app)).value_or(QStringLiteral("PDF"));
        // A format code is looked for only when there are more values than slots. With two slots,
        // the last of three values is tried as a code, but the second of two is always a value,
        // even if it spells one. A last piece that is no code stays, since a candidate such as
        // acme-north can use up the surplus.
        if (raw.size() > slotList.size()) {
            if (const auto typed = builderFormatForCode(raw.last())) {
                format = *typed;
                raw.removeLast();
            }
        }

        SlotMatcher matcher(slotList, raw, index);
        // A failed match moves on to the next app, because prefixes can overlap: tax-note-5 also
        // begins with the prefix tax, and if that app has a single variable slot, the values note
        // and 5 do not fit it.
        if (!matcher.consume(0, 0)) continue;

        CustomBuilderCommand command;
        command.app = app;
        command.prefix = prefix;
        command.fields = fields;
        command.collections = collections;
        command.slotValues = matcher.values();
        command.key = prefix;
        // The matcher sizes its values to the slots from the start, so there is one for each slot,
        // empty where the command stopped early.
        for (qsizetype s = 0; s < slotList.size(); ++s) {
            command.slotKinds.append(slotList.at(s).kind);
            command.slotNames.append(slotList.at(s).name);
            const QString& value = command.slotValues.at(s);
            (slotList.at(s).kind == collectionKind ? command.collectionValues : command.values).append(value);
            // Empty slots leave no trace in the key: the prefix pay with the values acme and
            // nothing gives pay-acme. The card model compares this key to decide whether the
            // user's edits still apply.
            if (!value.isEmpty()) command.key += u'-' + value;
        }
        command.format = format;
        command.prompt = firstText(defaults, app, {keys::defaultPrompt, keys::prompt}, {});
        command.details = firstText(defaults, app, {keys::defaultDetails, keys::details}, {});
        command.assetPath = firstText(defaults, app, {keys::defaultAsset, keys::asset}, {});
        command.templateStyle = firstText(defaults, app, {keys::finalTemplate, keys::templateStyle}, QStringLiteral("Modern"));
        const double size = defaults.doubleValue(keys::perApp(keys::defaultFontSize, app)).value_or(0);
        // A missing size and a stored 0 both give 11.
        command.fontSize = size == 0 ? 11.0 : size;
        command.bold = styleFlag(defaults, app, keys::defaultBold, keys::bold);
        command.italic = styleFlag(defaults, app, keys::defaultItalic, keys::italic);
        command.underline = styleFlag(defaults, app, keys::defaultUnderline, keys::underline);
        command.fontColor = firstText(defaults, app, {keys::defaultFontColor, keys::fontColor}, QStringLiteral("Ink"));
        // The default rich text comes first, and the template's own is read only when there is
        // none.
        for (const char* field : {keys::defaultRTF, keys::templateRTF}) {
            if (const auto data = defaults.bytesValue(keys::perApp(field, app))) {
                command.richTextData = *data;
                break;
            }
        }
        // Blank pieces are dropped: a nameless output collection would be created otherwise.
        command.outputCollections = builderNameList(
            defaults.stringValue(keys::perApp(keys::outputCollections, app)).value_or(app));
        return command;
    }
    return std::nullopt;
}

std::optional<CustomBuilderCommand> customBuilderCommand(const QString& text, const QList<Clip>& clips,
                                                         const QList<CollectionRecord>& records, Defaults& defaults) {
    // Only the apps' source collections can fill a slot: the rest of the library is not indexed.
    if (!startsWithBuilderPrefix(text, defaults)) return std::nullopt;
    // The temporary index lives until the call returns, which is as long as the matcher needs it.
    // Its collections are gathered before any migration runs, which does no harm because the
    // migration leaves the collections as they are.
    return customBuilderCommand(text, BuilderCandidateIndex(clips, records, builderSourceCollections(defaults)),
                                defaults);
}

}  // namespace nubo
