/*
 * Holds the state of one collection-building run: the form inputs, the AI model profiles, the
 * generated drafts and the status line. Inputs become a research prompt, the reply is parsed into
 * drafts, and the edited drafts go out as clips through the two callbacks given to the
 * constructor. Setters store a value and emit changed(); the topic, the key and the draft list
 * have signals of their own for when they are replaced other than by typing. appear() has to run
 * before the stored profiles, selection and draft are in use. A typed API key waits in
 * m_pendingKey until a timer or another step flushes it.
 */
#include "collection_builder/CollectionBuilderModel.h"

#include "ai/AIModelProfileStore.h"
#include "ai/APIKeyText.h"
#include "collection_builder/CollectionResearch.h"
#include "core/CountText.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "core/SayOnceWritten.h"
#include "core/UnsavedFiles.h"
#include "ui/IsolatedText.h"

#include <QPointer>

#include <algorithm>

namespace nubo {

namespace {

const QString keyUnusable =
    QStringLiteral("The API key was not saved: it contains line breaks or other control characters.");

// Starts with a space because generateCollection() puts the number right in front of it, as in
// "Create exactly 20 distinct, useful shortcut entries". The reply goes to
// collection_drafts::parseDrafts, so keep the JSON shape asked for here in step with that parser.
const QString researchInstructions = QStringLiteral(
    " distinct, useful shortcut entries. Shortcut identifiers should be concise, unique, and derived from the "
    "phrase/name. Suggest 3\u20136 characters from an important word; avoid numbering unless needed for "
    "duplicates. Do not wrap phrases, names, or codes in quotation marks or include slash characters in codes. "
    "Keep each phrase concise, original, and useful when pasted into another app. Include source URLs for "
    "factual claims. Prefer authoritative sources for accounting standards. For music and bhajan collections, "
    "provide titles, verified artist/language details, original short descriptions, themes, and lawful listening "
    "pages; do not reproduce copyrighted lyrics. Do not reproduce full copyrighted standards or other long "
    "protected text.\n"
    "Return only valid JSON: {\"shortcuts\":[{\"shortcut\":\"short-code\",\"name\":\"short display name\","
    "\"phrase\":\"original concise shortcut text\",\"sources\":[\"https://...\"]}]}. No markdown fences or prose "
    "outside the JSON.");

// Ends in a blank line because improvePrompt() appends the user's topic directly to it.
const QString rewriteInstructions = QStringLiteral(
    "Rewrite this user prompt to be clear, specific, well-scoped, and useful for researching a collection of "
    "shortcut phrases. Preserve the user\u2019s goal and named entities. Ask for reliable source URLs and concise "
    "original summaries. Do not invent facts. Return only the improved prompt text, without commentary:\n\n");

// Works on whole code points, so a letter outside the basic plane, which takes two QChars, is
// still recognised. An empty text gives false, as does "/."; "a/" gives true.
bool hasLetterOrDigit(const QString& text) {
    const QList<uint> points = text.toUcs4();
    return std::any_of(points.cbegin(), points.cend(), [](uint c) { return QChar::isLetterOrNumber(c); });
}

bool accountUsedBy(const QList<CollectionAIModelProfile>& profiles, const QString& account) {
    return std::any_of(profiles.cbegin(), profiles.cend(), [&](const auto& p) { return p.keyAccount == account; });
}

}  // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const QList<CollectionBuilderModel::Idea>& CollectionBuilderModel::ideas() {
    static const QList<Idea> list{
        {QStringLiteral("Jain bhajans"), QStringLiteral("Jain Bhajan Collection"),
         QStringLiteral("Research Jain bhajans. Create a sourced collection of titles, devotional themes, language, "
                        "singer/composer where verified, and official or lawful listening links. Do not reproduce "
                        "song lyrics.")},
        {QStringLiteral("Music discovery"), QStringLiteral("Music Collection"),
         QStringLiteral("Research a curated music discovery collection. Include song or album title, artist, "
                        "language, genre, a short original description and lawful listening links. Do not "
                        "reproduce copyrighted lyrics.")},
        {QStringLiteral("Accounting standards"), QStringLiteral("Accounting Standards"),
         QStringLiteral("Research Indian Accounting Standards. Create a concise, practical, sourced summary for each "
                        "standard, including its main topic and key requirements.")},
    };
    return list;
}

