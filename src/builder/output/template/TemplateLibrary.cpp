/*
 * Keeps an app's reusable templates in Defaults and loads a chosen template into the editor's
 * values. Each app has one list of template names, and each template's fields sit under separate
 * keys built from the app and template name. saveReusableTemplate writes the list and the fields;
 * selectTemplate looks a choice up in that list first and falls back to the built-in presets.
 * Because both kinds of key contain the app's name, templates are found only under the name they
 * were saved with.
 */
#include "builder/output/template/TemplateLibrary.h"

#include "builder/commands/BuilderStoreKeys.h"
#include "builder/editor/BuilderStarterData.h"
#include "builder/editor/BuilderOutputMembers.h"
#include "builder/editor/FormulaOrderModel.h"
#include "builder/output/TemplateTokenRules.h"
#include "core/Defaults.h"
#include "ui/IsolatedText.h"

#include <algorithm>

namespace nubo::templateLibrary {

namespace {

// Stored data depends on this prefix and the one in templateKeys: changing either would hide the
// templates users have already saved.
QString libraryKey(const QString& app) { return QStringLiteral("wexaAppBuilderSavedTemplates.") + app; }

// One field of one saved template: "wexaAppTemplate.<app>.<name><suffix>".
struct TemplateKeys {
    QString stem;
    QString operator()(const char* suffix) const { return stem + QLatin1String(suffix); }
};

TemplateKeys templateKeys(const QString& app, const QString& name) {
    return {QStringLiteral("wexaAppTemplate.") + app + u'.' + name};
}

// Why a new template `name` of `app` cannot be saved, or "" when it can.
// Template keys join the app and the name with ".", so app "A.B" with
// template "C" and app "A" with template "B.C" would write the same keys.
// New names hold no "." (names saved before keep working), and a new name
// never takes the keys of an older dotted one.
QString keyClash(const Defaults& d, const QString& app, const QString& name) {
    if (name.contains(u'.'))
        return QStringLiteral("A template name cannot contain “.”. Choose another name.");
    // Tries every dot in the app's name as the border between an app and a template. App "A.B.C"
    // with the new name "D" checks app "A" for "B.C.D", then app "A.B" for "C.D". An app name
    // without a dot skips the loop.
    for (qsizetype dot = app.indexOf(u'.'); dot >= 0; dot = app.indexOf(u'.', dot + 1)) {
        const QString owner = app.left(dot);
        const QString taken = app.mid(dot + 1) + u'.' + name;
        // A missing list counts as empty. The arg() call with three arguments fills all places in
        // one pass, so a "%2" inside a name stays as it is.
        if (d.stringList(libraryKey(owner)).value_or(QStringList()).contains(taken))
            return QStringLiteral("“%1” would overwrite the template “%2” of the app “%3”. Choose another name.")
                .arg(name, taken, owner);
    }
    return {};
}

// The fallbacks differ on purpose of the field: a missing prompt, rich text, style flag or media
// list is reset, so nothing of the previous template shows through, while the other fields keep
// their current value. The suffixes must match those written by saveReusableTemplate.
void applySaved(BuilderEditorValues& v, const Defaults& d, const TemplateKeys& key) {
    v.prompt = d.stringValue(key(".prompt")).value_or(QString());
    v.templateRTFData = d.bytesValue(key(".rtf"));
    v.predefinedDetails = d.stringValue(key(".details")).value_or(v.predefinedDetails);
    v.assetPath = d.stringValue(key(".asset")).value_or(v.assetPath);
    v.templateBold = d.boolValue(key(".bold")).value_or(false);
    v.templateItalic = d.boolValue(key(".italic")).value_or(false);
    v.templateUnderline = d.boolValue(key(".underline")).value_or(false);
    // A size stored as anything but a number leaves the current one.
    v.templateFontSize = d.doubleValue(key(".fontSize")).value_or(v.templateFontSize);
    v.templateFontColor = d.stringValue(key(".fontColor")).value_or(v.templateFontColor);
    v.imageModelID = d.stringValue(key(".imageModel")).value_or(v.imageModelID);
    v.videoModelID = d.stringValue(key(".videoModel")).value_or(v.videoModelID);
    v.mediaReferencePaths = d.stringList(key(".mediaReferences")).value_or(QStringList());
    v.mediaAspectRatio = d.stringValue(key(".aspectRatio")).value_or(v.mediaAspectRatio);
    v.imageResolution = d.stringValue(key(".resolution")).value_or(v.imageResolution);
}

}  // namespace

const QStringList& builtInStyles() {
    static const QStringList styles{
        QStringLiteral("Blank"),   QStringLiteral("Bill"),    QStringLiteral("Quotation"),
        QStringLiteral("Proposal"), QStringLiteral("Offer Letter"), QStringLiteral("Appointment Letter"),
        QStringLiteral("Agreement"), QStringLiteral("Receipt"), QStringLiteral("Formal Letter"),
        QStringLiteral("Modern"),  QStringLiteral("Classic")};
    return styles;
}

QStringList savedTemplateNames(const Defaults& defaults, const QString& app) {
    return defaults.stringList(libraryKey(app)).value_or(QStringList());
}

// Names are not merged: a saved "Bill" is listed beside the built-in one, and selectTemplate
// resolves both to the saved template.
QStringList templateChoices(const Defaults& defaults, const QString& app) {
    return builtInStyles() + savedTemplateNames(defaults, app);
}

// Filters by name alone, so a saved template called "Modern" gets no chip either.
QStringList galleryChoices(const QStringList& choices) {
    static const QStringList withoutChip{QStringLiteral("Blank"), QStringLiteral("Modern"), QStringLiteral("Classic")};
    QStringList chips;
    for (const auto& choice : choices)
        if (!withoutChip.contains(choice)) chips << choice;
    return chips;
}

void selectTemplate(BuilderEditorValues& v, const QString& app, const Defaults& defaults, const QString& choice) {
    v.templateStyle = choice;
    // Saved templates come first, so one saved under a built-in name replaces that preset for this
    // app. The match is case-sensitive.
    if (savedTemplateNames(defaults, app).contains(choice)) {
        applySaved(v, defaults, templateKeys(app, choice));
        return;
    }
    // Built-in choices are plain text, so rich data from the previous template must go. A choice
    // with neither a preset nor the name "Blank" keeps the current prompt as plain text.
    v.templateRTFData.reset();
    if (const auto preset = builderStarterData::presetForChoice(choice)) {
        // A preset may name fields this app does not have, so its text passes through the same
        // token rules as an AI draft.
        v.prompt = restrictTemplateTokens(preset->prompt, templateTokenScope(v));
    } else if (choice == QLatin1String("Blank")) {
        v.prompt.clear();
    }
}

QString savePrefill(const BuilderEditorValues& values, const QString& app) {
    return values.templateStyle == QLatin1String("Blank") ? app + QStringLiteral(" Template") : values.templateStyle;
}

// Returns false for a blank name, leaving the status alone, and for a key clash, with the reason
// in the status. The clash test comes before the first write, so a refused save stores nothing.
bool saveReusableTemplate(BuilderEditorValues& v, const QString& app, Defaults& d) {
    auto name = v.newTemplateName.trimmed();
    if (name.isEmpty()) return false;
    auto names = savedTemplateNames(d, app);
    // Ignoring case makes "invoice" update an existing "Invoice" instead of adding a near twin.
    const auto listed = std::find_if(names.cbegin(), names.cend(),
                                     [&](const QString& entry) { return entry.compare(name, Qt::CaseInsensitive) == 0; });
    if (listed == names.cend()) {
        if (const QString clash = keyClash(d, app, name); !clash.isEmpty()) {
            v.status = clash;
            return false;
        }
        // Appending can invalidate `listed`, which is read only in the other branch.
        names << name;
        d.setStringList(libraryKey(app), names);
    } else {
        // The stored spelling must be used, because the keys contain the name: writing under
        // "invoice" would leave the fields of "Invoice" unchanged.
        name = *listed;
    }
    const auto key = templateKeys(app, name);
    d.setString(key(".prompt"), v.prompt);
    // A template saved plain must apply plain: an older rich text would come back.
    if (v.templateRTFData) d.setBytes(key(".rtf"), *v.templateRTFData);
    else d.remove(key(".rtf"));
    d.setString(key(".variables"), v.variableNames);
    d.setString(key(".details"), v.predefinedDetails);
    d.setString(key(".style"), v.templateStyle);
    d.setString(key(".asset"), v.assetPath);
    d.setBool(key(".bold"), v.templateBold);
    d.setBool(key(".italic"), v.templateItalic);
    d.setBool(key(".underline"), v.templateUnderline);
    d.setDouble(key(".fontSize"), v.templateFontSize);
    d.setString(key(".fontColor"), v.templateFontColor);
    d.setString(key(".imageModel"), v.imageModelID);
    d.setString(key(".videoModel"), v.videoModelID);
    d.setStringList(key(".mediaReferences"), v.mediaReferencePaths);
    d.setString(key(".aspectRatio"), v.mediaAspectRatio);
    d.setString(key(".resolution"), v.imageResolution);
    // Comes after the fields are written, so ".style" records the choice in force before the save.
    // From here on the editor shows the saved template as selected.
    v.templateStyle = name;
    return true;
}

QString savedStatus(const QString& name) {
    return QStringLiteral("Saved “") + isolatedText(name) + QStringLiteral("” with rich formatting in this app’s template library.");
}

QString defaultTemplateLabel(const Defaults& defaults, const QString& app) {
    return QStringLiteral("Default: ") +
           defaults.stringValue(builderStore::perApp(builderStore::finalTemplate, app)).value_or(QStringLiteral("Not set"));
}

}  // namespace nubo::templateLibrary
