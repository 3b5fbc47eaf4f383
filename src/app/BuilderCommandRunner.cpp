/*
 * Takes a typed command code to a saved shortcut through a chain of steps that share one run by
 * shared pointer. Slots are resolved to record texts and formulas first, then the model profile
 * and its key are fetched, then an image request, a text request or the filled-in template makes
 * the output. The key, the model's reply and the PDF arrive through callbacks, so what later steps
 * need is kept in the run, not in locals. A step hands on to the next or ends the run through
 * finish, and the store is written only in the last one.
 */
#include "app/BuilderCommandRunner.h"

#include "ai/AIModelProfileStore.h"
#include "ai/APIKeyText.h"
#include "ai/SharedAIClient.h"
#include "builder/commands/BuilderCandidateCache.h"
#include "builder/commands/BuilderFormulas.h"
#include "builder/commands/BuilderStoreKeys.h"
#include "builder/output/AITextPDFCanvas.h"
#include "builder/output/ModelSelection.h"
#include "builder/richtext/TemplateRichEditorController.h"
#include "core/AtomicFile.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "core/NotificationCenter.h"
#include "core/SayOnceWritten.h"
#include "core/TriggerGrammar.h"
#include "trigger/LiveTokens.h"
#include "trigger/UsageMetrics.h"
#include "ui/IsolatedText.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace nubo {

namespace keys = builderStore;

namespace {

// Serves twice: as the slot kind that is looked up among the records, and as the stem of the
// numbered value names such as "collection1".
const QString collectionKind = QStringLiteral("collection");

// Gives one "name: value" line per field with no trailing newline, and an empty string for a
// record without fields.
QString fieldLines(const QMap<QString, QString>& values) {
    QStringList lines;
    // QMap orders its keys by code unit: the case-sensitive order the entries list.
    for (auto it = values.cbegin(); it != values.cend(); ++it) lines << it.key() + QStringLiteral(": ") + it.value();
    return lines.join(u'\n');
}

// Only the clip's key is stripped of trigger characters; the value is compared as it was typed,
// ignoring case.
bool hasCodeOrName(const Clip& clip, const QString& value) {
    return withoutTriggerCharacters(clip.key).compare(value, Qt::CaseInsensitive) == 0 ||
           clip.name.compare(value, Qt::CaseInsensitive) == 0;
}

// The closing instruction of a text request for the output type.
QString formatInstruction(const QString& format) {
    // The comparisons are case-sensitive and rely on produce having lowercased the format.
    if (format == u"whatsapp")
        return QStringLiteral("Format as a concise WhatsApp-ready message and use a few fitting emoticons. Preserve "
                              "all names and numbers exactly.");
    if (format == u"email")
        return QStringLiteral("Format as an email with a suitable subject and readable paragraphs. Preserve all "
                              "names and numbers exactly.");
    return QStringLiteral("Return only the finished content.");
}

}  // namespace

// One run's state; callbacks share it, so two runs never see each other's values.
struct BuilderCommandRunner::Run {
    // The code as typed, reported back when no command could be recognised from it.
    QString trigger;
    CustomBuilderCommand command;
    // What the formulas can refer to; one slot is entered under more than one name.
    QMap<QString, QString> values;
    // One headed block per collection slot, in slot order.
    QStringList recordEntries;
    // Files of every resolved record or clip, of whatever type; only an image request uses them,
    // and it filters them first.
    QStringList referencePaths;
    BuilderCalculationResult calculation;
    QString recordsBlock;
    QString variablesBlock;
    // Lowercased copy of the command's format, which the later steps branch on.
    QString format;
    CollectionAIModelProfile profile;
    // Stays empty when there is no key and also when the key could not be read; keyUnreadable
    // tells the two apart.
    QString apiKey;
    bool keyUnreadable = false;   // the keyring could not give the key
    QString profileFolder;   // the signed-in profile the command was read against
    // Decides whether finish reports the command's own key or the typed trigger.
    bool recognised = false;
    bool finished = false;
};

