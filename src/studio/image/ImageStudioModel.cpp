/*
 * Keeps the state of an image generation form and drives its requests. appear() resets the form
 * from the config, the setters change it and emit changed(), and generate() sends a request whose
 * answer goes through finishGeneration() to a PNG on disk and, with auto-save on, to a clip.
 * Prompt edits, dictation and polished rewrites all go through setPrompt(), which keeps the
 * suggested code and name in step until the user edits either. Late answers are expected: counters
 * for key lookups, key writes and generations, and a copy of the sent prompt, decide whether a
 * callback still applies.
 */
#include "studio/image/ImageStudioModel.h"

#include "ai/APIKeyText.h"
#include "ai/BuilderMediaGenerator.h"
#include "ai/HttpTransport.h"
#include "ai/ProviderEndpoints.h"
#include "collection_builder/CollectionResearch.h"
#include "core/AtomicFile.h"
#include "core/AttachmentCopy.h"
#include "core/KeyStore.h"
#include "core/TextCharacters.h"
#include "core/TriggerGrammar.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QUuid>

#include <algorithm>

namespace nubo {

namespace {

// Combining marks count as part of a word, so an "e" followed by a separate accent does not split
// the word in two.
bool wordCharacter(char32_t c) {
    const auto category = QChar::category(c);
    return QChar::isLetterOrNumber(c) || category == QChar::Mark_NonSpacing ||
           category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing;
}

// Where the last character as a person sees it begins. Only the tail is
// read: no character is longer than that, and prompts can be long.
qsizetype lastCharacterStart(const QString& text) {
    // Positions are counted in UTF-16 units: a text of 100 units is read from unit 36, a text of
    // 64 or fewer from its start.
    const qsizetype start = std::max<qsizetype>(0, text.size() - 64);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.mid(start));
    // From the end, one step back is the start of the last character. The finder gives -1 when
    // there is no boundary before it, as in an empty text, and the clamp turns that into 0.
    finder.toEnd();
    return start + std::max<qsizetype>(0, finder.toPreviousBoundary());
}

// The polished prompt of a rewrite reply, or the status text that says why there is none.
Result<QString> rewrittenPrompt(const HttpResponse& response) {
    // Takes everything it needs from the response and touches no model state, so it can run apart
    // from the model. The checks go from the outside in: transport, HTTP status, JSON syntax, JSON
    // shape, then the text itself, so the message names the first thing that failed.
    const auto failed = [](const QString& message) { return Failure{BuilderMediaGenerator::errorDomain, 1, message}; };
    if (response.transportError) return failed(QStringLiteral("Could not rewrite prompt: ") + response.transportError->message);
    if (!response.isSuccess()) return failed(ImageStudioModel::rewriteFailedMessage);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &error);
    if (error.error != QJsonParseError::NoError) return failed(QStringLiteral("Could not rewrite prompt: ") + error.errorString());
    if (!document.isObject()) return failed(ImageStudioModel::rewriteFailedMessage);
    const QString text = CollectionResearch::outputText(document.object()).trimmed();
    if (text.isEmpty()) return failed(QStringLiteral("The AI returned an empty prompt."));
    return text;
}

}  // namespace

ImageStudioModel::ImageStudioModel(ImageStudioConfig config, QObject* parent)
    : QObject(parent), m_config(std::move(config)) {
    // Single shot, so a pause in typing leads to one flush and the timer then rests until setKey()
    // starts it again.
    m_keySave.setSingleShot(true);
    m_keySave.setInterval(keySaveDelayMs);
    connect(&m_keySave, &QTimer::timeout, this, &ImageStudioModel::flushKey);
}

// flushKey() clears the dirty flag when it hands a key over, so only a key still waiting for its
// pause, or one that was refused, is written here.
ImageStudioModel::~ImageStudioModel() {
    // Nobody reads the message any more: a waiting key is written without a word.
    if (m_keyDirty) KeyStore::saveLater(m_key, keyAccount);
}

void ImageStudioModel::appear() {
    loadKey();
    m_destinationCollection = m_config.defaultCollection;
    m_imageTask = m_config.defaultTask;
    m_prompt = m_config.initialPromptText;
    promptChangeRule();
    // promptChangeRule() returns early once the user has edited the code or name, so the code is
    // taken from the initial prompt here in either case.
    m_shortcut = suggestedShortcut();
    m_references.clear();
    // Paths that are not existing files are skipped without using up a place, so later valid ones
    // can still fill the list.
    for (const QString& path : m_config.initialReferencePaths)
        if (m_references.size() < maxReferences && QFileInfo(path).isFile()) m_references << path;
    emit promptChanged();
    emit changed();
}

