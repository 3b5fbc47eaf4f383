#pragma once

#include "ai/CollectionAIModelProfile.h"
#include "core/Clip.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace nubo {

// The chosen records (`recordIDs`: upper-case UUID texts) or, with none
// chosen, the records of `collections` (names compared ignoring case), in the
// order of `clips`.
QList<Clip> sourceRecords(const QSet<QString>& recordIDs, const QSet<QString>& collections, const QList<Clip>& clips);

// The builder editor's fields that a generation reads, copied when the run
// starts: a change the user makes while a request is under way (another
// format, another template) never mixes into this run's result.
struct BuilderEditorSnapshot {
    QString name;                  // the app's name
    QList<Clip> clips;             // the profile's shortcuts and records
    QString attachmentDirectory;   // the profile's attachment folder

    // Template.
    QString prompt;
    std::optional<QByteArray> templateRTFData;
    QString predefinedDetails;
    QString assetPath;
    QString templateStyle = QStringLiteral("Blank");
    double templateFontSize = 11;
    bool templateBold = false;
    bool templateItalic = false;
    bool templateUnderline = false;
    QString templateFontColor = QStringLiteral("Ink");

    // Inputs.
    QString variableNames;   // comma-separated
    QMap<QString, QString> inputValues;
    QSet<QString> selectedCollections;
    QSet<QString> selectedRecordIDs;   // upper-case UUID texts
    QMap<QString, QString> collectionValues;
    QString formulaRules;
    QStringList formulaOrder;
    bool formulaInitialized = false;
    QString shortcutPrefix;
    QString actionPurposeText;   // the editor's purpose text (see actionPurposeText())

    // Output and models.
    QString outputFormat = QStringLiteral("PDF");
    QList<CollectionAIModelProfile> modelProfiles{CollectionAIModelProfile::starter()};
    QString selectedModelProfileID = QStringLiteral("openai-default");
    QString apiKey;
    QString imageModelProfileID;
    QString imageModelID = QStringLiteral("gpt-image-2.5-flare");
    QString videoModelID = QStringLiteral("gemini-omni-1.1-flash");
    QStringList mediaReferencePaths;
    QString mediaAspectRatio = QStringLiteral("16:9");
    QString imageResolution = QStringLiteral("2K");
    bool includeSelectedMediaAsReference = true;

    // The input names: split at ",", trimmed, empty entries dropped.
    QStringList variableList() const;
    // The default slot order: the action, the collections sorted, the inputs.
    QStringList formulaTokens() const;
    // The user's slot order once there is one, else formulaTokens().
    QStringList activeSlots() const;
    // The chosen records, or with none chosen the records of the selected
    // collections (names compared ignoring case), in the order of `clips`.
    QList<Clip> previewSourceRecords() const;
};

}  // namespace nubo