// Shown by previewRows() while there are no drafts. previewCaption() spells out the number 5, so a
// change in the number of rows here needs the same change there.
const QList<CollectionBuilderModel::PreviewRow>& CollectionBuilderModel::sampleRows() {
    static const QList<PreviewRow> rows{
        {QStringLiteral("ACC01"), QStringLiteral("Accounting principles")},
        {QStringLiteral("ACC02"), QStringLiteral("Revenue recognition")},
        {QStringLiteral("ACC03"), QStringLiteral("Financial reporting")},
        {QStringLiteral("ACC04"), QStringLiteral("Assets and liabilities")},
        {QStringLiteral("ACC05"), QStringLiteral("Depreciation methods")},
    };
    return rows;
}

// The list starts with the starter profile alone, so selectedProfile() has an answer before
// appear() reads the stored list.
CollectionBuilderModel::CollectionBuilderModel(Defaults& defaults, QString attachmentDirectory, OnSave onSave,
                                               OnPublish onPublish, QObject* parent)
    : QObject(parent),
      m_defaults(defaults),
      m_attachmentDirectory(std::move(attachmentDirectory)),
      m_onSave(std::move(onSave)),
      m_onPublish(std::move(onPublish)),
      m_model(modelSetting.read(defaults)),
      m_profiles{CollectionAIModelProfile::starter()},
      m_selectedProfileID(CollectionAIModelProfile::starter().id) {
    // Each keystroke starts this timer again, so the key is stored once typing has paused for the
    // whole delay, not letter by letter.
    m_keyTimer.setSingleShot(true);
    m_keyTimer.setInterval(keyStoreDelayMs);
    connect(&m_keyTimer, &QTimer::timeout, this, &CollectionBuilderModel::storePendingKey);
    // A line naming the files not saved names those that fail after it too, as the notice does.
    UnsavedFiles::keepNamed(this, [this] { return m_status; }, [this](const QString& named) { setStatus(named); });
}

// Nobody reads the status line any more.
CollectionBuilderModel::~CollectionBuilderModel() { writeHeldKey(); }

// The destructor's form of storePendingKey(): it passes no receiver and no callback, so no answer
// can come back to an object that is gone. A key that cleanedAPIKey() refuses is dropped without a
// message.
void CollectionBuilderModel::writeHeldKey() {
    m_keyTimer.stop();
    // Taking the value out empties the member in the same step, so one edit is handed to the store
    // only once.
    const auto pending = std::exchange(m_pendingKey, std::nullopt);
    if (!pending) return;
    if (const std::optional<QString> cleaned = cleanedAPIKey(pending->key))
        KeyStore::saveLater(*cleaned, pending->account);
}

void CollectionBuilderModel::touch() { emit changed(); }

// The count goes up even when the text is unchanged, so a repeated message still counts as a new
// one.
void CollectionBuilderModel::setStatus(const QString& status) {
    m_status = status;
    ++m_statusCount;
    // Any new message replaces a key failure on the line, so a later successful key save must not
    // wipe it. Code that shows a key failure therefore sets this flag after calling setStatus(),
    // not before.
    m_showsKeyFailure = false;
    touch();
}

void CollectionBuilderModel::showKeyRefusal(const QString& profileName) {
    const QString refusal =
        QStringLiteral("The API key of ") + isolatedText(profileName) + QStringLiteral(" could not be stored in the system keyring.");
    // Refused again as the user goes on typing is no news: the page stays where they type.
    if (refusal != m_status) setStatus(refusal);
    // Set even when the same refusal is already showing, so the next successful save knows it may
    // clear the line.
    m_showsKeyFailure = true;
}

// For changes to the list itself. Edits inside one draft call touch() alone, without
// draftsReplaced, so typing in a draft is not reported as a new list.
void CollectionBuilderModel::setDrafts(QList<AIGeneratedDraft> drafts) {
    m_drafts = std::move(drafts);
    emit draftsReplaced();
    touch();
}

