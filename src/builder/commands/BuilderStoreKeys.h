#pragma once

#include <QString>

// The names under which builder apps keep their settings in the user defaults.
// Per-app keys are a field prefix ending in "." followed by the app's name,
// letter for letter; build them with perApp() so a key is never spelt twice.
namespace nubo::builderStore {

// Whole-store keys.
inline constexpr auto appsJSON = "wexaCustomBuilderAppsJSON";          // JSON text: array of app names
inline constexpr auto userCreatedApps = "wexaUserCreatedBuilderApps";   // array of text
inline constexpr auto starterAppsSeeded = "wexaViralBuilderAppsSeededV1";
inline constexpr auto iconRevision = "wexaBuilderAppIconRevision";
inline constexpr auto selectedAIModelProfile = "wexaSelectedAIModelProfile";
inline constexpr auto legacySelectedProfile = "wexaCollectionSelectedProfile";

// Per-app field prefixes, as edited by the builder editor.
inline constexpr auto referenceTemplates = "wexaBuilderReferenceTemplates.";
inline constexpr auto prompt = "wexaBuilderPrompt.";
inline constexpr auto prefix = "wexaBuilderPrefix.";
inline constexpr auto variables = "wexaBuilderVariables.";
inline constexpr auto variableTypes = "wexaBuilderVariableTypes.";
inline constexpr auto calculations = "wexaBuilderCalculations.";
inline constexpr auto collections = "wexaBuilderCollections.";
inline constexpr auto selectedRecords = "wexaBuilderSelectedRecords.";
inline constexpr auto format = "wexaBuilderFormat.";
inline constexpr auto imageModel = "wexaBuilderImageModel.";
inline constexpr auto imageProfile = "wexaBuilderImageProfile.";
inline constexpr auto videoModel = "wexaBuilderVideoModel.";
inline constexpr auto mediaReferences = "wexaBuilderMediaReferences.";
inline constexpr auto mediaAspectRatio = "wexaBuilderMediaAspectRatio.";
inline constexpr auto imageResolution = "wexaBuilderImageResolution.";
inline constexpr auto outputCollections = "wexaBuilderOutputCollections.";
inline constexpr auto details = "wexaBuilderDetails.";
inline constexpr auto templateStyle = "wexaBuilderTemplate.";
inline constexpr auto bold = "wexaBuilderBold.";
inline constexpr auto italic = "wexaBuilderItalic.";
inline constexpr auto underline = "wexaBuilderUnderline.";
inline constexpr auto fontSize = "wexaBuilderFontSize.";
inline constexpr auto fontColor = "wexaBuilderFontColor.";
inline constexpr auto templateRTF = "wexaBuilderTemplateRTF.";
inline constexpr auto appIcon = "wexaBuilderAppIcon.";
inline constexpr auto appIconSymbol = "wexaBuilderAppIconSymbol.";
inline constexpr auto appCover = "wexaBuilderAppCover.";
inline constexpr auto creditCost = "wexaBuilderCreditCost.";
inline constexpr auto asset = "wexaBuilderAsset.";
inline constexpr auto finalTemplate = "wexaBuilderFinalTemplate.";
inline constexpr auto description = "wexaBuilderDescription.";
inline constexpr auto formulaOrder = "wexaBuilderFormulaOrder.";

// Per-app "Set as default" copies, read before the plain fields.
inline constexpr auto defaultPrompt = "wexaBuilderDefaultPrompt.";
inline constexpr auto defaultRTF = "wexaBuilderDefaultRTF.";
inline constexpr auto defaultDetails = "wexaBuilderDefaultDetails.";
inline constexpr auto defaultAsset = "wexaBuilderDefaultAsset.";
inline constexpr auto defaultFontSize = "wexaBuilderDefaultFontSize.";
inline constexpr auto defaultBold = "wexaBuilderDefaultBold.";
inline constexpr auto defaultItalic = "wexaBuilderDefaultItalic.";
inline constexpr auto defaultUnderline = "wexaBuilderDefaultUnderline.";
inline constexpr auto defaultFontColor = "wexaBuilderDefaultFontColor.";
inline constexpr auto defaultImageModel = "wexaBuilderDefaultImageModel.";
inline constexpr auto defaultVideoModel = "wexaBuilderDefaultVideoModel.";
inline constexpr auto defaultMediaReferences = "wexaBuilderDefaultMediaReferences.";
inline constexpr auto defaultMediaAspectRatio = "wexaBuilderDefaultMediaAspectRatio.";
inline constexpr auto defaultImageResolution = "wexaBuilderDefaultImageResolution.";

// The key of one field of one app.
inline QString perApp(const char* field, const QString& app) {
    return QLatin1String(field) + app;
}

}  // namespace nubo::builderStore
