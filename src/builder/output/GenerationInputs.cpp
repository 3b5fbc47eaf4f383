/*
 * Prepares what a generation reads and stores what it makes. From the editor snapshot it works out
 * the prompt, the template values, the image references and whether a key is at hand; on the way
 * out it names a file and writes it under the attachment folder. The functions keep no state
 * between calls.
 */
#include "builder/output/GenerationInputs.h"

#include "builder/commands/BuilderFormulas.h"
#include "builder/commands/BuilderStoreKeys.h"
#include "builder/output/BuilderEditorSnapshot.h"
#include "builder/output/ModelSelection.h"
#include "core/AtomicFile.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

namespace nubo {

QString actionPurposeText(const Defaults& defaults, const QString& name, const QString& newActionPrompt) {
    // value_or moves on only when a lookup holds no value at all. A blank text that was found is
    // therefore not replaced by the next source but by the general sentence below.
    const QString purpose = defaults.stringValue(builderStore::perApp(builderStore::description, name))
                                .value_or(defaults.stringValue(builderStore::perApp(builderStore::prompt, name))
                                              .value_or(newActionPrompt))
                                .trimmed();
    if (!purpose.isEmpty()) return purpose;
    return QStringLiteral("Create a polished, useful output for the action ") + name +
           QStringLiteral(". Use the action name, selected collection data, and output format to choose a sensible "
                          "result. Avoid inventing personal or factual details.");
}

QString resolvedCollectionValue(const QString& collection, int /*index*/, const QList<Clip>& clips,
                                const QMap<QString, QString>& collectionValues) {
    QStringList lines;
    for (const Clip& clip : clips) {
        if (!clip.inCollection(collection)) continue;
        // One line per clip, such as "Logo: main version [attached media: logo.png]". Files appear
        // by name only, without their folders.
        QString line = clip.name + QStringLiteral(": ") + clip.text;
        if (!clip.files.isEmpty()) {
            QStringList names;
            for (const QString& file : clip.files) names << QFileInfo(file).fileName();
            line += QStringLiteral(" [attached media: ") + names.join(QStringLiteral(", ")) + u']';
        }
        lines << line;
    }
    if (!lines.isEmpty()) return lines.join(u'\n');
    // The typed value counts only when no clip belongs to the collection; with neither, the result
    // is empty.
    return collectionValues.value(collection).trimmed();
}

QMap<QString, QString> templateValueMap(const BuilderEditorSnapshot& editor, const QList<Clip>& chosen) {
    QMap<QString, QString> values = resolveBuilderCalculations(editor.formulaRules, editor.inputValues).values;
    static const QLatin1String collectionSlot("Collection: ");
    // Counts collection slots only, in slot order. For an action, collection A, an input and
    // collection B, A becomes "collection1" and B "collection2", so reordering the slots changes
    // what a template's numbers refer to. A calculated value with the same name is overwritten.
    int n = 0;
    for (const QString& slot : editor.activeSlots()) {
        if (!slot.startsWith(collectionSlot)) continue;
        ++n;
        values.insert(QStringLiteral("collection%1").arg(n),
                      resolvedCollectionValue(slot.mid(collectionSlot.size()), n, chosen, editor.collectionValues));
    }
    return values;
}

QString effectiveOutputPrompt(const BuilderEditorSnapshot& editor) {
    const QString trimmed = editor.prompt.trimmed();
    return trimmed.isEmpty() ? editor.actionPurposeText : trimmed;
}

bool canGenerateSelectedOutput(const BuilderEditorSnapshot& editor) {
    // Only what the keyring already gave: the panel asks it in the background.
    auto hasKey = [](const CollectionAIModelProfile& profile) {
        const auto known = KeyStore::cached(profile.keyAccount);
        return known && !known->value.isEmpty();
    };
    if (editor.outputFormat == u"Image") {
        // Images use their own profile and key, so the editor's apiKey plays no part in this
        // branch.
        const auto profile = imageModelProfile(editor.modelProfiles, editor.imageModelProfileID);
        return profile && hasKey(*profile);
    }
    // A video run goes through the selected text profile and its key, so
    // that profile is what must be able to make one.
    if (editor.outputFormat == u"Video")
        return isGeminiProvider(selectedModel(editor.modelProfiles, editor.selectedModelProfileID).provider) &&
               !editor.apiKey.isEmpty();
    return !editor.apiKey.isEmpty();
}

QStringList selectedImageReferences(const BuilderEditorSnapshot& editor) {
    static const QSet<QString> imageSuffixes{"png", "jpg", "jpeg", "heic", "heif", "webp", "gif"};
    // The user's own paths are taken as they are; the suffix test applies only to files that come
    // from records.
    QStringList candidates = editor.mediaReferencePaths;
    if (editor.includeSelectedMediaAsReference) {
        for (const Clip& record : editor.previewSourceRecords())
            for (const QString& file : record.files)
                if (imageSuffixes.contains(QFileInfo(file).suffix().toLower())) candidates << file;
    }
    // The user's own picks come first, so they are the ones kept when more than three qualify.
    candidates.removeDuplicates();
    return candidates.mid(0, 3);
}

QString generatedFileStem(const QString& name) {
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]+"));
    // A name beginning with "-" reads as an option to the programs that are handed it.
    static const QRegularExpression leadingDashes(QStringLiteral("^-+"));
    // Dashes are stripped last because the replacement can create them: " My App" becomes
    // "-My-App" and then "My-App". A name with no allowed character ends up empty, which
    // newGeneratedFilePath handles.
    return QString(name).replace(unsafe, QStringLiteral("-")).remove(leadingDashes);
}

QString generatedMediaFolder(const QString& attachmentDirectory) {
    return QDir(attachmentDirectory).filePath(QStringLiteral("Generated"));
}

QString newGeneratedFilePath(const QString& folder, const QString& name, const QString& extension) {
    // Eight random hex digits keep outputs of the same name apart, as in "Bill-1A2B3C4D.png". The
    // extension is passed without its dot.
    const QString unique = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().left(8);
    QString stem = generatedFileStem(name);
    if (stem.isEmpty()) stem = QStringLiteral("generated");
    return QDir(folder).filePath(stem + u'-' + unique + u'.' + extension);
}

Result<QString> saveGeneratedMedia(const QByteArray& data, const QString& extension,
                                   const QString& attachmentDirectory, const QString& name) {
    const QString folder = generatedMediaFolder(attachmentDirectory);
    QString reason;
    // The folder has to exist before the file is written into it. Each step fills `reason` for its
    // own failure, and the codes tell them apart: 513 for the folder, 512 for the file.
    if (!AtomicFile::makeFolder(folder, &reason))
        return Failure{QStringLiteral("BuilderOutput"), 513, reason + u'.'};   // the folder and the system's reason
    const QString path = newGeneratedFilePath(folder, name, extension);
    if (!AtomicFile::write(path, data, &reason))
        return Failure{QStringLiteral("BuilderOutput"), 512,
                       QStringLiteral("The file “%1” could not be saved: %2").arg(QFileInfo(path).fileName(), reason)};
    return path;
}

}  // namespace nubo