// A locked keyring may wait for its unlock prompt: the key field shows it is
// loading, and a key typed meanwhile wins over the stored one.
void ImageStudioModel::loadKey() {
    // Shared by the cached and the delayed answer. On success it emits nothing itself: appear()
    // emits for the cached case, the lookup callback for the delayed one.
    const auto apply = [this](const KeyStore::Lookup& found) {
        m_keyLoading = false;
        m_key = found.status == SecretStore::Status::Ok ? found.value : QString();
        // The field is empty then, but not because no key was stored.
        if (found.status == SecretStore::Status::Error) setMessage(keyUnreadableText);
    };
    // Raised before the cache is asked, so a lookup still under way from an earlier call is
    // dropped even when this call is answered at once.
    const auto generation = ++m_keyGeneration;
    if (const auto known = KeyStore::cached(keyAccount)) return apply(*known);
    if (m_keyDirty) return;   // the typed key is on its way to the keyring
    m_keyLoading = true;
    m_key.clear();
    KeyStore::lookupLater(keyAccount, this, [this, generation, apply](const KeyStore::Lookup& found) {
        // The user has typed a key or a newer load has begun since this lookup started; applying
        // it would overwrite the newer value.
        if (generation != m_keyGeneration) return;
        apply(found);
        emit changed();
    });
}

// Hands a waiting key to the keyring now. The timer calls it after a typing pause; a direct call
// cancels that pending shot, so the same key is not written twice.
void ImageStudioModel::flushKey() {
    m_keySave.stop();
    if (!m_keyDirty) return;
    // Dirty until the keyring has it: a refused key is tried again at the next pause or hide.
    const auto generation = ++m_keyWrites;
    // The callback carries the number of its own write. If write 1 answers after write 2 has
    // begun, 1 no longer equals m_keyWrites and its result is ignored.
    KeyStore::saveLater(m_key, keyAccount, this, [this, generation](bool saved) {
        if (generation != m_keyWrites) return;   // a newer key is on its way
        if (!saved) {
            m_keyDirty = true;
            // Refused again as the user goes on typing is no news: the page stays where they type.
            if (m_message != keyRefusedMessage) setMessage(keyRefusedMessage);
            // Must follow setMessage(), which clears this flag.
            m_showsKeyFailure = true;
            return;
        }
        // Clears the message only if it is still the key failure: any other text set through
        // setMessage() has already lowered the flag, and stays.
        if (m_showsKeyFailure) setMessage(QString());
    });
    // The key counts as handed over from here; a later refusal in the callback or a new key from
    // setKey() raises the flag again.
    m_keyDirty = false;
}

// Raising the generation makes a stored key that arrives later lose to the typed one, and the
// loading state ends because nothing is awaited any more.
void ImageStudioModel::setKey(const QString& key) {
    if (key == m_key) return;
    ++m_keyGeneration;
    m_keyLoading = false;
    m_key = key;
    // The keyring is slow: one write once typing pauses, never one per key.
    m_keyDirty = true;
    // Starting a running timer begins its interval anew, which is what holds the write back until
    // typing pauses.
    m_keySave.start();
    emit changed();
}

// An unchanged prompt returns before any signal, so a view that writes its text back on
// promptChanged() does not loop.
void ImageStudioModel::setPrompt(const QString& prompt) {
    if (prompt == m_prompt) return;
    m_prompt = prompt;
    promptChangeRule();
    emit promptChanged();
    emit changed();
}

// Takes either one of three marker words, which must match exactly, or literal text. Edits happen
// at the end of the prompt, and setPrompt() then applies the result with its usual rules and
// signals.
void ImageStudioModel::applyPromptInput(const QString& text, const std::function<QString()>& pastedText) {
    QString next = m_prompt;
    if (text == u"__BACKSPACE__") {
        if (next.isEmpty()) return;
        // Cuts a whole visible character, not one unit: for "ab" plus an emoji stored as a
        // surrogate pair the size is 4 and the cut is at 2, so no half pair is left.
        next.truncate(lastCharacterStart(next));
    } else if (text == u"__NEWLINE__") {
        next += u'\n';
    } else if (text == u"__PASTE__") {
        // The callback runs only for a paste, so other input never reads the pasted text. A null
        // callback counts as an empty paste and changes nothing.
        const QString pasted = pastedText ? pastedText() : QString();
        if (pasted.isEmpty()) return;
        next += pasted;
    } else {
        next += text;
    }
    setPrompt(next);
}