// The stored list as the builder reads it, without the additions of a shared
// load: the shared list (or the older one, copied over), the starter first
// when it is missing. Read again before every change, since API configuration
// changes the same list while the builder is open.
void CollectionBuilderModel::readProfiles() {
    // When neither list is stored, m_profiles keeps what it already holds and only the starter
    // check below applies.
    if (auto stored = AIModelProfileStore::storedList(m_defaults, AIModelProfileStore::key)) {
        m_profiles = *stored;
    } else if (auto legacy = AIModelProfileStore::storedList(m_defaults, AIModelProfileStore::legacyKey)) {
        m_profiles = *legacy;
        AIModelProfileStore::save(m_profiles, m_defaults);
    }
    const CollectionAIModelProfile& starter = CollectionAIModelProfile::starter();
    // After this the list is never empty, which is what lets appear() fall back on first().
    if (std::none_of(m_profiles.cbegin(), m_profiles.cend(), [&](const auto& p) { return p.id == starter.id; }))
        m_profiles.prepend(starter);
}

// The order matters: the selection is looked up in the freshly read list, and the draft comes
// last. Calling this again puts a saved draft's values back over what was typed since.
void CollectionBuilderModel::appear() {
    readProfiles();
    const CollectionAIModelProfile& starter = CollectionAIModelProfile::starter();
    // The first key wins, then the collection's own key, then the starter. With the first absent
    // and the second holding "b", the wanted id is "b".
    const QString wanted = m_defaults.stringValue(selectedProfileKey)
                               .value_or(m_defaults.stringValue(collectionSelectedProfileKey).value_or(starter.id));
    const auto found =
        std::find_if(m_profiles.cbegin(), m_profiles.cend(), [&](const auto& p) { return p.id == wanted; });
    // A stored id whose profile has since been removed falls back to the first profile in the
    // list.
    selectProfile(found != m_profiles.cend() ? *found : m_profiles.first());
    restoreDraft();
}

// "Save as draft" promises the inputs are kept on this computer: they come back
// here. The profile is not taken from the draft: the selection is stored on
// every change, so it is never older than the draft. A value of another type
// counts as absent and leaves its field as it is.
void CollectionBuilderModel::restoreDraft() {
    const std::optional<QVariantMap> draft = m_defaults.dictionary(draftKey);
    if (!draft) return;
    const auto text = [&](const char* name, QString& field) {
        const QVariant value = draft->value(QString::fromLatin1(name));
        if (value.typeId() == QMetaType::QString) field = value.toString();
    };
    text("title", m_title);
    text("topic", m_topic);
    text("prefix", m_prefix);
    text("suffix", m_suffix);
    const QVariant count = draft->value(QStringLiteral("count"));
    // saveDraft() writes a 64-bit integer, but a plain int is accepted too. Clamping happens
    // before the narrowing to int: 4294967297 would otherwise wrap to 1, while this way it becomes
    // highestCount.
    if (count.typeId() == QMetaType::LongLong || count.typeId() == QMetaType::Int)
        m_requestedCount = int(std::clamp<qint64>(count.toLongLong(), lowestCount, highestCount));
    emit topicReplaced();
    touch();
}

// Returns a copy, so a caller can keep it while the list is read again. An id that is not in the
// list gives the first profile, and an empty list gives the starter.
CollectionAIModelProfile CollectionBuilderModel::selectedProfile() const {
    const auto found = std::find_if(m_profiles.cbegin(), m_profiles.cend(),
                                    [&](const auto& p) { return p.id == m_selectedProfileID; });
    if (found != m_profiles.cend()) return *found;
    return m_profiles.isEmpty() ? CollectionAIModelProfile::starter() : m_profiles.first();
}

