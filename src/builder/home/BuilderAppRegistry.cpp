/*
 * Keeps the builder apps and their settings in the defaults store, reading them afresh on each
 * query. Two lists name the apps: a JSON array of all of them, which sets their order, and a list
 * of those counted as the user's own; adding, naming and seeding update both. An app has no
 * identity but its name, and its fields are stored under keys made from field and name, so a new
 * name means carrying the fields over. appear seeds the starter apps and mends the selection, and
 * the remaining methods answer questions for display with fallbacks for missing fields.
 */
#include "builder/home/BuilderAppRegistry.h"

#include "builder/commands/BuilderStoreKeys.h"
#include "core/BuilderSettings.h"
#include "core/BuiltInCollections.h"
#include "core/Collation.h"
#include "core/Defaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace nubo {

namespace {

bool containsIgnoringCase(const QStringList& list, const QString& name) {
    return std::any_of(list.cbegin(), list.cend(),
                       [&](const QString& entry) { return entry.compare(name, Qt::CaseInsensitive) == 0; });
}

// Appends `name` unless an entry equals it without regard to letter case.
void appendOnce(QStringList& list, const QString& name) {
    if (!containsIgnoringCase(list, name)) list.append(name);
}

// Carries a stored value of any type from one key to another.
void copyValue(Defaults& defaults, const QString& from, const QString& to) {
    // The first reader that returns a value decides the type written, so bool is tried before int
    // and int before double. When nothing is stored under the source key, nothing is written.
    if (auto v = defaults.stringValue(from)) defaults.setString(to, *v);
    else if (auto b = defaults.boolValue(from)) defaults.setBool(to, *b);
    else if (auto i = defaults.intValue(from)) defaults.setInt(to, *i);
    else if (auto d = defaults.doubleValue(from)) defaults.setDouble(to, *d);
    else if (auto l = defaults.stringList(from)) defaults.setStringList(to, *l);
    else if (auto bytes = defaults.bytesValue(from)) defaults.setBytes(to, *bytes);
    else if (auto map = defaults.dictionary(from)) defaults.setDictionary(to, *map);
}

// Every field a builder app keeps under its name.
const QList<const char*>& allAppFields() {
    using namespace builderStore;
    // addUtilityApp carries over just what is listed here. A field missing from the list would
    // stay behind under the old name, so a new per-app field belongs here too.
    static const QList<const char*> fields = {
        referenceTemplates, prompt,       prefix,         variables,      variableTypes,   calculations,
        collections,        selectedRecords, format,      imageModel,     imageProfile,    videoModel,
        mediaReferences,    mediaAspectRatio, imageResolution, outputCollections, details,  templateStyle,
        bold,               italic,       underline,      fontSize,       fontColor,       templateRTF,
        appIcon,            appIconSymbol, appCover,      creditCost,     asset,           finalTemplate,
        description,        formulaOrder, defaultPrompt,  defaultRTF,     defaultDetails,  defaultAsset,
        defaultFontSize,    defaultBold,  defaultItalic,  defaultUnderline, defaultFontColor, defaultImageModel,
        defaultVideoModel,  defaultMediaReferences, defaultMediaAspectRatio, defaultImageResolution,
    };
    return fields;
}

// Replaces `from` by `to` where the list holds it (exactly), or drops it when
// `to` is listed already.
void replaceEntry(QStringList& list, const QString& from, const QString& to) {
    // Finds the old name exactly but looks for the new one in any letter case: replacing "New
    // action" by "memo" in a list that has "Memo" drops the entry and leaves one. The two names
    // must differ by more than case, or the old entry would be taken for the new one and removed;
    // the caller checks that.
    const qsizetype at = list.indexOf(from);
    if (at < 0) return;
    if (containsIgnoringCase(list, to)) list.removeAt(at);
    else list[at] = to;
}

}  // namespace

const QList<StarterApp>& starterApps() {
    // Joined once, on first use. Seeding lists the apps in this order.
    static const QList<StarterApp> apps = builderStarterData::starterApps() + builderStarterData::laterStarterApps();
    return apps;
}

const QList<BuilderAppRename>& builderAppRenames() { return builderStarterData::starterRenames(); }

const QList<const char*>& renamedAppFields() {
    using namespace builderStore;
    // Fewer than allAppFields: these are the fields seedStarterApps copies from an older app to
    // its new name. Font and model settings are not among them.
    static const QList<const char*> fields = {
        prefix,   prompt,        description, variables,   variableTypes, collections, outputCollections,
        format,   calculations,  formulaOrder, templateStyle, finalTemplate, details,   templateRTF,
        defaultRTF, asset,       appIcon,     appIconSymbol, appCover,     creditCost,
    };
    return fields;
}