void ImageStudioModel::promptChangeRule() {
    if (m_shortcutEdited) return;
    // Only the user's own edit of the code or name stops them following the prompt.
    m_shortcut = suggestedShortcut();
    m_shortcutName = leftCharacters(m_prompt.trimmed(), 50);
}

void ImageStudioModel::setImageTask(const QString& task) {
    if (task == m_imageTask) return;
    m_imageTask = task;
    emit changed();
}

void ImageStudioModel::setImageModelID(const QString& id) {
    if (id == m_imageModelID) return;
    m_imageModelID = id;
    emit changed();
}

// The new state is stored before the callback runs, so a callback that reads the model sees it.
// Leaving edit mode calls onPromptFocus, the same callback that startDictation() uses.
void ImageStudioModel::setEditingPrompt(bool on) {
    if (on == m_editingPrompt) return;
    m_editingPrompt = on;
    if (on) {
        if (m_config.onPromptEdit) m_config.onPromptEdit();
    } else if (m_config.onPromptFocus) {
        m_config.onPromptFocus();
    }
    emit changed();
}

// The code is stored as typed; it is cleaned only when used, by uniqueShortcut() for an automatic
// save or manualCode() for a manual one.
void ImageStudioModel::setShortcut(const QString& code) {
    if (code == m_shortcut) return;
    m_shortcut = code;
    m_shortcutEdited = true;
    emit changed();
}

// A name edited by hand also stops the code from following the prompt, as both share one flag.
void ImageStudioModel::setShortcutName(const QString& name) {
    if (name == m_shortcutName) return;
    m_shortcutName = name;
    m_shortcutEdited = true;
    emit changed();
}

void ImageStudioModel::setDestinationCollection(const QString& name) {
    if (name == m_destinationCollection) return;
    m_destinationCollection = name;
    emit changed();
}

// Takes paths in order until the list is full: with room for 2, a choice of 5 adds the first 2 and
// drops the rest.
void ImageStudioModel::addReferences(const QStringList& paths) {
    const qsizetype room = std::max<qsizetype>(0, maxReferences - m_references.size());
    if (room == 0 || paths.isEmpty()) return;
    m_references += paths.mid(0, room);
    emit changed();
}

void ImageStudioModel::removeReference(const QString& path) {
    if (m_references.removeAll(path) > 0) emit changed();
}

// The prompt is put aside before it is cleared, since dictationUpdate() builds on that copy.
void ImageStudioModel::startDictation() {
    if (m_config.onPromptFocus) m_config.onPromptFocus();
    m_promptVoiceBase = m_prompt;
    setPrompt(QString());
}

// Each transcript replaces the one before instead of adding to it. With "a cat" put aside, "on a"
// gives "a cat on a", and then "on a mat" gives "a cat on a mat".
void ImageStudioModel::dictationUpdate(const QString& transcript) {
    setPrompt(m_promptVoiceBase + (m_promptVoiceBase.isEmpty() ? QString() : QStringLiteral(" ")) + transcript);
}

QString ImageStudioModel::suggestedShortcut() const { return suggestedShortcut(m_prompt); }

// The default collection and "CreateImage" are offered even when the config does not list them;
// duplicates go before the sort.
QStringList ImageStudioModel::collectionChoices() const {
    QStringList names = m_config.availableCollections;
    names << m_config.defaultCollection << QStringLiteral("CreateImage");
    names.removeDuplicates();
    std::sort(names.begin(), names.end());
    return names;
}

// The 10 and the 3 are written out in the text, so they have to be kept in step with maxReferences
// and sentReferences.
QString ImageStudioModel::referenceCaption() const {
    QString caption = QString::number(m_references.size()) + QStringLiteral("/10 · optional");
    if (m_references.size() > sentReferences) caption += QStringLiteral(" (the first 3 are sent)");
    return caption;
}

// generate() does not repeat these checks and relies on its caller to ask first. An edit also
// needs at least one reference to work on.
bool ImageStudioModel::canGenerate() const {
    return !m_busy && !m_key.isEmpty() && !m_prompt.trimmed().isEmpty() && !(isEdit() && m_references.isEmpty());
}