void CollectionBuilderModel::setKeyFromStore(const CollectionAIModelProfile& profile) {
    // A loaded key is only shown, never written back: a keyring that could not
    // be read must not lose the key it holds.
    const auto apply = [this](const KeyStore::Lookup& lookup) {
        // Runs for a cached answer and for a late one. Any status but Ok leaves the field empty,
        // and only Error also puts a message on the status line.
        m_keyLoading = false;
        m_apiKey = lookup.status == SecretStore::Status::Ok ? lookup.value : QString();
        if (lookup.status == SecretStore::Status::Error) m_status = keyUnreadableText;
        emit apiKeyReplaced();
    };
    // Makes every earlier lookup out of date. If A is chosen with number 1 and B with number 2
    // before A's answer arrives, that answer finds 1 != 2 and is dropped, so A's key never shows
    // under B.
    const auto generation = ++m_keyGeneration;
    // The generation is raised before this call because the callback compares against it and may
    // run during the call itself. In that case the loading state below must not be set, or it
    // would wipe the key just shown.
    const bool known =
        KeyStore::lookupCachedOrLater(profile.keyAccount, this, [this, generation, apply](const KeyStore::Lookup& lookup) {
            if (generation != m_keyGeneration) return;   // another profile, or the user's own key, came since
            apply(lookup);
            touch();
        });
    if (known) return;
    // A locked keyring may wait for its unlock prompt: the field shows it is loading.
    m_keyLoading = true;
    m_apiKey.clear();
    emit apiKeyReplaced();
    touch();
}

// Makes a profile the current one: its model name, its key and the stored selection change
// together. Used at start-up and after a profile is added or the selected one removed, too.
void CollectionBuilderModel::selectProfile(const CollectionAIModelProfile& profile) {
    // Comes before the lookup: choosing the same profile again would otherwise ask for its key
    // before the latest edit had been handed over.
    storePendingKey();
    m_selectedProfileID = profile.id;
    m_model = profile.model;
    setKeyFromStore(profile);
    // The id is written under both keys that appear() reads, so its fallback never holds an older
    // choice than the first key.
    m_defaults.setString(selectedProfileKey, profile.id);
    m_defaults.setString(collectionSelectedProfileKey, profile.id);
    modelSetting.write(m_defaults, profile.model);
    touch();
}

void CollectionBuilderModel::storeProfiles() { AIModelProfileStore::save(m_profiles, m_defaults); }

// `done` gets an empty text on success and the reason otherwise. It runs before this method
// returns when the key is refused or empty, and only after the keyring has answered when there is
// a key to store.
void CollectionBuilderModel::addModel(const CollectionAIModelProfile& profile, const QString& key,
                                      std::function<void(const QString& failure)> done) {
    const std::optional<QString> cleaned = cleanedAPIKey(key);
    if (!cleaned) {
        if (done) done(keyUnusableText(profile.name));
        return;
    }
    storePendingKey();
    // An empty key is not an error: the profile is added without one and the keyring is left
    // alone. A refused key is different, as it has no value at all and ended the method above.
    if (cleaned->isEmpty()) {
        profileAdded(profile);
        if (done) done(QString());
        return;
    }
    // The key goes first: a profile whose key was lost would only fail at its first run.
    AIModelProfileStore::addWithKey(profile, *cleaned, m_defaults, this, [this, profile, done](bool saved) {
        if (saved) {
            if (m_showsKeyFailure) setStatus(QString());
            profileAdded(profile);
        }
        if (done) done(saved ? QString() : keyNotStoredText(profile.name));
    });
}

void CollectionBuilderModel::profileAdded(const CollectionAIModelProfile& profile) {
    // Must come before the append, since it replaces the whole list and would drop the new
    // profile.
    readProfiles();
    m_profiles.append(profile);
    storeProfiles();
    selectProfile(profile);
}

// The starter stays because readProfiles() puts it back whenever it is missing, so its removal
// could not last.
bool CollectionBuilderModel::canRemove(const CollectionAIModelProfile& profile) {
    return profile.id != CollectionAIModelProfile::starter().id;
}