// An empty recordMetric is allowed, as store tests it before calling.
BuilderCommandRunner::Services BuilderCommandRunner::desktopServices(
    std::function<void(const QString&, qint64)> recordMetric) {
    return Services{
        .loadProfiles = [] { return AIModelProfileStore::load(); },
        .loadKey = [](const QString& account, QObject* context, std::function<void(KeyStore::Lookup)> done) {
            KeyStore::lookupCachedOrLater(account, context, std::move(done));
        },
        .generateText = [](const CollectionAIModelProfile& profile, const QString& key, const QString& prompt,
                           int maxTokens, QObject* context, TextDone done) {
            SharedAIClient::generate(profile, key, prompt, {}, maxTokens, context, std::move(done));
        },
        .generateImage = [](const ImageRequest& request, QObject* context, ImageDone done) {
            BuilderMediaGenerator::generateImage(request, context, std::move(done));
        },
        .recordMetric = std::move(recordMetric),
        .liveTokens = [](const QString& token) { return expandLiveTemplateTokens(token); }};
}

BuilderCommandRunner::BuilderCommandRunner(DB& db, Defaults& defaults, Services services, QObject* parent)
    : QObject(parent), m_db(db), m_defaults(defaults), m_services(std::move(services)),
      m_candidates(std::make_unique<BuilderCandidateCache>(db)) {}

// Defined here and not in the header because the unique_ptr needs the complete
// BuilderCandidateCache to delete it, and the header only declares that class.
BuilderCommandRunner::~BuilderCommandRunner() = default;

void BuilderCommandRunner::observeNotifications() {
    notifications::observe<notifications::BuilderGenerateShortcut>(
        this, [this](const notifications::BuilderGenerateShortcut& n) { generateBuilderShortcut(n.trigger); });
}

// Cleans the key one character at a time, strips the front, then trims the end until its UTF-8
// form fits the byte limit, removing a surrogate pair as a whole so no half character stays. For
// the key "/a/b" and ".png" the base goes from "-a-b" to "a-b", and the result looks like
// "a-b-1A2B3C.png".
QString BuilderCommandRunner::outputFileName(const QString& key, const QString& extension) {
    QString base;
    for (const QChar c : key) base += c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f ? u'-' : c;
    // Neither hidden nor read as an option by the programs the file is handed to.
    while (base.startsWith(u'.') || base.startsWith(u'-')) base.remove(0, 1);
    // Six hex digits of a fresh UUID keep a new output from taking the name of an earlier one of
    // the same command. The suffix is not counted in the byte limit.
    const QString suffix = u'-' + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().left(6) + extension;
    while (base.toUtf8().size() > mostFileNameBytes) base.chop(base.size() >= 2 && base.back().isLowSurrogate() ? 2 : 1);
    // Reached by an empty key or one made up only of dots, dashes and characters turned into
    // dashes, such as "..".
    if (base.isEmpty()) base = QStringLiteral("output");
    return base + suffix;
}

void BuilderCommandRunner::finish(const std::shared_ptr<Run>& run, const QString& status) {
    // The first status wins; a later call for the same run posts nothing, which keeps the report
    // to one per run.
    if (run->finished) return;
    run->finished = true;
    const QString key = run->recognised ? run->command.key : run->trigger;
    NotificationCenter::shared().post(notifications::wexaBuilderGenerationFinished,
                                      {{QStringLiteral("status"), status}, {QStringLiteral("key"), key}});
}

void BuilderCommandRunner::generateBuilderShortcut(const QString& trigger) {
    auto run = std::make_shared<Run>();
    run->trigger = trigger;
    // Noted before any waiting starts, so that store can tell whether the profile was switched in
    // the meantime.
    run->profileFolder = m_db.dir();
    const auto command = m_candidates->recognise(trigger, m_defaults);
    // resolveSlots reads slotValues by the index of slotKinds, so lists of unequal length must not
    // get past this point.
    if (!command || command->slotValues.size() != command->slotKinds.size() || !command->isComplete()) {
        finish(run, incompleteStatus);
        return;
    }
    // The run owns a copy, since its callbacks may come long after this call has returned.
    run->command = *command;
    run->recognised = true;
    resolveSlots(run);
}