bool ImageStudioModel::canRewrite() const {
    return !m_polishingPrompt && !m_key.isEmpty() && !m_prompt.trimmed().isEmpty();
}

// The count rises even when the text is the same as before, so a repeated message can be told from
// one that merely stayed. State that goes with a message has to be set before this call, because
// it emits changed().
void ImageStudioModel::setMessage(const QString& message) {
    m_message = message;
    ++m_messageCount;
    m_showsKeyFailure = false;
    emit changed();
}

// Joins the first words in lower case with hyphens: "A red fox, running fast" gives the four
// pieces a, red, fox and running, so "a-red-fox-running", 17 characters and within the limit of
// 20.
QString ImageStudioModel::suggestedShortcut(const QString& prompt) {
    // Only the first four words count and only 20 characters of them are
    // kept, so a long prompt is read no further than that needs.
    constexpr qsizetype enoughUnits = 160;
    QStringList pieces;
    QString piece;
    qsizetype units = 0;
    for (qsizetype i = 0; i < prompt.size() && pieces.size() < 4 && units < enoughUnits; ++i) {
        char32_t c = prompt[i].unicode();
        // A letter outside the basic plane takes two units and must be classified as one code
        // point. A lone surrogate is no letter and acts as a separator.
        const bool pair = prompt[i].isHighSurrogate() && i + 1 < prompt.size() && prompt[i + 1].isLowSurrogate();
        if (pair) c = QChar::surrogateToUcs4(prompt[i], prompt[i + 1]);
        if (wordCharacter(c)) {
            piece += QStringView(prompt).mid(i, pair ? 2 : 1);
            ++units;
        } else if (!piece.isEmpty()) {
            pieces << piece.toLower();
            piece.clear();
            // Only the separator that ends a word is counted; further ones in the same run, and
            // those before the first word, cost nothing.
            ++units;
        }
        if (pair) ++i;
    }
    // The last word has no separator after it when the prompt ends there or the unit limit stops
    // the loop, so it is added here.
    if (!piece.isEmpty() && pieces.size() < 4) pieces << piece.toLower();
    const QString joined = pieces.join(u'-');
    return joined.isEmpty() ? QStringLiteral("image") : leftCharacters(joined, 20);
}

// Reduces the base to a-z, 0-9, "_" and "-", then adds a number if the code is taken. Each run of
// other characters becomes one hyphen: "Héllo  World!" turns into "h-llo-world-" and, with its
// ends trimmed, "h-llo-world".
QString ImageStudioModel::uniqueShortcut(const QString& base, const QStringList& existingKeys) {
    QString clean;
    bool inRun = false;
    for (const QChar c : base.toLower()) {
        const bool kept = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
        if (kept) {
            clean += c;
            inRun = false;
        } else if (!inRun) {
            clean += u'-';
            inRun = true;
        }
    }
    qsizetype start = 0, end = clean.size();
    while (start < end && (clean[start] == u'-' || clean[start] == u'_')) ++start;
    while (end > start && (clean[end - 1] == u'-' || clean[end - 1] == u'_')) --end;
    clean = clean.mid(start, end - start).left(20);
    if (clean.isEmpty()) clean = QStringLiteral("image");
    if (existingKeys.isEmpty()) return clean;

    // Every candidate begins with the first 14 characters of `clean` (a suffix
    // up to "-99999" fits), so one pass keeps only the codes that could collide.
    const QStringView head = QStringView(clean).left(14);
    // Keys are compared in one form, lower case with a single "/" in front, so "\Cat" and "/cat"
    // both block "cat".
    QSet<QString> taken;
    for (const QString& key : existingKeys) {
        QStringView code = QStringView(key).trimmed();
        if (code.startsWith(u'/') || code.startsWith(u'\\')) code = code.mid(1);
        if (code.startsWith(head, Qt::CaseInsensitive)) taken.insert(u'/' + code.toString().toLower());
    }
    if (!taken.contains(u'/' + clean)) return clean;
    // Numbering starts at 2: with "sunset" taken, "sunset-2" is tried next. The base gives way to
    // the suffix, so a 20-character code keeps its first 18 before "-2". The loop ends because the
    // taken set is finite and each number makes a new candidate.
    for (int n = 2;; ++n) {
        const QString suffix = QStringLiteral("-%1").arg(n);
        const QString candidate = clean.left(std::max<qsizetype>(0, 20 - suffix.size())) + suffix;
        if (!taken.contains(u'/' + candidate)) return candidate;
    }
}