const QStringList& retiredBuilderAppNames() {
    // Must be written in lower case, since userApps puts them into its set unchanged and looks up
    // lower-cased names.
    static const QStringList names = {"bill",     "invoice builder", "invoice maker", "bill builder",
                                      "proposal", "quotation",       "appointment",   "receipt",
                                      "offer letter", "agreement",   "business letter"};
    return names;
}

const QStringList& appBuilderPresetNames() {
    static const QStringList names = [] {
        QStringList out;
        for (const AppBuilderPreset& preset : builderStarterData::appBuilderPresets()) out.append(preset.name);
        return out;
    }();
    return names;
}

const QStringList& builderHomeCategories() {
    static const QStringList categories = {
        "All",       "Finance & Billing", "Sales & CRM", "HR & People", "Legal & Agreements", "Marketing",
        "Creative & Media", "Operations", "Productivity", "Collections & Data", "Utilities"};
    return categories;
}

QStringList BuilderAppRegistry::customApps() const {
    const QString stored = m_defaults.stringValue(builderStore::appsJSON).value_or(QStringLiteral("[]"));
    const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8());
    if (!document.isArray()) return {};
    QStringList apps;
    for (const QJsonValue& value : document.array()) {
        // All or nothing: one entry that is not a string, as in ["Memo", 3], makes the whole list
        // empty, just as unreadable JSON does.
        if (!value.isString()) return {};
        apps.append(value.toString());
    }
    return apps;
}

QStringList BuilderAppRegistry::userCreatedApps() const {
    return m_defaults.stringList(builderStore::userCreatedApps).value_or(QStringList());
}

QStringList BuilderAppRegistry::userApps() const {
    // Lower-cased sets: a thousand apps are filtered on every keystroke of the search.
    QSet<QString> own;
    for (const QString& name : userCreatedApps()) own.insert(name.toLower());
    // Built once, as both name lists are constant.
    static const QSet<QString> hidden = [] {
        QSet<QString> names(retiredBuilderAppNames().cbegin(), retiredBuilderAppNames().cend());
        for (const QString& preset : appBuilderPresetNames()) names.insert(preset.toLower());
        return names;
    }();
    const QString builder = collectionBuilder.toLower();
    QStringList apps;
    for (const QString& name : customApps()) {
        const QString lower = name.toLower();
        if (lower == builder) continue;
        // A retired or preset name is hidden unless the user made an app of that name. "Receipt"
        // is left out until the list of own apps holds it, in any letter case.
        if (!own.contains(lower) && hidden.contains(lower)) continue;
        apps.append(name);
    }
    return apps;
}

QString BuilderAppRegistry::selectedApp() const { return builderSettings::currentApp.read(m_defaults); }

void BuilderAppRegistry::select(const QString& app) { builderSettings::currentApp.write(m_defaults, app); }

void BuilderAppRegistry::storeApps(const QStringList& apps) {
    m_defaults.setString(builderStore::appsJSON,
                         QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(apps)).toJson(QJsonDocument::Compact)));
}

bool BuilderAppRegistry::isUnnamedNewAction(const QString& app) const {
    // Matches "New action" and "New action 2", the names startNewAction gives, but not "New action
    // list".
    static const QRegularExpression newActionName(QStringLiteral("^New action( [0-9]+)?$"));
    if (!newActionName.match(app).hasMatch() || !userCreatedApps().contains(app)) return false;
    // Its action is still to be given, and no template library hangs on its name.
    using namespace builderStore;
    // Blanks count as empty. Text in the prompt or the description, or a single saved template,
    // makes the app one in use, which addUtilityApp then leaves alone.
    return text(prompt, app).value_or(QString()).trimmed().isEmpty() &&
           text(description, app).value_or(QString()).trimmed().isEmpty() &&
           m_defaults.stringList(QStringLiteral("wexaAppBuilderSavedTemplates.") + app).value_or(QStringList()).isEmpty();
}