// Handles one removal at a time; a call during a running one does nothing, as does an unknown id
// or the starter. A key account still in use elsewhere is kept and only the list entry goes.
void CollectionBuilderModel::removeProfile(const QString& id) {
    if (m_removingProfile) return;
    const auto found = std::find_if(m_profiles.cbegin(), m_profiles.cend(), [&](const auto& p) { return p.id == id; });
    if (found == m_profiles.cend() || !canRemove(*found)) return;
    // A copy, because `found` points into m_profiles, which can be read anew before the keyring
    // answers.
    const CollectionAIModelProfile removed = *found;
    // Flushes an edit meant for the same account first. Left waiting, the timer could fire after
    // the deletion and write the key back.
    if (m_pendingKey && m_pendingKey->account == removed.keyAccount) storePendingKey();
    // The shared profile store brings the built-in profiles back, so their
    // accounts keep their keys.
    if (AIModelProfileStore::keyAccountShared(m_profiles, removed) ||
        accountUsedBy(CollectionAIModelProfile::curated(), removed.keyAccount))
        return profileRemoved(id);
    // The key goes first: a profile whose key could not be deleted stays
    // listed, so no secret is left without a card.
    m_removingProfile = true;
    setStatus(keyDeletingText);
    AIModelProfileStore::removeWithKey(removed, m_defaults, this, [this, removed](bool deleted) {
        m_removingProfile = false;
        if (!deleted) return setStatus(keyNotDeletedText(removed.name));
        setStatus(QString());
        profileRemoved(removed.id);
    });
}

// Reached directly when the key is kept, or from the callback once the key is deleted. The reduced
// list is stored before another profile is selected.
void CollectionBuilderModel::profileRemoved(const QString& id) {
    readProfiles();
    m_profiles.removeIf([&](const auto& p) { return p.id == id; });
    storeProfiles();
    // Only the loss of the current profile changes the selection; removing another one leaves the
    // model and key on the page alone.
    if (m_selectedProfileID == id)
        selectProfile(m_profiles.isEmpty() ? CollectionAIModelProfile::starter() : m_profiles.first());
    touch();
}

void CollectionBuilderModel::setTitle(const QString& title) {
    m_title = title;
    touch();
}

// Takes typed text, so topicReplaced is not emitted. The methods that write the topic themselves
// emit it, to have the field filled again.
void CollectionBuilderModel::setTopic(const QString& topic) {
    m_topic = topic;
    touch();
}

// Kept exactly as typed; safePrefix() derives the filtered form from it on request.
void CollectionBuilderModel::setPrefix(const QString& prefix) {
    m_prefix = prefix;
    touch();
}

void CollectionBuilderModel::setSuffix(const QString& suffix) {
    m_suffix = suffix;
    touch();
}

// A value out of range is moved to the nearer limit, not refused.
void CollectionBuilderModel::setRequestedCount(int count) {
    m_requestedCount = std::clamp(count, lowestCount, highestCount);
    touch();
}

void CollectionBuilderModel::setDeriveFromPhrase(bool on) {
    m_deriveFromPhrase = on;
    touch();
}

void CollectionBuilderModel::setIncludeSources(bool on) {
    m_includeSources = on;
    touch();
}

// Stays text so that a half-typed price is not lost. It is parsed anew where a number is needed,
// in canPublish() and answerPublish().
void CollectionBuilderModel::setPrice(const QString& price) {
    m_price = price;
    touch();
}

void CollectionBuilderModel::setShowAddModel(bool shown) {
    m_showAddModel = shown;
    touch();
}

void CollectionBuilderModel::setShowHowItWorks(bool shown) {
    m_showHowItWorks = shown;
    touch();
}

// Raising the generation drops a keyring answer still under way, so a stored key cannot overwrite
// what the user is typing.
void CollectionBuilderModel::editAPIKey(const QString& typed) {
    ++m_keyGeneration;
    m_keyLoading = false;
    m_apiKey = typed;
    const CollectionAIModelProfile profile = selectedProfile();
    // The account and name are taken along with the text, so the key goes to the profile it was
    // typed for even if another is selected before it is stored.
    m_pendingKey = PendingKey{profile.keyAccount, profile.name, typed};
    m_keyTimer.start();
    touch();
}