QString ImageStudioModel::folderName(const QString& collection) { return AttachmentCopy::collectionFolderName(collection); }

// Without app instructions the trimmed prompt goes alone, with no "User request" label.
QString ImageStudioModel::requestText(const QString& appInstructions, const QString& prompt) {
    const QString request = prompt.trimmed();
    const QString instructions = appInstructions.trimmed();
    if (instructions.isEmpty()) return request;
    return instructions + QStringLiteral("\n\nUser request:\n") + request;
}

QString ImageStudioModel::rewriteInput(const QString& appInstructions, const QString& prompt) {
    return QStringLiteral("Improve this image-generation prompt so it is clear, vivid, and specific about subject, "
                          "composition, lighting, materials, and style. Preserve the user\u2019s intent and all named "
                          "details. Do not add text, logos, or extra subjects unless requested. Return only the "
                          "revised prompt.\n\nApp guidance: ") +
           appInstructions + QStringLiteral("\nUser prompt: ") + prompt;
}

// Strips both kinds of slash from both ends, so "//cat\" gives "cat". Unlike uniqueShortcut() it
// keeps case and inner characters. Slashes alone give an empty code, which saveImageAsShortcut()
// takes as nothing to save.
QString ImageStudioModel::manualCode(const QString& shortcut) {
    qsizetype start = 0, end = shortcut.size();
    auto slash = [](QChar c) { return c == u'/' || c == u'\\'; };
    while (start < end && slash(shortcut[start])) ++start;
    while (end > start && slash(shortcut[end - 1])) --end;
    return leftCharacters(shortcut.mid(start, end - start), 20);
}

// The busy flag and the new generation number are set before setMessage(), whose signal lets views
// read them.
void ImageStudioModel::generate() {
    const bool edit = isEdit();
    m_busy = true;
    m_savedAutomatically = false;
    ++m_generation;
    setMessage(edit ? QStringLiteral("Editing your image with GPT Image…") : QStringLiteral("Generating image…"));
    const QString text = requestText(m_config.appInstructions, m_prompt);
    ImageRequest request{QStringLiteral("OpenAI"), m_key, m_imageModelID, text, m_references,
                         QStringLiteral("1:1"), QStringLiteral("1K")};
    // The sent text and the edit flag travel with the callback, so changes made to the form while
    // the request runs do not alter what is said or stored about this image.
    BuilderMediaGenerator::generateImage(request, this, [this, text, edit](Result<QByteArray> image) {
        finishGeneration(image, text, edit);
    });
}

// With auto-save the image goes into the destination collection's own folder, otherwise straight
// into the attachment directory. The fresh UUID in the name keeps images from replacing one
// another.
Result<QString> ImageStudioModel::writeImage(const QByteArray& png) const {
    QString folder = m_config.attachmentDirectory;
    if (m_config.autoSaveOnGenerate) folder = QDir(folder).filePath(folderName(m_destinationCollection));
    QString failure;
    if (!AtomicFile::makeFolder(folder, &failure))
        return Failure{BuilderMediaGenerator::errorDomain, 2, failure + u'.'};   // the folder and the system's reason
    const QString path =
        QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png"));
    if (!AtomicFile::write(path, png, &failure)) return Failure{BuilderMediaGenerator::errorDomain, 3, failure};
    return path;
}