// Fills the run's values, record entries and reference files slot by slot, then the calculations
// and the two text blocks built from them. A collection slot must lead to exactly one record or
// clip; otherwise the run ends here, before any key is fetched or request sent.
void BuilderCommandRunner::resolveSlots(const std::shared_ptr<Run>& run) {
    const CustomBuilderCommand& command = run->command;
    // Counts collection slots only: with the kinds text, collection, collection, the second and
    // third slots become "collection1" and "collection2".
    int ordinal = 0;
    for (qsizetype i = 0; i < command.slotKinds.size(); ++i) {
        const QString value = command.slotValues.at(i).trimmed();
        const QString& name = command.slotNames.at(i);
        if (command.slotKinds.at(i) != collectionKind) {
            run->values.insert(name, value);
            // A second spelling for formulas: a slot named "Due Date" is also found as "duedate".
            run->values.insert(name.toLower().remove(u' '), value);
            continue;
        }
        ++ordinal;
        // Matches are gathered before deciding, because the number of them matters: one is used,
        // several end the run, none leads on to the clips.
        QList<const CollectionRecord*> records;
        for (const CollectionRecord& record : m_db.collectionRecords()) {
            if (record.collection.compare(name, Qt::CaseInsensitive) != 0) continue;
            if (record.alias.compare(value, Qt::CaseInsensitive) == 0 || record.name.compare(value, Qt::CaseInsensitive) == 0)
                records << &record;
        }
        QString recordText;
        // Picking one of several matches could put the wrong person's or firm's data into the
        // output, so the run stops instead.
        if (records.size() > 1) {
            finish(run, QStringLiteral("The alias ‘%1’ matches multiple records in %2. Rename an alias so each record "
                                       "is unique, then try again.")
                            .arg(value, name));
            return;
        }
        if (records.size() == 1) {
            const CollectionRecord& record = *records.first();
            recordText = record.name + u'\n' + fieldLines(record.values);
            run->recordEntries << name + QStringLiteral(" record · ") + record.alias + QStringLiteral(":\n") + recordText;
            // Added in slot order, which later decides which pictures are kept when there are more
            // than the limit.
            run->referencePaths << record.files;
        } else {
            // Clips filed in the collection are consulted only when no record matched, so a record
            // takes precedence over a clip of the same name.
            QList<const Clip*> clips;
            for (const Clip& clip : m_db.clips()) {
                if (clip.inCollection(name) && hasCodeOrName(clip, value)) clips << &clip;
            }
            if (clips.size() > 1) {
                finish(run, QStringLiteral("‘%1’ is ambiguous in %2. Choose a unique record alias.").arg(isolatedText(value), isolatedText(name)));
                return;
            }
            if (clips.isEmpty()) {
                finish(run, QStringLiteral("No record with alias ‘%1’ was found in %2. Add or select the exact record, "
                                           "then try again.")
                                .arg(value, name));
                return;
            }
            const Clip& clip = *clips.first();
            recordText = clip.name + u'\n' + clip.text;
            run->recordEntries << name + QStringLiteral(" record · ") + clip.key + QStringLiteral(":\n") + recordText;
            run->referencePaths << clip.files;
        }
        // Insert replaces an earlier entry: with two slots from one collection, the collection's
        // name ends up holding the second record, while the numbered names keep both.
        run->values.insert(collectionKind + QString::number(ordinal), recordText);
        run->values.insert(name.toLower(), recordText);
    }

    // Formulas are stored per app; an app without any yields an empty string.
    const QString formulas = m_defaults.stringValue(keys::perApp(keys::calculations, command.app)).value_or(QString());
    // Has to follow the loop, as a formula may use the value of any slot.
    run->calculation = resolveBuilderCalculations(formulas, run->values);
    const QString& summary = run->calculation.summary;
    run->recordsBlock = run->recordEntries.join(QStringLiteral("\n\n"));
    // The summary joins both blocks, so the results reach a prompt or template whichever block it
    // shows.
    if (!summary.isEmpty()) run->recordsBlock += QStringLiteral("\n\nCalculated values:\n") + summary;
    QStringList slotLines;
    for (qsizetype i = 0; i < command.slotNames.size(); ++i)
        slotLines << command.slotNames.at(i) + QStringLiteral(": ") + command.slotValues.at(i);
    // Lists all slots with their values as typed, so a collection slot shows its alias here and
    // its full record in the records block.
    run->variablesBlock = slotLines.join(u'\n');
    if (!summary.isEmpty()) run->variablesBlock += QStringLiteral("\nCalculated values:\n") + summary;
    produce(run);
}

