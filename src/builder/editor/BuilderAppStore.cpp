/*
 * Carries one app's settings between the per-app keys of the user defaults and a
 * BuilderEditorValues. loadConfiguration() fills the values field by field, with a fallback for a
 * key that is absent; persistConfiguration() writes the working draft; setAsDefault() writes a
 * second set of keys, some of which the load falls back on. The name helpers make command prefixes
 * and split comma lists, and the load uses them as well. Adding a setting therefore means keeping
 * its key the same in the reader and in the writers.
 */
#include "builder/editor/BuilderAppStore.h"

#include "ai/AIModelProfileStore.h"
#include "builder/commands/BuilderStoreKeys.h"
#include "builder/editor/BuilderOutputMembers.h"
#include "core/BuiltInCollections.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "ui/IsolatedText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace nubo::builderAppStore {

namespace keys = builderStore;
using keys::perApp;

namespace {

// A whole run of other characters becomes one hyphen: "Bill & Co." gives "bill-co-". Lowering
// comes first because the pattern counts upper-case letters as outside, and accented letters are
// replaced too.
QString loweredWithHyphens(const QString& name) {
    static const QRegularExpression outside(QStringLiteral("[^a-z0-9]+"));
    return name.toLower().replace(outside, QStringLiteral("-"));
}

// Inner hyphens stay; a text of hyphens alone ends up empty, which also ends both loops.
QString trimmedHyphens(QString text) {
    while (text.startsWith(u'-')) text.remove(0, 1);
    while (text.endsWith(u'-')) text.chop(1);
    return text;
}

// Duplicate names collapse and the typed order is lost, so the text remains the source wherever
// order matters.
QSet<QString> nameSet(const QString& text) {
    const auto names = splitNameList(text);
    return {names.begin(), names.end()};
}

}  // namespace

QStringList splitNameList(const QString& text) {
    QStringList names;
    for (const auto& piece : text.split(u',')) {
        const auto name = piece.trimmed();
        if (!name.isEmpty()) names << name;
    }
    return names;
}

// "Bill Builder" has exactly 12 characters and fits whole, while "Contract Builder" is cut to
// "contract-bui".
QString derivedPrefix(const QString& name) { return loweredWithHyphens(name).left(12); }

// Trimmed twice: before the cut, so that leading hyphens do not use up the 14 characters, and
// after it, because the cut can fall right behind a hyphen. "Monthly Sales Report" is cut to
// "monthly-sales-" and ends as "monthly-sales". A name without a single a-z letter or digit gives
// an empty prefix.
QString createdPrefix(const QString& name) {
    return trimmedHyphens(trimmedHyphens(loweredWithHyphens(name.trimmed())).left(14));
}

// An absent key reads as an empty array, and text that does not parse gives a document that is no
// array, so both list no apps.
QStringList listedApps(const Defaults& defaults) {
    const auto text = defaults.stringValue(QLatin1String(keys::appsJSON)).value_or(QStringLiteral("[]"));
    const auto document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isArray()) return {};
    QStringList apps;
    for (const auto& entry : document.array()) {
        // All or nothing: one entry that is not a text drops the names already gathered.
        if (!entry.isString()) return {};
        apps << entry.toString();
    }
    return apps;
}