void ImageStudioModel::finishGeneration(const Result<QByteArray>& image, const QString& sentText, bool edit) {
    m_busy = false;
    // A failed request and a failed write end up in the same result, so one branch below reports
    // both.
    Result<QString> written = image ? writeImage(*image) : Result<QString>(image.failure());
    if (!written) {
        setMessage(QStringLiteral("Image request failed: ") + written.error());
        return;
    }
    // Set before any saving, so the image can still be previewed or saved by hand when the
    // automatic save fails.
    m_imagePath = *written;
    if (!m_config.autoSaveOnGenerate) {
        setMessage(edit ? QStringLiteral("Image edited. Preview it below or save it as a shortcut.")
                        : QStringLiteral("Image created. Preview it below or save it as a shortcut."));
        return;
    }
    const QStringList existing = m_config.existingShortcutKeys ? m_config.existingShortcutKeys() : QStringList();
    const QString unique = uniqueShortcut(m_shortcut.isEmpty() ? suggestedShortcut() : m_shortcut, existing);
    // The next generation starts from this code; a new prompt still replaces it.
    m_shortcut = unique;
    const QString name = m_shortcutName.trimmed().isEmpty()
                             ? QStringLiteral("Image · ") + leftCharacters(m_prompt, 40)
                             : m_shortcutName;
    // The clip's text is what was sent, app instructions included, while saveImageAsShortcut()
    // stores the prompt as it stands in the form.
    Clip clip{.key = normalizedTrigger(u'/' + unique), .name = name, .text = sentText,
              .group = m_destinationCollection, .files = {*m_imagePath}, .directMediaPaste = true};
    const StudioSaveOutcome outcome = m_config.saveClip ? m_config.saveClip(clip) : StudioSaveOutcome{};
    if (!outcome.saved()) {
        setMessage(outcome.message);
        return;
    }
    const QString said = (edit ? QStringLiteral("Edited image saved to ") : QStringLiteral("Image created and saved to ")) +
                         m_destinationCollection + QStringLiteral(" as \\") + unique + u'.';
    // The generation is copied now. If run 1 is saved while run 2 is under way, 1 differs from 2
    // and the success is dropped, leaving run 2's message in place.
    const auto landed = [this, said, generation = m_generation](const QString& notSaved) {
        // Saved is said of this result only once its shortcut is on disk; a
        // failure is said whenever it comes, an older success not over a newer run.
        const bool saved = notSaved.isEmpty();
        if (saved && generation != m_generation) return;
        m_savedAutomatically = saved;
        setMessage(saved ? said : notSaved);
    };
    if (!outcome.whenWritten) return landed(QString());   // a save that writes nothing to wait for
    outcome.whenWritten(this, landed);
}

void ImageStudioModel::rewriteImagePrompt() {
    if (m_key.isEmpty() || m_prompt.trimmed().isEmpty()) return;
    m_polishingPrompt = true;
    setMessage(QStringLiteral("Rewriting your prompt…"));
    HttpRequest request;
    request.url = QUrl(ProviderEndpoints::openAIBase() + QStringLiteral("/v1/responses"));
    request.timeoutMs = rewriteTimeoutMs;
    request.headers = {{"Authorization", "Bearer " + m_key.toUtf8()}, {"Content-Type", "application/json"}};
    request.body = QJsonDocument(QJsonObject{{QStringLiteral("model"), rewriteModel},
                                             {QStringLiteral("input"), rewriteInput(m_config.appInstructions, m_prompt)},
                                             {QStringLiteral("max_output_tokens"), 1000}})
                       .toJson(QJsonDocument::Compact);
    // Kept to tell, when the answer comes, whether the prompt is still the one that was sent.
    const QString sentPrompt = m_prompt;
    HttpTransport::send(request, this, [this, sentPrompt](HttpResponse response) {
        HttpTransport::readInBackground<QString>(
            std::move(response), this, rewrittenPrompt, [this, sentPrompt](const Result<QString>& text) {
                // Cleared before the outcome is looked at, so a failure, a stale answer and a
                // success all allow the next rewrite.
                m_polishingPrompt = false;
                if (!text) {
                    setMessage(text.error());
                    return;
                }
                // The user typed on meanwhile: their words win over the older request's answer.
                if (m_prompt != sentPrompt) {
                    setMessage(rewriteStaleMessage);
                    return;
                }
                m_message = QStringLiteral("Prompt polished. Review it before generating.");
                m_showsKeyFailure = false;
                setPrompt(*text);
            });
    });
}

// Needs a finished image and a code that is more than slashes; otherwise it returns without a
// message. The clip goes to the default collection, not to the chosen destination.
void ImageStudioModel::saveImageAsShortcut() {
    if (!m_imagePath) return;
    const QString code = manualCode(m_shortcut);
    if (code.isEmpty()) return;
    const QString name = m_shortcutName.trimmed().isEmpty() ? QStringLiteral("Generated image") : m_shortcutName;
    Clip clip{.key = normalizedTrigger(u'/' + code), .name = name, .text = m_prompt,
              .group = m_config.defaultCollection, .files = {*m_imagePath}, .directMediaPaste = true};
    if (m_config.saveClip) m_config.saveClip(clip);
}

// A full list does not open the chooser at all; when more files are picked than fit,
// addReferences() cuts the choice. A cancelled choice that comes back empty changes nothing.
void ImageStudioModel::chooseReferences() {
    if (!m_config.chooseFiles || m_references.size() >= maxReferences) return;
    addReferences(m_config.chooseFiles());
}

}  // namespace nubo
