/*
 * Runs one generation from a snapshot of the editor and publishes its progress through the members
 * and changed(). generate() picks a road by format and template: image, video, a model request, or
 * local template filling. A road fills m_output and ends either in stop() with a message or in
 * finishRun(), which writes the HTML or PDF file where the format needs one. Replies come back
 * through callbacks that share the Run and check current() before touching the members, because
 * those belong to the newest run.
 */
#include "builder/output/OutputGenerator.h"

#include "ai/APIKeyText.h"
#include "ai/BuilderMediaGenerator.h"
#include "ai/SharedAIClient.h"
#include "builder/commands/BuilderFormulas.h"
#include "builder/output/AITextPDFCanvas.h"
#include "builder/output/GenerationInputs.h"
#include "builder/output/ModelSelection.h"
#include "builder/output/OutputKey.h"
#include "builder/output/TemplateTokenRules.h"
#include "builder/richtext/TemplateRichEditorController.h"
#include "core/AtomicFile.h"
#include "core/KeyStore.h"
#include "trigger/LiveTokens.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

namespace nubo {

// State of one run, kept alive by the callbacks' shared pointers, so the snapshot and records
// outlast generate() and do not follow later edits.
struct OutputGenerator::Run {
    quint64 number = 0;
    BuilderEditorSnapshot editor;
    QList<Clip> records;   // read once, shared by every step
    QString recordText;
};

// An empty resolver is replaced by expandLiveTemplateTokens, so templateRoad() can pass
// m_liveTokens on without testing it.
OutputGenerator::OutputGenerator(QObject* parent, LiveTokenResolver liveTokens)
    : QObject(parent), m_liveTokens(liveTokens ? std::move(liveTokens) : [](const QString& token) {
          return expandLiveTemplateTokens(token);
      }) {}

// An unchanged text emits nothing, which spares listeners a needless refresh; setOutput() keeps
// the same rule.
void OutputGenerator::setStatus(const QString& status) {
    if (status == m_status) return;
    m_status = status;
    emit changed();
}

void OutputGenerator::setOutput(const QString& output) {
    if (output == m_output) return;
    m_output = output;
    emit changed();
}

// absolutePath() drops the last path component, so "/p/one/Attachments" gives "/p/one/AIOutputs".
// The argument must come without a trailing slash, or the attachment folder itself would count as
// the parent.
QString OutputGenerator::pdfFolder(const QString& attachmentDirectory) {
    if (attachmentDirectory.isEmpty()) return {};
    return QDir::cleanPath(QFileInfo(attachmentDirectory).absolutePath() + u'/' + pdfFolderName);
}

// A stem can be empty, for instance when the key has only symbols, so the app's name and then
// "output" step in. The six UUID characters keep results with the same key apart: "INV-7" may give
// "INV-7-3FA9C1.pdf".
QString OutputGenerator::pdfFileName(const QString& shortcutKey, const QString& appName) {
    QString stem = generatedFileStem(shortcutKey);
    if (stem.isEmpty()) stem = generatedFileStem(appName);
    if (stem.isEmpty()) stem = QStringLiteral("output");
    return stem + u'-' + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().left(6) +
           QStringLiteral(".pdf");
}

QString OutputGenerator::sourceRecordText(const QList<Clip>& records) {
    QStringList lines;
    for (const Clip& record : records)
        lines << record.key + QStringLiteral(" — ") + record.name + QStringLiteral(": ") + record.text;
    return lines.join(u'\n');
}

QString OutputGenerator::inputLines(const BuilderEditorSnapshot& editor, const QList<Clip>& records) {
    QStringList collections(editor.selectedCollections.begin(), editor.selectedCollections.end());
    // Sorting by name fixes the numbering, so the same selection gives the same request text. The
    // line shows i + 1, while resolvedCollectionValue() gets the zero-based i.
    std::sort(collections.begin(), collections.end());
    QStringList lines;
    for (int i = 0; i < collections.size(); ++i)
        lines << QStringLiteral("Collection %1 (%2): ").arg(i + 1).arg(collections.at(i)) +
                     resolvedCollectionValue(collections.at(i), i, records, editor.collectionValues);
    // A variable without an entry still gets its line with nothing after the colon, because
    // value() then returns an empty string.
    for (const QString& variable : editor.variableList())
        lines << QStringLiteral("Variable ") + variable + QStringLiteral(": ") + editor.inputValues.value(variable);
    return lines.join(u'\n');
}

QString OutputGenerator::pageRequest(const BuilderEditorSnapshot& editor, const QString& recordText,
                                     const QString& inputs, const QString& summary) {
    // The requirements come from effectiveOutputPrompt(), so an app with a blank template still
    // sends its purpose.
    return QStringLiteral("Create a complete, responsive, accessible HTML page for ") + editor.name +
           QStringLiteral(". Return only a standalone HTML document with embedded CSS and no markdown fences. Use the "
                          "supplied information accurately and do not invent facts.\n\nPage requirements:\n") +
           effectiveOutputPrompt(editor) + QStringLiteral("\n\nFixed brand details:\n") + editor.predefinedDetails +
           QStringLiteral("\n\nSaved collection records:\n") + recordText + QStringLiteral("\n\nUser variables:\n") +
           inputs + QStringLiteral("\n\nCalculated values:\n") + summary;
}

QString OutputGenerator::textRequest(const BuilderEditorSnapshot& editor, const QString& recordText,
                                     const QString& inputs, const QString& summary) {
    // The reply is used as the finished result, only trimmed, and may be drawn into a PDF as it
    // is; hence the closing demand for nothing but the output.
    return QStringLiteral("Action: ") + editor.name + QStringLiteral("\nInstructions: ") +
           effectiveOutputPrompt(editor) + QStringLiteral("\nPredefined details: ") + editor.predefinedDetails +
           QStringLiteral("\nSelected collection records:\n") + recordText + QStringLiteral("\nVariable details:\n") +
           inputs + QStringLiteral("\nCalculated values:\n") + summary +
           QStringLiteral("\nReturn only the final finished output. Use only supplied data; do not invent missing "
                          "facts.");
}

// m_runs holds the number of the newest run, so a callback from an older run finds a mismatch and
// must leave the members alone.
bool OutputGenerator::current(const std::shared_ptr<Run>& run) const {
    return run->number == m_runs;
}

// Ends the run with a message. It sets m_status directly because setStatus() would stay silent on
// an unchanged text although busy has changed. Output already filled in is kept, so a text whose
// file could not be saved remains readable.
void OutputGenerator::stop(const QString& status) {
    m_busy = false;
    m_status = status;
    emit changed();
}

void OutputGenerator::generate(const BuilderEditorSnapshot& editor) {
    auto run = std::make_shared<Run>();
    // Raising the counter first makes all pending replies of earlier runs stale before their
    // output is cleared.
    run->number = ++m_runs;
    run->editor = editor;
    m_busy = true;
    m_status = workingStatus;
    m_output.clear();
    m_outputPath.clear();
    // Listeners must see the busy state and the cleared output now, since some roads finish or
    // fail before generate() returns.
    emit changed();

    run->records = editor.previewSourceRecords();
    run->recordText = sourceRecordText(run->records);
    const QString& format = editor.outputFormat;
    if (format == u"Image") return imageRoad(run);
    if (format == u"Video") return videoRoad(run);
    // Model requests carry the calculations as this one summary text; templates get the single
    // results by name from templateValueMap().
    const QString summary = resolveBuilderCalculations(editor.formulaRules, editor.inputValues).summary;
    // A page is written by the model only if the effective prompt holds no token. "A page about
    // our shop" goes to the model, while "Hello {{name}}" is filled in locally and wrapped as HTML
    // in finishRun().
    if (format == u"HTML" && !effectiveOutputPrompt(editor).contains(QLatin1String("{{")))
        return modelRoad(run, pageRequest(editor, run->recordText, inputLines(editor, run->records), summary),
                         pageTokens);
    // Tests the raw prompt and not the effective one, because templateRoad() renders editor.prompt
    // itself; a blank template therefore goes to the model with the app's purpose.
    if (editor.prompt.contains(QLatin1String("{{"))) return templateRoad(run);
    modelRoad(run, textRequest(editor, run->recordText, inputLines(editor, run->records), summary), textTokens);
}

void OutputGenerator::imageRoad(const std::shared_ptr<Run>& run) {
    const BuilderEditorSnapshot& editor = run->editor;
    // The optional ends with this function, so the callback below takes its own copy of the
    // profile.
    const auto profile = imageModelProfile(editor.modelProfiles, editor.imageModelProfileID);
    if (!profile) return stop(QStringLiteral("Add an OpenAI or Gemini image-generation profile in API configuration."));
    // The request starts once the keyring has answered, never waiting for it here.
    KeyStore::lookupCachedOrLater(profile->keyAccount, this, [this, run, profile = *profile](const KeyStore::Lookup& key) {
        if (!current(run)) return;
        // A failed lookup gets its own message here. One that merely yields no key goes on with an
        // empty value, which imageRoadWithKey() answers by asking for a key.
        if (key.status == SecretStore::Status::Error) return stop(keyUnreadableText);
        imageRoadWithKey(run, profile, key.value);
    });
}

// Images use the key stored for the image profile, unlike the video and model roads, which use
// editor.apiKey.
void OutputGenerator::imageRoadWithKey(const std::shared_ptr<Run>& run, const CollectionAIModelProfile& profile,
                                       const QString& key) {
    const BuilderEditorSnapshot& editor = run->editor;
    if (key.isEmpty())
        return stop(QStringLiteral("Add an API key for ") + profile.name +
                    QStringLiteral(" in API configuration to generate images."));
    // Rendered once and captured by the callback, so the caption shown later is exactly the prompt
    // that was sent.
    const QString prompt = renderLocalTemplate(effectiveOutputPrompt(editor), editor.predefinedDetails,
                                               run->recordText, templateValueMap(editor, run->records));
    const ImageRequest request{.provider = profile.provider,
                               .key = key,
                               .modelID = editor.imageModelID,
                               .prompt = prompt,
                               .referencePaths = selectedImageReferences(editor),
                               .aspectRatio = editor.mediaAspectRatio,
                               .resolution = editor.imageResolution};
    BuilderMediaGenerator::generateImage(request, this, [this, run, prompt](Result<QByteArray> image) {
        if (!current(run)) return;
        if (!image) return stop(failedPrefix + image.error());
        // Set before the save, so a failed save still leaves the prompt readable. The fixed words
        // also keep m_output from being empty, which finishRun() would report as an empty result.
        m_output = QStringLiteral("Generated image · ") + prompt;
        const auto saved = saveGeneratedMedia(image.value(), QStringLiteral("png"), run->editor.attachmentDirectory,
                                              run->editor.name);
        if (!saved) return stop(failedPrefix + saved.error());
        m_outputPath = saved.value();
        // For an image finishRun() has no file left to write and only reports the ready status.
        finishRun(run, std::nullopt);
    });
}

void OutputGenerator::videoRoad(const std::shared_ptr<Run>& run) {
    const BuilderEditorSnapshot& editor = run->editor;
    // Video runs on the app's selected model profile, not on the image profile, so it is that
    // profile's provider that must be Google or Gemini.
    if (!isGeminiProvider(selectedModel(editor.modelProfiles, editor.selectedModelProfileID).provider))
        return stop(QStringLiteral("Choose a Google Gemini model profile for video generation. Video API access can "
                                   "require a paid Google AI plan."));
    const QString prompt = renderLocalTemplate(effectiveOutputPrompt(editor), editor.predefinedDetails,
                                               run->recordText, templateValueMap(editor, run->records));
    // The video client streams its download straight into the Generated
    // folder; the finished file then takes the app's name.
    const QString folder = generatedMediaFolder(editor.attachmentDirectory);
    // The folder has to exist before the request, because the client writes into it; a failure
    // here ends the run before the long generation begins.
    if (QString reason; !AtomicFile::makeFolder(folder, &reason))
        return stop(failedPrefix + reason + u'.');   // the folder and the system's reason
    // The run stays busy; only the text changes, to warn that this format takes longer than the
    // others.
    setStatus(QStringLiteral("Generating video with ") + editor.videoModelID +
              QStringLiteral("… this can take a few minutes."));
    VideoRequest request;
    request.modelID = editor.videoModelID;
    request.key = editor.apiKey;
    request.prompt = prompt;
    request.referencePaths = selectedImageReferences(editor);
    request.aspectRatio = editor.mediaAspectRatio;
    request.outputDirectory = folder;
    BuilderMediaGenerator::generateVideo(request, this, [this, run, prompt, folder](Result<QString> written) {
        // The result is already a file at this point, so a superseded run deletes it instead of
        // leaving a video that no output path refers to.
        if (!current(run)) {
            if (written) QFile::remove(written.value());
            return;
        }
        if (!written) return stop(failedPrefix + written.error());
        m_output = QStringLiteral("Generated video · ") + prompt;
        QFile file(written.value());
        const QString path = newGeneratedFilePath(folder, run->editor.name, QStringLiteral("mp4"));
        if (!file.rename(path)) {
            // The message is read before remove(), which replaces the error state of the file
            // object.
            const QString reason = file.errorString();
            file.remove();
            return stop(failedPrefix + reason);
        }
        m_outputPath = path;
        finishRun(run, std::nullopt);
    });
}

// Serves pages and texts alike: the caller brings the finished request and the token limit, and
// finishRun() later tells the formats apart.
void OutputGenerator::modelRoad(const std::shared_ptr<Run>& run, const QString& request, int maxTokens) {
    const BuilderEditorSnapshot& editor = run->editor;
    SharedAIClient::generate(selectedModel(editor.modelProfiles, editor.selectedModelProfileID), editor.apiKey,
                             request, {}, maxTokens, this, [this, run](Result<QString> reply) {
                                 if (!current(run)) return;
                                 if (!reply) return stop(failedPrefix + reply.error());
                                 // A reply of nothing but whitespace becomes empty here and ends
                                 // with emptyStatus in finishRun().
                                 m_output = reply.value().trimmed();
                                 finishRun(run, std::nullopt);
                             });
}

// Fills the template without asking a model, so a plain text run is over before generate()
// returns.
void OutputGenerator::templateRoad(const std::shared_ptr<Run>& run) {
    const BuilderEditorSnapshot& editor = run->editor;
    // Unknown fields stop the run before rendering, and the status names them so the user can find
    // them in the template.
    const QStringList invalid =
        invalidTemplateTokens(editor.prompt, {editor.variableList(), editor.activeSlots(), editor.formulaRules});
    if (!invalid.isEmpty())
        return stop(QStringLiteral("Template has fields outside your configured inputs: ") +
                    invalid.join(QStringLiteral(", ")) +
                    QStringLiteral(". Remove them or set the matching input count."));
    // The rich twin counts only while it still holds the template's text: an
    // insert or an import changes the text without rewriting the RTF.
    std::optional<RichText> styled = TemplateRichEditorController::attributed(editor.templateRTFData);
    if (!styled || styled->plainText() != editor.prompt) {
        // The fallback gives the whole prompt one format at size 14. Styling from an outdated twin
        // is dropped for this run, not matched to the new text.
        RichTextFormat system;
        system.size = 14;
        styled = RichText(editor.prompt, system);
    }
    const RichText rendered = renderAttributedTemplate(*styled, editor.predefinedDetails, run->recordText,
                                                       templateValueMap(editor, run->records), m_liveTokens);
    // The plain text serves the display, the empty check and HTML; the styled version travels
    // along for the PDF.
    m_output = rendered.plainText();
    finishRun(run, rendered);
}

// Common last step of the successful roads, which must have filled m_output, and for media
// m_outputPath, beforehand. HTML is saved at once, a PDF is drawn in the background and completes
// later, and other formats just become ready.
void OutputGenerator::finishRun(const std::shared_ptr<Run>& run, const std::optional<RichText>& rich) {
    const BuilderEditorSnapshot& editor = run->editor;
    if (m_output.isEmpty()) return stop(emptyStatus);
    // Captures only this and is copied into the PDF callback, which runs after this function has
    // returned.
    auto ready = [this] {
        m_busy = false;
        m_status = readyStatus;
        emit changed();
    };
    if (editor.outputFormat == u"HTML") {
        // m_output becomes the wrapped page, so the shown output and the saved file hold the same
        // HTML.
        m_output = makeBuilderStandaloneHTML(m_output, editor.name, editor.templateStyle);
        const auto saved =
            saveGeneratedMedia(m_output.toUtf8(), QStringLiteral("html"), editor.attachmentDirectory, editor.name);
        if (!saved) return stop(failedPrefix + saved.error());
        m_outputPath = saved.value();
        return ready();
    }
    if (editor.outputFormat != u"PDF") return ready();

    // Taken from the snapshot, so the file name matches the values that filled the document even
    // if the editor has changed since.
    const QString key = shortcutKey(editor.activeSlots(), editor.collectionValues, editor.inputValues,
                                    editor.shortcutPrefix);
    emit changed();   // the text is there while the pages are drawn
    AITextPDFCanvas::makePDFInBackground(
        editor.name, m_output, editor.assetPath, editor.templateStyle, editor.predefinedDetails,
        editor.templateFontSize, editor.templateBold, editor.templateItalic, editor.templateUnderline,
        editor.templateFontColor, rich, this, [this, run, key, ready](QByteArray pdf) {
            // A newer run may have started while the pages were drawn; this PDF is then dropped
            // before anything is written.
            if (!current(run)) return;
            if (pdf.isEmpty()) return stop(failedPrefix + QStringLiteral("The PDF document could not be created."));
            const QString folder = pdfFolder(run->editor.attachmentDirectory);
            // An empty folder must not reach QDir, which would take it as the current working
            // directory.
            if (folder.isEmpty()) return stop(failedPrefix + QStringLiteral("No profile is open."));
            QString reason;
            if (!AtomicFile::makeFolder(folder, &reason)) return stop(failedPrefix + reason + u'.');
            const QString path = QDir(folder).filePath(pdfFileName(key, run->editor.name));
            if (!AtomicFile::write(path, pdf, &reason)) return stop(failedPrefix + reason);
            // Set only after the write has succeeded, so a failed write leaves the path empty, as
            // generate() cleared it.
            m_outputPath = path;
            ready();
        });
}

}  // namespace nubo
