#pragma once

#include "ai/CollectionAIModelProfile.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace nubo {

// The whole working state of one builder app's editor, as plain values, so the
// store's load and save and the command-key rules can be tested without widgets.
struct BuilderEditorValues {
    QString apiKey;
    bool apiKeyLoading = false;   // the selected profile's key is on its way from the keyring
    bool apiKeyUnreadable = false;   // the keyring could not give it (locked, or its prompt cancelled)
    QString model = QStringLiteral("gpt-4.1-mini");
    QString shortcutPrefix;
    QString prompt;
    std::optional<QByteArray> templateRTFData;
    QString appIconPath;
    QString appIconSymbol = QStringLiteral("shippingbox.fill");
    QString appCoverPath;
    QString appCredits = QStringLiteral("1");
    QString predefinedDetails;
    QString assetPath;
    QString templateStyle = QStringLiteral("Blank");
    QString variableNames;
    QStringList variableTypes;
    QString collectionsText;
    QString outputCollectionsText;
    QHash<QString, QString> inputValues;        // never stored
    QHash<QString, QString> collectionValues;   // never stored
    QSet<QString> selectedCollections;
    QSet<QString> selectedOutputCollections;
    QSet<QString> selectedRecordIDs;
    bool includeSelectedMediaAsReference = true;
    QString outputFormat = QStringLiteral("PDF");
    QString imageModelID = QStringLiteral("gpt-image-2.5-flare");
    QString imageModelProfileID;
    QString videoModelID = QStringLiteral("gemini-omni-1.1-flash");
    QStringList mediaReferencePaths;
    QString mediaAspectRatio = QStringLiteral("16:9");
    QString imageResolution = QStringLiteral("2K");
    QString output;
    QString outputPath;
    bool busy = false;
    QString status;
    QStringList formulaOrder;
    bool formulaInitialized = false;
    QString formulaRules;
    QList<CollectionAIModelProfile> modelProfiles{CollectionAIModelProfile::starter()};
    QString selectedModelProfileID = QStringLiteral("openai-default");
    QString actionSelection;
    QString newActionName;
    QString newActionPrompt;
    bool templateBold = false;
    bool templateItalic = false;
    bool templateUnderline = false;
    double templateFontSize = 11;
    QString templateFontColor = QStringLiteral("Ink");
    bool showAdvancedFormula = false;
    QStringList referenceTemplatePaths;
    QSet<QString> expandedBuilderSections{QStringLiteral("Action")};
    // Template design pane, template library and brand logo.
    QString selectedSetupTab = QStringLiteral("Action");
    bool showSaveTemplateAlert = false;   // the "Save as new template" alert is open
    QString newTemplateName;              // the name typed in that alert
    bool showSetDefaultConfirm = false;   // the "Set as default template?" question is open
    // Template tools: the AI draft row, the reference templates and the external prompt box.
    bool templateBusy = false;
    bool showReferenceMenu = false;
    bool showExternalPrompt = false;
    QString externalPrompt;   // never stored
    // Model panel.
    bool showAddModelProfile = false;   // the "Add an AI model" sheet is open
    int storedKeyRevision = 0;          // counts the keys the panel wrote to the keyring
    // The review pane and the live preview: the full-file preview sheet is shown.
    bool showPreview = false;
};

// The setup sections of the editor, in order.
inline const QStringList setupTabs{QStringLiteral("Action"), QStringLiteral("Collection"),
                                   QStringLiteral("Information"), QStringLiteral("Formula"),
                                   QStringLiteral("Template")};
inline const QStringList variableTypeChoices{QStringLiteral("Number"), QStringLiteral("Currency"),
                                             QStringLiteral("Date"), QStringLiteral("String"),
                                             QStringLiteral("Percentage")};

}  // namespace nubo
