/*
 * Adapts the editor's values to the functions of the output side, which take separate fields and
 * sorted maps. The work here is choosing which fields to pass and converting hashes to maps; the
 * rules themselves are in the functions being called.
 */
#include "builder/editor/BuilderOutputMembers.h"

#include "builder/editor/FormulaOrderModel.h"
#include "builder/output/ModelSelection.h"
#include "builder/output/OutputKey.h"

#include <QFileInfo>

namespace nubo {

// The call inside picks the overload that takes the profiles and an ID, so this does not call
// itself.
CollectionAIModelProfile selectedModel(const BuilderEditorValues& v) {
    return selectedModel(v.modelProfiles, v.selectedModelProfileID);
}

QList<CollectionAIModelProfile> imageModelProfiles(const BuilderEditorValues& v) {
    return imageModelProfiles(v.modelProfiles);
}

// Judges by the last extension only, without opening the file: Intro.MOV counts as a video,
// cover.mp4.png does not, and neither does an empty path.
bool isCoverVideo(const BuilderEditorValues& v) {
    static const QStringList videos{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v"),
                                    QStringLiteral("avi"), QStringLiteral("webm")};
    return videos.contains(QFileInfo(v.appCoverPath).suffix().toLower());
}

namespace {

// A QHash has no fixed order and may differ between runs. A QMap sorts by key, so equal values are
// read in the same order each time.
QMap<QString, QString> ordered(const QHash<QString, QString>& values) {
    QMap<QString, QString> out;
    for (auto it = values.cbegin(); it != values.cend(); ++it) out.insert(it.key(), it.value());
    return out;
}

}  // namespace

QString shortcutKey(const BuilderEditorValues& v) {
    return shortcutKey(effectiveFormulaOrder(v), ordered(v.collectionValues), ordered(v.inputValues),
                       v.shortcutPrefix);
}

TemplateTokenScope templateTokenScope(const BuilderEditorValues& v) {
    return {variableList(v), effectiveFormulaOrder(v), v.formulaRules};
}

// Fields are copied one by one, so a field added to both structs must also be added here or it
// keeps its default in the run.
BuilderEditorSnapshot generationSnapshot(const QString& appName, const BuilderEditorValues& v, const QList<Clip>& clips,
                                         const QString& attachmentDirectory, const QString& actionPurposeText) {
    BuilderEditorSnapshot s;
    s.name = appName;
    s.clips = clips;
    s.attachmentDirectory = attachmentDirectory;
    s.prompt = v.prompt;
    s.templateRTFData = v.templateRTFData;
    s.predefinedDetails = v.predefinedDetails;
    s.assetPath = v.assetPath;
    s.templateStyle = v.templateStyle;
    s.templateFontSize = v.templateFontSize;
    s.templateBold = v.templateBold;
    s.templateItalic = v.templateItalic;
    s.templateUnderline = v.templateUnderline;
    s.templateFontColor = v.templateFontColor;
    s.variableNames = v.variableNames;
    s.inputValues = ordered(v.inputValues);
    s.selectedCollections = v.selectedCollections;
    s.selectedRecordIDs = v.selectedRecordIDs;
    s.collectionValues = ordered(v.collectionValues);
    s.formulaRules = v.formulaRules;
    // The stored order goes in together with its initialised flag, not the effectiveFormulaOrder
    // result that shortcutKey and templateTokenScope use.
    s.formulaOrder = v.formulaOrder;
    s.formulaInitialized = v.formulaInitialized;
    s.shortcutPrefix = v.shortcutPrefix;
    s.actionPurposeText = actionPurposeText;
    s.outputFormat = v.outputFormat;
    s.modelProfiles = v.modelProfiles;
    s.selectedModelProfileID = v.selectedModelProfileID;
    s.apiKey = v.apiKey;
    s.imageModelProfileID = v.imageModelProfileID;
    s.imageModelID = v.imageModelID;
    s.videoModelID = v.videoModelID;
    s.mediaReferencePaths = v.mediaReferencePaths;
    s.mediaAspectRatio = v.mediaAspectRatio;
    s.imageResolution = v.imageResolution;
    s.includeSelectedMediaAsReference = v.includeSelectedMediaAsReference;
    return s;
}

}  // namespace nubo