// Settles the format and the model profile, then waits for the key. The profile id comes from the
// current setting, else the legacy one, else the starter profile.
void BuilderCommandRunner::produce(const std::shared_ptr<Run>& run) {
    const CustomBuilderCommand& command = run->command;
    run->format = command.format.toLower();
    const QString wanted = m_defaults.stringValue(QLatin1String(keys::selectedAIModelProfile))
                               .value_or(m_defaults.stringValue(QLatin1String(keys::legacySelectedProfile))
                                             .value_or(CollectionAIModelProfile::starter().id));
    // Remains in use when the wanted id is not among the loaded profiles, for instance after that
    // profile was deleted.
    run->profile = CollectionAIModelProfile::starter();
    for (const CollectionAIModelProfile& profile : m_services.loadProfiles()) {
        if (profile.id == wanted) {
            run->profile = profile;
            break;
        }
    }
    // The callback holds the run by shared pointer, which keeps it alive while the keyring waits
    // to be unlocked.
    m_services.loadKey(run->profile.keyAccount, this, [this, run](const KeyStore::Lookup& found) {
        // Only an error counts as unreadable. A key that simply does not exist leaves apiKey
        // empty, and the user is then asked to add one where a key is required.
        run->keyUnreadable = found.status == SecretStore::Status::Error;
        if (found.status == SecretStore::Status::Ok) run->apiKey = found.value;
        produceWithKey(run);
    });
}