// The order of steps matters: the profiles come first, then the selected ID, then the working
// profile, which supplies the key account, the model and the provider used further down. `v` is
// not reset beforehand: the two selection sets and the formula order can keep what the caller
// passed in.
void loadConfiguration(BuilderEditorValues& v, const QString& app, Defaults& d) {
    // `text` and `list` hand back an optional, so each field below picks its own fallback; `flag`
    // settles on false by itself.
    const auto text = [&](const char* field) { return d.stringValue(perApp(field, app)); };
    const auto list = [&](const char* field) { return d.stringList(perApp(field, app)); };
    const auto flag = [&](const char* field) { return d.boolValue(perApp(field, app)).value_or(false); };

    v.modelProfiles = AIModelProfileStore::load(d);
    const auto& starter = CollectionAIModelProfile::starter();
    // The current key wins, then the legacy one, then the starter profile's ID.
    v.selectedModelProfileID = d.stringValue(QLatin1String(keys::selectedAIModelProfile))
                                   .value_or(d.stringValue(QLatin1String(keys::legacySelectedProfile))
                                                 .value_or(starter.id));
    // The stored ID may match none of the loaded profiles. Then the first profile takes over, or
    // the starter when the list is empty, so the ID always belongs to a profile that can be used.
    if (v.modelProfiles.isEmpty()) {
        v.selectedModelProfileID = starter.id;
    } else if (std::none_of(v.modelProfiles.begin(), v.modelProfiles.end(),
                            [&](const auto& p) { return p.id == v.selectedModelProfileID; })) {
        v.selectedModelProfileID = v.modelProfiles.first().id;
    }
    // After the step above a match exists whenever there are profiles; the starter stays only for
    // an empty list.
    auto working = starter;
    for (const auto& p : v.modelProfiles)
        if (p.id == v.selectedModelProfileID) { working = p; break; }
    // The keyring may be locked: only a key it already gave is shown at once,
    // the editor reads the rest in the background.
    const auto known = KeyStore::cached(working.keyAccount);
    // Three outcomes: no answer cached yet leaves the key empty and marks it as loading; a cached
    // answer other than Ok leaves it empty without loading; Ok shows the value.
    v.apiKey = known && known->status == SecretStore::Status::Ok ? known->value : QString();
    v.apiKeyLoading = !known;
    v.model = working.model;

    v.referenceTemplatePaths = list(keys::referenceTemplates).value_or(QStringList());
    // The plain keys hold the latest draft; the frozen defaults only stand in
    // for them, so a draft written after "Set as Default" is not lost.
    v.prompt = text(keys::prompt).value_or(text(keys::defaultPrompt).value_or(QString()));
    v.shortcutPrefix = text(keys::prefix).value_or(derivedPrefix(app));
    v.variableNames = text(keys::variables).value_or(QString());
    v.variableTypes = list(keys::variableTypes).value_or(QStringList());
    // Gives every variable name a type: "A, B, C" with one stored type gets two more of "String".
    // Surplus types are left in place.
    while (v.variableTypes.size() < splitNameList(v.variableNames).size())
        v.variableTypes << QStringLiteral("String");
    v.formulaRules = text(keys::calculations).value_or(QString());
    v.collectionsText = text(keys::collections).value_or(QString());
    const auto records = list(keys::selectedRecords).value_or(QStringList());
    v.selectedRecordIDs = {records.begin(), records.end()};
    v.outputFormat = text(keys::format).value_or(QStringLiteral("PDF"));
    // A stored model always wins. Otherwise the provider text is searched in lower case, so either
    // word anywhere in it picks the first model, and any other provider, an empty one too, gets
    // the second.
    if (const auto stored = text(keys::imageModel)) {
        v.imageModelID = *stored;
    } else {
        const auto provider = working.provider.toLower();
        v.imageModelID = provider.contains(QLatin1String("google")) || provider.contains(QLatin1String("gemini"))
                             ? QStringLiteral("gemini-3.1-flash-image")
                             : QStringLiteral("gpt-image-2.5-flare");
    }
    // Takes `v`, so it has to come after the profiles were loaded into it.
    const auto imageProfiles = imageModelProfiles(v);
    v.imageModelProfileID = text(keys::imageProfile)
                                .value_or(imageProfiles.isEmpty() ? QString() : imageProfiles.first().id);
    v.videoModelID = text(keys::videoModel).value_or(QStringLiteral("gemini-omni-1.1-flash"));
    // The media settings are looked up in three steps: the draft, then what setAsDefault() froze,
    // then a fixed value.
    v.mediaReferencePaths = list(keys::mediaReferences).value_or(list(keys::defaultMediaReferences).value_or(QStringList()));
    v.mediaAspectRatio = text(keys::mediaAspectRatio).value_or(text(keys::defaultMediaAspectRatio).value_or(QStringLiteral("16:9")));
    v.imageResolution = text(keys::imageResolution).value_or(text(keys::defaultImageResolution).value_or(QStringLiteral("2K")));
    // Without a stored list, the app's own name serves as its output collection.
    v.outputCollectionsText = text(keys::outputCollections).value_or(app);
    v.predefinedDetails = text(keys::details).value_or(QString());
    // finalTemplate is the key setAsDefault() writes the style to, so a frozen style shows until a
    // draft style is stored.
    v.templateStyle = text(keys::templateStyle).value_or(text(keys::finalTemplate).value_or(QStringLiteral("Blank")));
    v.templateBold = flag(keys::bold);
    v.templateItalic = flag(keys::italic);
    v.templateUnderline = flag(keys::underline);
    v.templateFontSize = d.doubleValue(perApp(keys::fontSize, app)).value_or(11);
    v.templateFontColor = text(keys::fontColor).value_or(QStringLiteral("Ink"));
    const auto rtf = [&](const char* field) { return d.bytesValue(perApp(field, app)); };
    v.templateRTFData = rtf(keys::templateRTF);
    // The frozen rich template stands in only when no draft bytes are stored.
    if (!v.templateRTFData) v.templateRTFData = rtf(keys::defaultRTF);
    v.appIconPath = text(keys::appIcon).value_or(QString());
    v.appIconSymbol = text(keys::appIconSymbol).value_or(automaticAppIcon(app));
    v.appCoverPath = text(keys::appCover).value_or(QString());
    v.appCredits = text(keys::creditCost).value_or(QStringLiteral("1"));
    // Only an empty set is filled from the text; a selection the caller already holds is kept. The
    // collections below follow the same rule.
    if (v.selectedOutputCollections.isEmpty()) v.selectedOutputCollections = nameSet(v.outputCollectionsText);
    v.assetPath = text(keys::asset).value_or(QString());
    if (v.selectedCollections.isEmpty()) v.selectedCollections = nameSet(v.collectionsText);
    // A stored command order is kept in line with the current blocks from the start.
    if (const auto order = list(keys::formulaOrder)) {
        // Both are set together, and only for a stored order; without one they stay as the caller
        // passed them.
        v.formulaOrder = *order;
        v.formulaInitialized = true;
    }
}