// Called by the timer, and early by steps that must not leave an edit waiting, such as a profile
// switch. With nothing pending it does nothing, so extra calls do no harm.
void CollectionBuilderModel::storePendingKey() {
    m_keyTimer.stop();
    const auto pending = std::exchange(m_pendingKey, std::nullopt);
    if (!pending) return;
    // A key with a line break inside could not travel in a header; it stays unsaved.
    const std::optional<QString> cleaned = cleanedAPIKey(pending->key);
    if (!cleaned) {
        // The same refusal is not announced again each time typing pauses over a key that is still
        // unusable.
        if (m_status != keyUnusable) setStatus(keyUnusable);
        m_showsKeyFailure = true;
        return;
    }
    KeyStore::saveLater(*cleaned, pending->account, this, [this, profileName = pending->profileName](bool saved) {
        if (!saved) showKeyRefusal(profileName);
        else if (m_showsKeyFailure) setStatus(QString());
    });
}

void CollectionBuilderModel::applyIdea(const Idea& idea) {
    m_title = idea.title;
    m_topic = idea.topic;
    m_prefix.clear();
    emit topicReplaced();
    touch();
}

void CollectionBuilderModel::useTemplatePrompt() {
    m_topic = templatePrompt;
    emit topicReplaced();
    touch();
}

// Sets the existing topic aside as the base that dictationText() puts in front of the spoken text.
void CollectionBuilderModel::dictationStarted() {
    m_voicePromptBase = m_topic;
    m_topic.clear();
    emit topicReplaced();
    touch();
}

// Each call replaces the text of the one before, because it starts from the base again. With the
// base "Jain ", the texts "bhajans" and then "bhajans in Hindi" leave "Jain bhajans in Hindi".
void CollectionBuilderModel::dictationText(const QString& text) {
    m_topic = m_voicePromptBase + text;
    emit topicReplaced();
    touch();
}

void CollectionBuilderModel::saveDraft() {
    // Taken before the dictionary is written and handed on below, so the two must keep this order.
    const quint64 before = m_defaults.writeMark();
    m_defaults.setDictionary(draftKey, QVariantMap{{QStringLiteral("title"), m_title},
                                                   {QStringLiteral("topic"), m_topic},
                                                   {QStringLiteral("prefix"), m_prefix},
                                                   {QStringLiteral("suffix"), m_suffix},
                                                   {QStringLiteral("count"), qint64(m_requestedCount)},
                                                   {QStringLiteral("model"), m_selectedProfileID}});
    sayOnceWritten(m_defaults, before, this, QStringLiteral("Collection draft saved on this computer."),
                   [this](const QString& text) { setStatus(text); });
}

// Sends the inputs as they are now and returns at once; the drafts arrive in the callback. A
// failed request or an unreadable reply only changes the status line.
void CollectionBuilderModel::generateCollection() {
    const CollectionAIModelProfile profile = selectedProfile();
    m_busy = true;
    setStatus(profile.name + QStringLiteral(" is researching up to ") + countText(m_requestedCount, QStringLiteral("shortcut")) +
              QStringLiteral("\u2026"));
    // The drafts of an earlier run stay until this one has drafts to replace them.
    const QString prompt = QStringLiteral("Use web search to research this requested collection: ") + m_title +
                           QStringLiteral(". Request details: ") + m_topic + QStringLiteral("\nCreate exactly ") +
                           QString::number(m_requestedCount) + researchInstructions;
    // The count and the code rules are copied because the fields stay editable while the request
    // runs. The reply is measured against what was asked for, not what the form says later.
    const int count = m_requestedCount;
    const DraftCodeRules rules{m_prefix, m_suffix, m_deriveFromPhrase};
    CollectionResearch::request(
        {profile, m_apiKey, m_model, prompt, true, CollectionResearch::researchTokens}, this,
        [this, count, rules](Result<ResearchReply> reply) {
            // Cleared ahead of the early returns, so canCreate() can be true again after a failure
            // as well.
            m_busy = false;
            if (!reply) return setStatus(QStringLiteral("Could not create the collection: ") +
                                         reply.failure().message);
            DraftParse parsed = collection_drafts::parseDrafts(reply->text, reply->sources, count, rules);
            if (parsed.failure) return setStatus(*parsed.failure);
            const qsizetype made = parsed.drafts.size();
            // The status is written directly, not through setStatus(), because setDrafts() emits
            // changed() anyway. Listeners then find the new drafts and their message together.
            ++m_statusCount;
            m_status = QStringLiteral("Research draft ready \u00B7 %1 of %2. Review and edit before adding "
                                      "or publishing.")
                           .arg(made)
                           .arg(countText(count, QStringLiteral("shortcut")));
            setDrafts(std::move(parsed.drafts));
        });
}