// Chooses how the output is made: the image format always asks the image model, a prompt without
// "{{" has the text model write the content, and any other prompt is filled in locally as a
// template.
void BuilderCommandRunner::produceWithKey(const std::shared_ptr<Run>& run) {
    const CustomBuilderCommand& command = run->command;
    // Held by value in the request callbacks, which outlive this function, so it captures the run
    // and not a reference to it.
    const auto failed = [this, run](const Failure& failure) {
        finish(run, QStringLiteral("Generation failed: ") + failure.message);
    };

    if (run->format == u"image") {
        // Tested before the empty key: an unreadable key is empty too, and the user would be told
        // to add one that already exists.
        if (run->keyUnreadable) return finish(run, keyUnreadableText);
        if (run->apiKey.isEmpty()) return finish(run, QStringLiteral("Add an API key in API configuration to create an image."));
        const QString prompt =
            QStringLiteral("Create the image requested by this app action. Follow the saved app instructions and "
                           "template. Use selected record images as visual references when provided. Do not add "
                           "unrelated text.\n\nAction: ") +
            command.app + QStringLiteral("\nInstructions: ") + command.prompt + QStringLiteral("\nFixed details: ") +
            command.details + QStringLiteral("\nSelected records:\n") + run->recordsBlock +
            QStringLiteral("\nVariables:\n") + run->variablesBlock + QStringLiteral("\nCalculated values:\n") +
            run->calculation.summary;
        const bool gemini = isGeminiProvider(run->profile.provider);
        // The helper filters a list of profiles; given just this one, an empty answer means it
        // cannot make images.
        if (imageModelProfiles({run->profile}).isEmpty())
            return finish(run, QStringLiteral("Choose an OpenAI or Google Gemini image model in API configuration."));
        // Captures by reference and is therefore used only within this call, never in the reply's
        // callback.
        auto stored = [&](const char* field) { return m_defaults.stringValue(keys::perApp(field, command.app)); };
        // The first setting present wins: the app's default image model, then its image model,
        // then a fallback that fits the provider.
        const QString model = stored(keys::defaultImageModel)
                                  .value_or(stored(keys::imageModel)
                                                .value_or(gemini ? QStringLiteral("gemini-3.1-flash-image")
                                                                 : QStringLiteral("gpt-image-2.5-flare")));
        // Keeps the first three distinct paths that exist as files and have a picture suffix in
        // any case. From a.PNG, b.pdf, a.PNG, c.jpg it keeps a.PNG and c.jpg.
        QStringList references;
        static const QStringList imageSuffixes{"png", "jpg", "jpeg", "heic", "webp"};
        for (const QString& path : run->referencePaths) {
            const QFileInfo file(path);
            if (references.size() == mostReferenceImages) break;
            if (!references.contains(path) && file.isFile() && imageSuffixes.contains(file.suffix().toLower()))
                references << path;
        }
        const ImageRequest request{.provider = run->profile.provider,
                                   .key = run->apiKey,
                                   .modelID = model,
                                   .prompt = prompt,
                                   .referencePaths = references,
                                   .aspectRatio = stored(keys::defaultMediaAspectRatio).value_or(QStringLiteral("1:1")),
                                   .resolution = stored(keys::defaultImageResolution).value_or(QStringLiteral("2K"))};
        m_services.generateImage(request, this, [this, run, failed](Result<QByteArray> image) {
            if (!image) return failed(image.failure());
            // An image has neither text nor rich text; store exempts this format from its check
            // for empty text.
            save(run, {}, std::nullopt, image.value());
        });
        return;
    }

    // Without a placeholder there is nothing to fill in, so the content must come from the model
    // and a key is required.
    if (!command.prompt.contains(QLatin1String("{{"))) {
        if (run->keyUnreadable) return finish(run, keyUnreadableText);
        if (run->apiKey.isEmpty())
            return finish(run, QStringLiteral("Add an API key for the selected model in API configuration."));
        const QString prompt =
            QStringLiteral("App action: ") + command.app + QStringLiteral("\nOutput type: ") + command.format +
            QStringLiteral("\nInstructions: ") + command.prompt + QStringLiteral("\nPredefined details: ") +
            command.details + QStringLiteral("\nOnly these exact selected records:\n") + run->recordsBlock +
            QStringLiteral("\nConfigured variable values:\n") + run->variablesBlock +
            QStringLiteral("\nCreate the requested output using only supplied record fields and variable values. "
                           "Never invent names, addresses, taxes, legal terms, bank data, dates, amounts, IDs, or "
                           "other facts. ") +
            formatInstruction(run->format);
        m_services.generateText(run->profile, run->apiKey, prompt, textTokens, this,
                                [this, run, failed](Result<QString> reply) {
                                    if (!reply) return failed(reply.failure());
                                    save(run, reply.value().trimmed(), std::nullopt, {});
                                });
        return;
    }

    // Used for the plain prompt when the command has no rich text that can be decoded.
    RichTextFormat templateFont;
    templateFont.size = 14;
    const RichText templateText =
        TemplateRichEditorController::attributed(command.richTextData).value_or(RichText(command.prompt, templateFont));
    // Works without a model or a key, from the records, the calculated values and the live tokens.
    const RichText rendered = renderAttributedTemplate(templateText, command.details, run->recordsBlock,
                                                       run->calculation.values, m_services.liveTokens);
    const QString output = rendered.plainText();
    const bool whatsapp = run->format == u"whatsapp";
    // The model only polishes messages and emails here. Other formats, or a run without a usable
    // key, keep the filled-in template as it is, so a missing key is no failure on this path.
    if ((!whatsapp && run->format != u"email") || run->apiKey.isEmpty()) return save(run, output, rendered, {});
    const QString prompt =
        QStringLiteral("Format this supplied content as a ") +
        (whatsapp ? QStringLiteral("WhatsApp-ready message with a few appropriate emoticons")
                  : QStringLiteral("professional email with a subject and clear paragraphs")) +
        QStringLiteral(". Preserve every fact, name, date, amount, and link exactly. Do not add details. Return only "
                       "the formatted result.\n\n") +
        output;
    m_services.generateText(run->profile, run->apiKey, prompt, formattingTokens, this,
                            [this, run, failed, rendered](Result<QString> reply) {
                                if (!reply) return failed(reply.failure());
                                save(run, reply.value().trimmed(), rendered, {});
                            });
}

// Turns the output into the bytes of its file. Rich text matters only to the PDF; the other
// formats use the plain text or the image.
void BuilderCommandRunner::save(const std::shared_ptr<Run>& run, const QString& text,
                                const std::optional<RichText>& rich, const QByteArray& image) {
    const CustomBuilderCommand& command = run->command;
    const QString& format = run->format;
    // Left empty for formats without a file, such as "whatsapp" and "email"; store takes that as
    // the sign to keep the text in the shortcut itself.
    QString extension;
    QByteArray contents;
    if (format == u"image") {
        extension = QStringLiteral(".png");
        contents = image;
    } else if (format == u"html") {
        extension = QStringLiteral(".html");
        contents = makeBuilderStandaloneHTML(text, command.app, command.templateStyle).toUtf8();
    } else if (format == u"pdf") {
        // The pages are drawn off the main thread; a document that does not
        // open arrives empty and is never stored as the result.
        AITextPDFCanvas::makePDFInBackground(
            command.app, text, command.assetPath, command.templateStyle, command.details, command.fontSize,
            command.bold, command.italic, command.underline, command.fontColor, rich, this,
            [this, run, text](QByteArray pdf) {
                // The check comes before store, so an earlier result under the same code stays in
                // place when drawing fails.
                if (pdf.isEmpty())
                    return finish(run, QStringLiteral("Generation failed: The PDF document could not be created."));
                store(run, text, QStringLiteral(".pdf"), pdf);
            });
        return;
    }
    store(run, text, extension, contents);
}