// A blank name changes nothing. Otherwise the name ends up in both lists and is selected, whether
// an empty new action was renamed or an app was added.
void BuilderAppRegistry::addUtilityApp(const QString& name, const QString& editedApp) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return;
    // "Create app" lists an empty "New action" at once; naming the action in
    // its editor gives that app its name instead of adding a second app. Its
    // settings go along where the named app has none of its own.
    if (!editedApp.isEmpty() && editedApp.compare(trimmed, Qt::CaseInsensitive) != 0 && isUnnamedNewAction(editedApp)) {
        for (const char* field : allAppFields()) {
            const QString from = builderStore::perApp(field, editedApp);
            if (!m_defaults.contains(from)) continue;
            if (!m_defaults.contains(builderStore::perApp(field, trimmed)))
                copyValue(m_defaults, from, builderStore::perApp(field, trimmed));
            // Removed even when the named app kept its own value. The old name becomes free, and
            // the next app that startNewAction gives it to would otherwise pick up the leftovers.
            m_defaults.remove(from);
        }
        QStringList apps = customApps();
        replaceEntry(apps, editedApp, trimmed);
        storeApps(apps);
        QStringList own = userCreatedApps();
        replaceEntry(own, editedApp, trimmed);
        m_defaults.setStringList(builderStore::userCreatedApps, own);
    }
    // Both lists are read again because the block above may have changed them; after a renaming
    // the name is found and nothing is appended.
    QStringList apps = customApps();
    if (!containsIgnoringCase(apps, trimmed)) storeApps(apps << trimmed);
    QStringList own = userCreatedApps();
    if (!containsIgnoringCase(own, trimmed)) m_defaults.setStringList(builderStore::userCreatedApps, own << trimmed);
    select(trimmed);
}

QString BuilderAppRegistry::startNewAction() {
    QStringList apps = customApps();
    QString name = QStringLiteral("New action");
    // Takes the first free number from 2 on, ignoring letter case. With "New action" and "New
    // action 3" listed, the next app is "New action 2".
    for (int counter = 2; containsIgnoringCase(apps, name); ++counter)
        name = QStringLiteral("New action %1").arg(counter);
    storeApps(apps << name);
    m_defaults.setStringList(builderStore::userCreatedApps, userCreatedApps() << name);
    using namespace builderStore;
    // Empty texts are stored on purpose: a missing key would bring in fallbacks, such as the
    // sample variables in formulaPreview.
    for (const char* field : {prompt, prefix, variables, collections, outputCollections})
        m_defaults.setString(perApp(field, name), QString());
    m_defaults.setString(perApp(format, name), QStringLiteral("PDF"));
    m_defaults.setString(perApp(templateStyle, name), QStringLiteral("Blank"));
    m_defaults.setString(perApp(details, name), QString());
    // Selected after lists and settings are stored, so whoever reacts to the selection finds the
    // app complete.
    select(name);
    // Without this, the first call of appear would move the selection from the new app to the
    // collection builder.
    builderSettings::hasSeenHome.write(m_defaults, true);
    return name;
}

void BuilderAppRegistry::seedStarterApps() {
    if (m_defaults.boolValue(builderStore::starterAppsSeeded).value_or(false)) return;
    // Read before anything is written: it serves to find the older apps and, further down, to keep
    // them listed.
    const QStringList before = customApps();
    QStringList seeded;
    for (const BuilderAppRename& rename : builderAppRenames()) {
        // For this one app any name containing "happy birthday" counts as an older name too, for
        // example "My Happy Birthday Card".
        const bool birthday = rename.newName == QLatin1String("HBD");
        auto old = std::find_if(before.cbegin(), before.cend(), [&](const QString& name) {
            return containsIgnoringCase(rename.olderNames, name) ||
                   (birthday && name.contains(QLatin1String("happy birthday"), Qt::CaseInsensitive));
        });
        appendOnce(seeded, rename.newName);
        // The new name has been listed by now in any case; without an older app, or with one that
        // already bears the exact name, there is nothing to copy.
        if (old == before.cend() || *old == rename.newName) continue;
        for (const char* field : renamedAppFields()) {
            const QString to = builderStore::perApp(field, rename.newName);
            const QString from = builderStore::perApp(field, *old);
            // Copied, not moved, and only into gaps: the older app stays listed with its settings,
            // and values already under the new name win.
            if (!m_defaults.contains(to) && m_defaults.contains(from)) copyValue(m_defaults, from, to);
        }
    }
    using namespace builderStore;
    // Runs after the copying above, so that values taken from an older app count as present and
    // are not replaced by the starter texts.
    for (const StarterApp& app : starterApps()) {
        appendOnce(seeded, app.name);
        const std::pair<const char*, QString> fields[] = {
            {prefix, app.prefix},         {description, app.description},
            {variables, app.variables},   {collections, app.collections},
            {outputCollections, app.outputCollection}, {format, app.format},
            {prompt, app.instructions},   {templateStyle, QStringLiteral("Blank")},
        };
        for (const auto& [field, value] : fields) {
            const QString key = perApp(field, app.name);
            // A stored number counts as a value as well, not just a text; both are left as they
            // are.
            if (!m_defaults.stringValue(key) && !m_defaults.doubleValue(key)) m_defaults.setString(key, value);
        }
    }
    // Apps listed before the seeding stay, after the starter apps, so they
    // neither vanish from the gallery nor leave their settings orphaned.
    QStringList apps = seeded;
    for (const QString& name : before) appendOnce(apps, name);
    // Starter apps are entered as the user's own, which keeps userApps from hiding one whose name
    // is also a preset or retired name.
    QStringList own = seeded;
    for (const QString& name : userCreatedApps()) appendOnce(own, name);
    storeApps(apps);
    m_defaults.setStringList(builderStore::userCreatedApps, own);
    // Set last, so a run cut short is repeated. The checks above keep a repeat from doubling names
    // or overwriting stored values.
    m_defaults.setBool(builderStore::starterAppsSeeded, true);
}