// Writes part of what the load reads. The model profile choice, the API key, the picked records,
// the reference templates, the formula order, the asset and the app's icon, cover and credits are
// not written here, so a change to one of them needs its own write.
void persistConfiguration(const BuilderEditorValues& v, const QString& app, Defaults& d) {
    const auto setText = [&](const char* field, const QString& value) { d.setString(perApp(field, app), value); };
    setText(keys::prompt, v.prompt);
    setText(keys::prefix, v.shortcutPrefix);
    setText(keys::variables, v.variableNames);
    d.setStringList(perApp(keys::variableTypes, app), v.variableTypes);
    setText(keys::collections, v.collectionsText);
    setText(keys::format, v.outputFormat);
    setText(keys::outputCollections, v.outputCollectionsText);
    setText(keys::details, v.predefinedDetails);
    setText(keys::templateStyle, v.templateStyle);
    setText(keys::calculations, v.formulaRules);
    // A dropped rich template must not outlive the editor: commands would keep rendering it.
    if (v.templateRTFData) d.setBytes(perApp(keys::templateRTF, app), *v.templateRTFData);
    else d.remove(perApp(keys::templateRTF, app));
    d.setBool(perApp(keys::bold, app), v.templateBold);
    d.setBool(perApp(keys::italic, app), v.templateItalic);
    d.setBool(perApp(keys::underline, app), v.templateUnderline);
    d.setDouble(perApp(keys::fontSize, app), v.templateFontSize);
    setText(keys::fontColor, v.templateFontColor);
    setText(keys::imageModel, v.imageModelID);
    setText(keys::videoModel, v.videoModelID);
    d.setStringList(perApp(keys::mediaReferences, app), v.mediaReferencePaths);
    setText(keys::mediaAspectRatio, v.mediaAspectRatio);
    setText(keys::imageResolution, v.imageResolution);
}

// Apart from the output format, this leaves the draft keys alone: the frozen values go to keys of
// their own, and later drafts do not change them until it is called again.
QString setAsDefault(const BuilderEditorValues& v, const QString& app, Defaults& d) {
    const auto setText = [&](const char* field, const QString& value) { d.setString(perApp(field, app), value); };
    setText(keys::finalTemplate, v.templateStyle);
    setText(keys::defaultPrompt, v.prompt);
    if (v.templateRTFData) d.setBytes(perApp(keys::defaultRTF, app), *v.templateRTFData);
    else d.remove(perApp(keys::defaultRTF, app));   // an old rich default would outrank the plain prompt
    setText(keys::defaultDetails, v.predefinedDetails);
    setText(keys::defaultAsset, v.assetPath);
    d.setDouble(perApp(keys::defaultFontSize, app), v.templateFontSize);
    d.setBool(perApp(keys::defaultBold, app), v.templateBold);
    d.setBool(perApp(keys::defaultItalic, app), v.templateItalic);
    d.setBool(perApp(keys::defaultUnderline, app), v.templateUnderline);
    setText(keys::defaultFontColor, v.templateFontColor);
    // The format has a single key, shared with the draft, so this also sets the current format.
    setText(keys::format, v.outputFormat);
    setText(keys::defaultImageModel, v.imageModelID);
    setText(keys::defaultVideoModel, v.videoModelID);
    d.setStringList(perApp(keys::defaultMediaReferences, app), v.mediaReferencePaths);
    setText(keys::defaultMediaAspectRatio, v.mediaAspectRatio);
    setText(keys::defaultImageResolution, v.imageResolution);
    return QStringLiteral("“") + isolatedText(v.templateStyle) + QStringLiteral("” is now the default template for this app.");
}

}  // namespace nubo::builderAppStore