// Does nothing without a key or with a blank topic. The rewrite replaces the topic only when the
// reply holds text, so a failed or empty answer leaves the user's prompt as it is.
void CollectionBuilderModel::improvePrompt() {
    if (m_apiKey.isEmpty() || m_topic.trimmed().isEmpty()) return;
    const CollectionAIModelProfile profile = selectedProfile();
    m_polishing = true;
    setStatus(QStringLiteral("Improving your prompt with ") + isolatedText(profile.name) + QStringLiteral("\u2026"));
    CollectionResearch::request(
        {profile, m_apiKey, m_model, rewriteInstructions + m_topic, false, CollectionResearch::rewriteTokens}, this,
        [this](Result<ResearchReply> reply) {
            m_polishing = false;
            if (!reply) return setStatus(QStringLiteral("Prompt improvement failed: ") + reply.failure().message);
            const QString improved = reply->text.trimmed();
            if (improved.isEmpty()) return setStatus(QStringLiteral("The model returned an empty prompt."));
            m_topic = improved;
            emit topicReplaced();
            setStatus(QStringLiteral("Prompt improved. Review or edit it before generating."));
        });
}

// An index outside the list is ignored. The stored code is the filtered one, so it can differ from
// what was typed.
void CollectionBuilderModel::setDraftShortcut(int index, const QString& typed) {
    if (index < 0 || index >= m_drafts.size()) return;
    m_drafts[index].shortcut = collection_drafts::filterDraftCode(typed);
    touch();
}

void CollectionBuilderModel::setDraftName(int index, const QString& name) {
    if (index < 0 || index >= m_drafts.size()) return;
    m_drafts[index].name = name;
    touch();
}

void CollectionBuilderModel::setDraftText(int index, const QString& text) {
    if (index < 0 || index >= m_drafts.size()) return;
    m_drafts[index].text = text;
    touch();
}

// Goes by id, since positions shift when a draft is removed. It works on a copy and compares
// sizes, so an unknown id emits no signals.
void CollectionBuilderModel::deleteDraft(const QUuid& id) {
    QList<AIGeneratedDraft> kept = m_drafts;
    kept.removeIf([&](const AIGeneratedDraft& d) { return d.id == id; });
    if (kept.size() != m_drafts.size()) setDrafts(std::move(kept));
}

// The message is set first, so that the signals from setDrafts() already find it.
void CollectionBuilderModel::discardDrafts() {
    ++m_statusCount;
    m_status = QStringLiteral("Drafts cleared.");
    setDrafts({});
}

// Marks the drafts as handed over, which turns canAdd() and canPublish() off until the returned
// callback runs, so the same drafts are not sent twice. Whoever receives the callback has to call
// it, or both stay off. `notSaved` wins over `said`; when both are empty the status line is left
// as it is.
CollectionBuilderModel::Done CollectionBuilderModel::statusWhenDone(const QString& said) {
    m_handedOver = true;
    touch();
    // The page, and this model with it, goes when the window shows the stored shortcuts.
    return [model = QPointer(this), said](const QString& notSaved) {
        if (!model) return;
        model->m_handedOver = false;
        if (!notSaved.isEmpty()) model->setStatus(notSaved);
        else if (!said.isEmpty()) model->setStatus(said);
        else model->touch();
    };
}

void CollectionBuilderModel::addToMyShortcuts() {
    if (!canAdd()) return;
    // The message is put together now, so it names the title and number handed over even if the
    // form changes before the save is done.
    m_onSave(reviewedClips(), m_title,
             statusWhenDone(QStringLiteral("Added %1 to %2.").arg(countText(m_drafts.size(), QStringLiteral("shortcut")), isolatedText(m_title))));
}