// Checks the profile, writes the file, and only then changes the collections and clips, so a
// failed write ends the run with the earlier shortcut untouched.
void BuilderCommandRunner::store(const std::shared_ptr<Run>& run, const QString& text, const QString& extension,
                                 const QByteArray& contents) {
    // The request (and the pages) took a while: a result made from one
    // account's records never lands in the profile of whoever is signed in now.
    if (m_db.dir().isEmpty() || m_db.dir() != run->profileFolder) return finish(run, profileChangedStatus);
    const CustomBuilderCommand& command = run->command;
    const QString& format = run->format;
    QStringList files;
    if (!extension.isEmpty()) {
        const QString folder = QDir(m_db.dir()).filePath(DB::attachmentsFolder);
        QString failure;   // for the folder, its path and the system's reason
        if (!AtomicFile::makeFolder(folder, &failure)) return finish(run, QStringLiteral("Generation failed: ") + failure + u'.');
        const QString path = QDir(folder).filePath(outputFileName(command.key, extension));
        if (!AtomicFile::write(path, contents, &failure))
            return finish(run, QStringLiteral("Generation failed: ") + failure);
        files << path;
    }
    if (format != u"image" && text.trimmed().isEmpty()) return finish(run, QStringLiteral("No output was generated."));

    // A command that names no output collection files its result under its app's name.
    const QStringList outputs = command.outputCollections.isEmpty() ? QStringList{command.app} : command.outputCollections;
    // Taken ahead of both store writes below, so the wait at the end covers the collections as
    // well as the clips.
    const FileQueue::Mark before = m_db.writeMark();
    QStringList collections = m_db.collections();
    for (const QString& name : outputs) {
        // Compares with the growing list, so "Letters" and "letters" among the outputs add one
        // collection, not two.
        if (!collections.contains(name, Qt::CaseInsensitive)) collections << name;
    }
    // The list can only have grown, so an unequal size means something was added; otherwise the
    // write is spared.
    if (collections.size() != m_db.collections().size()) m_db.setCollections(collections);

    // With a file the text is left empty and the file is pasted directly; without one the text is
    // the content. The name joins app and values, as in "Invoice · Acme · 3".
    Clip clip{.key = normalizedTrigger(u'/' + command.key),
              .name = command.slotValues.isEmpty()
                          ? command.app
                          : command.app + QStringLiteral(" · ") + command.slotValues.join(QStringLiteral(" · ")),
              .text = files.isEmpty() ? text : QString(),
              .group = outputs.first(),
              .files = files,
              .directMediaPaste = !files.isEmpty()};
    // A single output is already covered by group, so the list is filled only from two on.
    if (outputs.size() >= 2) clip.groups = outputs;
    // One write with the older result gone and the new one in front: a failure
    // between two writes can never leave neither.
    QList<Clip> clips = m_db.clips();
    // Uses the normalized key and ignores case, so running the command again replaces its last
    // result instead of adding a second clip under the same code.
    clips.removeIf([&](const Clip& old) { return old.key.compare(clip.key, Qt::CaseInsensitive) == 0; });
    clips.prepend(clip);
    m_db.setClips(std::move(clips));
    // Calling an empty std::function would throw, hence the test.
    if (m_services.recordMetric) m_services.recordMetric(UsageMetrics::liveOutputs, 1);
    // "Ready" only once the shortcut is on disk.
    sayOnceWritten(m_db, before, this, files.isEmpty() ? textStatus : fileStatus,
                   [this, run](const QString& text) { finish(run, text); });
}

}  // namespace nubo