void BuilderAppRegistry::appear() {
    if (!builderSettings::hasSeenHome.read(m_defaults)) {
        select(collectionBuilder);
        builderSettings::hasSeenHome.write(m_defaults, true);
    }
    // Has to come before the selection is checked, because seeding may add the very app that is
    // selected.
    seedStarterApps();
    const QString selected = selectedApp();
    if (selected == QLatin1String("New app")) return select(home);
    // The landing and the collection builder are valid without being in the list. Any other name
    // has to be listed, in whatever letter case; a selection that is not falls back to the
    // landing.
    if (selected == collectionBuilder || selected == home || containsIgnoringCase(customApps(), selected)) return;
    select(home);
}

// Returns nothing for a missing text but an empty string for a stored empty one. Callers using
// value_or therefore replace the first and keep the second.
std::optional<QString> BuilderAppRegistry::text(const char* field, const QString& app) const {
    return m_defaults.stringValue(builderStore::perApp(field, app));
}

QString BuilderAppRegistry::appCategory(const QString& app) const {
    using namespace builderStore;
    const QString details = text(description, app).value_or(text(prompt, app).value_or(QString()));
    return suggestedWexaCategory(app, text(collections, app).value_or(QString()) + u' ' +
                                          text(outputCollections, app).value_or(QString()) + u' ' + details);
}

bool BuilderAppRegistry::matches(const QString& app, const QString& search, const QString& category) const {
    using namespace builderStore;
    // The fields are joined with spaces so that the end of one and the start of the next do not
    // run into one word.
    const QString searchText = text(collections, app).value_or(QString()) + u' ' +
                               text(outputCollections, app).value_or(QString()) + u' ' +
                               text(description, app).value_or(QString());
    if (category != allCategories && suggestedWexaCategory(app, searchText).compare(category, Qt::CaseInsensitive) != 0)
        return false;
    // Trimming serves this test alone: a search of mere blanks finds all apps of the category,
    // while any other is looked for as typed, blanks included.
    if (search.trimmed().isEmpty()) return true;
    return app.contains(search, Qt::CaseInsensitive) || searchText.contains(search, Qt::CaseInsensitive);
}

// An app "Offer Sheet" with no stored prefix and the variables "Client Name, Total" gives
// \offer-sheet-<clientname>-<total>. Each run of other characters in the app's name becomes one
// hyphen, while spaces inside a variable are dropped.
QString BuilderAppRegistry::formulaPreview(const QString& app) const {
    static const QRegularExpression notSlug(QStringLiteral("[^a-z0-9]+"));
    const QString prefix = text(builderStore::prefix, app).value_or(app.toLower().replace(notSlug, QStringLiteral("-")));
    QStringList tokens;
    const QString variables = text(builderStore::variables, app).value_or(QStringLiteral("Variable1, Variable2"));
    // Doubled or trailing commas yield no token: "a,,b," gives two.
    for (const QString& piece : variables.split(u',', Qt::SkipEmptyParts))
        tokens.append(u'<' + piece.trimmed().toLower().remove(u' ') + u'>');
    return u'\\' + prefix + u'-' + tokens.join(u'-');
}

QStringList BuilderAppRegistry::landingOrder(QStringList apps) {
    const QCollator collator = fileBrowserCollator();
    // Works on its own copy of the list. The stable sort leaves names the collator holds equal in
    // their stored order, so the landing does not shuffle them between calls.
    std::stable_sort(apps.begin(), apps.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return apps;
}

}  // namespace nubo