// Only raises the flag that asks for confirmation; nothing is handed over until
// answerPublish(true).
void CollectionBuilderModel::requestPublish() {
    if (!canPublish()) return;
    m_confirmPublish = true;
    touch();
}

// The flag goes down whatever the answer. Price and drafts are checked again because they may have
// changed since the question was raised.
void CollectionBuilderModel::answerPublish(bool publish) {
    m_confirmPublish = false;
    const std::optional<double> price = collection_drafts::priceValue(m_price);
    // The empty text means a successful publish adds no message here. This path needs no touch()
    // of its own, since statusWhenDone() already emits changed().
    if (publish && price && canAdd()) return m_onPublish(reviewedClips(), m_title, publishTitle(), *price, statusWhenDone({}));
    touch();
}

bool CollectionBuilderModel::canEnhance() const {
    return !m_polishing && !m_apiKey.isEmpty() && !m_topic.trimmed().isEmpty();
}

bool CollectionBuilderModel::canCreate() const {
    return !m_busy && !m_apiKey.isEmpty() && !m_title.trimmed().isEmpty() && !m_topic.trimmed().isEmpty();
}

// The emptiness check is needed because all_of is true for an empty list. One draft whose code has
// no letter or digit blocks the whole collection.
bool CollectionBuilderModel::canAdd() const {
    // A blank collection or a code with nothing typeable would store nothing
    // useful ("/" or "/.").
    return !m_handedOver && !m_drafts.isEmpty() && !m_title.trimmed().isEmpty() &&
           std::all_of(m_drafts.cbegin(), m_drafts.cend(),
                       [](const AIGeneratedDraft& d) { return hasLetterOrDigit(d.shortcut); });
}

// Builds on canAdd(), so a running hand-over blocks publishing too.
bool CollectionBuilderModel::canPublish() const {
    return canAdd() && collection_drafts::priceValue(m_price).has_value();
}

// Goes by the wording of the message, so rewording one can change the answer: "Could not create
// the collection: ..." counts as a failure, "Drafts cleared." does not.
bool CollectionBuilderModel::statusIsFailure() const {
    const QString status = m_status.toLower();
    return status.contains(QLatin1String("error")) || status.contains(QLatin1String("could not"));
}

QString CollectionBuilderModel::safePrefix() const { return collection_drafts::safePrefix(m_prefix); }

// Built anew from the drafts on each call, so it carries the edits made up to that moment.
QList<Clip> CollectionBuilderModel::reviewedClips() const {
    return collection_drafts::reviewedClips(m_drafts, m_title, m_includeSources);
}

QString CollectionBuilderModel::publishTitle() const { return m_title + QStringLiteral(" \u00B7 AI collection"); }

// Shows at most the first five drafts: 7 drafts give 5 rows, 3 give 3. The sample rows appear only
// when there are none at all.
QList<CollectionBuilderModel::PreviewRow> CollectionBuilderModel::previewRows() const {
    if (m_drafts.isEmpty()) return sampleRows();
    QList<PreviewRow> rows;
    for (qsizetype i = 0; i < std::min<qsizetype>(m_drafts.size(), 5); ++i)
        rows.append({m_drafts[i].shortcut, m_drafts[i].name});
    return rows;
}

QString CollectionBuilderModel::previewCaption() const {
    if (m_drafts.isEmpty())
        return QStringLiteral("Sample preview \u00B7 5 of ") + QString::number(m_requestedCount);
    return QStringLiteral("Showing 5 of ") + QString::number(m_drafts.size()) + QStringLiteral(" generated");
}

// The loading text gives way to the provider's name once the lookup is answered or the user starts
// typing a key.
QString CollectionBuilderModel::keyPlaceholder() const {
    if (m_keyLoading) return KeyStore::loadingPlaceholder;
    return selectedProfile().provider + QStringLiteral(" API key \u00B7 stored securely in the system keyring");
}

}  // namespace nubo
