/*
 * Holds the values being edited for one builder app and keeps the settings store in step with
 * them. edit() changes the values, queues one watch pass for the next turn of the event loop and
 * emits changed(). runWatches() compares the values with the copies last seen, brings dependent
 * values in line and then saves the configuration if its fingerprint moved. API key lookups may
 * answer later; a generation number drops answers that a newer lookup or key has overtaken.
 */
#include "builder/editor/AIUtilityBuilderState.h"

#include "builder/commands/BuilderStoreKeys.h"
#include "builder/editor/BuilderAppStore.h"
#include "builder/editor/BuilderCollectionsModel.h"
#include "builder/editor/FormulaOrderModel.h"
#include "ai/AIModelProfileStore.h"
#include "ai/APIKeyText.h"
#include "builder/output/ModelSelection.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "core/RtfCodec.h"
#include "core/SayOnceWritten.h"
#include "core/UnsavedFiles.h"
#include "ui/IsolatedText.h"

#include <QTimer>

#include <algorithm>

namespace nubo {

namespace keys = builderStore;

AIUtilityBuilderState::AIUtilityBuilderState(QString name, Defaults& defaults,
                                             std::function<QList<Clip>()> clips, QObject* parent)
    : QObject(parent), m_name(std::move(name)), m_defaults(defaults), m_clips(std::move(clips)) {
    // The seen copies start equal to the values, so a watch pass before any load or edit finds no
    // difference and writes nothing.
    m_seenPrompt = m_values.prompt;
    m_seenSettings = settingsFingerprint();
    m_seenCollections = m_values.selectedCollections;
    m_seenTokens = formulaTokens(m_values);
    // A line naming the files not saved names those that fail after it too, as the notice does.
    UnsavedFiles::keepNamed(this, [this] { return m_values.status; }, [this](const QString& named) { setStatus(named); });
}

// Listeners of changed() run before the queued watch pass, so dependent values may still be old at
// that point. If the pass then alters them, it emits changed() again.
void AIUtilityBuilderState::edit(const std::function<void(BuilderEditorValues&)>& change) {
    change(m_values);
    scheduleWatches();
    emit changed();
}

void AIUtilityBuilderState::setStatus(const QString& status) {
    // Rises even when the same text is set again, which comparing the texts would miss.
    ++m_statusCount;
    edit([&](BuilderEditorValues& v) { v.status = status; });
}

void AIUtilityBuilderState::setStatusOnceWritten(quint64 since, const QString& said) {
    sayOnceWritten(m_defaults, since, this, said, [this](const QString& text) { setStatus(text); });
}

// Many edits in one turn share a single pass. The timer has this object as its context, so it does
// not fire once the object is gone.
void AIUtilityBuilderState::scheduleWatches() {
    if (m_watchesPending) return;
    m_watchesPending = true;
    QTimer::singleShot(0, this, [this] {
        // A direct call to runWatches() may have done the work already; the flag is then clear and
        // this timer has nothing to do.
        if (m_watchesPending) runWatches();
    });
}

// Everything the plain keys save, with the rich template as a hash: a keystroke
// in a long prompt must not cost a Base64 copy of the template.
QString AIUtilityBuilderState::settingsFingerprint() const {
    const auto& v = m_values;
    // A present but empty template still gives a hash and the size 0, so it differs from having no
    // template.
    const auto rtf = v.templateRTFData ? QString::number(qHash(*v.templateRTFData)) + u':' +
                                             QString::number(v.templateRTFData->size())
                                       : QString();
    const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    // A saved setting missing from this list would not trigger a save when it alone changes. The
    // separator keeps neighbours apart, so "ab", "c" and "a", "bc" differ, and 17 digits tell any
    // two doubles apart.
    return QStringList{v.prompt, rtf, v.shortcutPrefix, v.variableNames, v.variableTypes.join(u','),
                       v.collectionsText, v.outputFormat, v.outputCollectionsText, v.predefinedDetails,
                       v.templateStyle, v.formulaRules, flag(v.templateBold), flag(v.templateItalic),
                       flag(v.templateUnderline), QString::number(v.templateFontSize, 'g', 17),
                       v.templateFontColor, v.referenceTemplatePaths.join(u'|'), v.imageModelID,
                       v.videoModelID, v.mediaReferencePaths.join(u'|'), v.mediaAspectRatio, v.imageResolution}
        .join(QChar(0x1F));
}

void AIUtilityBuilderState::runWatches(bool announce) {
    // Cleared first, so an edit made during the pass queues another one instead of being taken as
    // covered.
    m_watchesPending = false;
    auto& v = m_values;
    bool changedHere = false;
    if (v.prompt != m_seenPrompt) {
        m_seenPrompt = v.prompt;
        // The rich template lives only while its plain text still is the prompt.
        if (v.templateRTFData) {
            // Parsing RTF is costly, so the plain text is kept with the hash of its template and
            // read again only when that hash differs.
            const auto hash = qHash(*v.templateRTFData);
            if (!m_richPlain || m_richPlain->hash != hash) {
                const auto rich = readRtf(*v.templateRTFData);
                // A template that cannot be read is kept as no text, which never equals the
                // prompt, so the check below drops the template.
                m_richPlain = RichPlain{hash, rich.ok() ? std::optional(rich->plainText()) : std::nullopt};
            }
            if (m_richPlain->text != v.prompt) {
                v.templateRTFData.reset();
                changedHere = true;
            }
        }
    }
    if (v.selectedCollections != m_seenCollections) {
        m_seenCollections = v.selectedCollections;
        QStringList sorted(v.selectedCollections.begin(), v.selectedCollections.end());
        std::sort(sorted.begin(), sorted.end());
        // Sorting makes the text depend only on which collections are selected, so the fingerprint
        // does not move with the order they are held in.
        v.collectionsText = sorted.join(QStringLiteral(", "));
        QSet<QString> valid;
        for (const auto& clip : clips())
            if (std::any_of(sorted.begin(), sorted.end(),
                            [&](const QString& name) { return clip.inCollection(name); }))
                valid.insert(builderCollections::idText(clip));
        // Drops picked records that are in none of the selected collections. With no collection
        // selected, valid is empty and every pick goes.
        v.selectedRecordIDs.intersect(valid);
        m_defaults.setString(keys::perApp(keys::collections, m_name), v.collectionsText);
        storeSelectedRecords();
        changedHere = true;
    }
    // A stored command order follows the current blocks even while the block
    // editor is closed: recognition reads the stored list.
    if (const auto tokens = formulaTokens(v); tokens != m_seenTokens) {
        m_seenTokens = tokens;
        if (v.formulaInitialized) {
            formulaOrder::bringInLine(v, m_name, m_defaults);
            changedHere = true;
        }
    }
    // Comes after the steps above because they may drop the rich template or rewrite the
    // collections text; one save then covers the edit and what followed from it.
    if (const auto settings = settingsFingerprint(); settings != m_seenSettings) {
        m_seenSettings = settings;
        persistConfiguration();
    }
    // Emitted directly, since going through edit() would queue another pass.
    if (changedHere && announce) emit changed();
}

void AIUtilityBuilderState::loadConfiguration() {
    edit([&](BuilderEditorValues& v) { builderAppStore::loadConfiguration(v, m_name, m_defaults); });
    // The lookup takes the selected profile from the values, so it has to follow the load.
    loadSelectedKey();
}

void AIUtilityBuilderState::loadSelectedKey() {
    // Each lookup takes a new number. If it starts as 4 and the profile changes before the answer
    // comes, the number is 5 and the late key is ignored.
    const auto generation = ++m_keyGeneration;
    const auto account = selectedModel(m_values.modelProfiles, m_values.selectedModelProfileID).keyAccount;
    const auto apply = [this](const KeyStore::Lookup& key) {
        edit([&](BuilderEditorValues& v) {
            v.apiKeyLoading = false;
            // A key that is merely absent gives an empty field without a message; only a failed
            // read sets the status.
            v.apiKey = key.status == SecretStore::Status::Ok ? key.value : QString();
            // An unreadable keyring shows an empty key field; the status says why.
            v.apiKeyUnreadable = key.status == SecretStore::Status::Error;
            if (v.apiKeyUnreadable) v.status = keyUnreadableText;
        });
    };
    const bool known = KeyStore::lookupCachedOrLater(account, this, [this, generation, apply](const KeyStore::Lookup& key) {
        if (generation == m_keyGeneration) apply(key);
    });
    // The loading state is for an answer still on its way; set after one already applied, it would
    // blank the key again.
    if (known) return;
    // Clears the previous profile's key, so it does not stand beside the new profile while the
    // lookup runs.
    edit([](BuilderEditorValues& v) {
        v.apiKeyLoading = true;
        v.apiKeyUnreadable = false;
        v.apiKey.clear();
    });
}

void AIUtilityBuilderState::setKey(const QString& key) {
    // Overtakes a lookup still under way, whose answer would otherwise replace the key given here.
    ++m_keyGeneration;
    edit([&](BuilderEditorValues& v) {
        v.apiKeyLoading = false;
        v.apiKeyUnreadable = false;
        v.apiKey = key;
    });
}

void AIUtilityBuilderState::persistConfiguration() {
    builderAppStore::persistConfiguration(m_values, m_name, m_defaults);
}

void AIUtilityBuilderState::setAsDefault() {
    // Taken in a statement of its own: the order in which call arguments are evaluated is not
    // fixed, and the mark has to precede the writes of setAsDefault().
    const quint64 before = m_defaults.writeMark();
    setStatusOnceWritten(before, builderAppStore::setAsDefault(m_values, m_name, m_defaults));
}

// Returns the name of the app to open, or nothing when no name was given. It writes only keys
// under that name; the values being edited change in their status alone.
std::optional<QString> AIUtilityBuilderState::createActionFromPrompt(const QStringList& listedApps) {
    const auto name = m_values.newActionName.trimmed();
    const auto details = m_values.newActionPrompt.trimmed();
    if (name.isEmpty()) {
        setStatus(QStringLiteral("Give the action a short name first."));
        return std::nullopt;
    }
    // Creating over a listed app would overwrite its prompt and prefix: open it instead.
    for (const auto& listed : listedApps) {
        // Per-app keys are case-sensitive, so for "mail" with "Mail" listed the listed spelling is
        // returned, which leads to the stored settings.
        if (listed.compare(name, Qt::CaseInsensitive) == 0) {
            setStatus(QStringLiteral("“%1” already exists; it is open now.").arg(isolatedText(listed)));
            return listed;
        }
    }
    const auto key = [&](const char* field) { return keys::perApp(field, name); };
    m_defaults.setString(key(keys::prompt), details);
    m_defaults.setString(key(keys::description), details);
    m_defaults.setString(key(keys::prefix), builderAppStore::createdPrefix(name));
    // Prompt, description and prefix are always written, while these fields are filled only where
    // no value is stored, so settings already kept under the name survive.
    const auto setMissing = [&](const char* field, const QString& value) {
        if (!m_defaults.stringValue(key(field))) m_defaults.setString(key(field), value);
    };
    setMissing(keys::variables, {});
    setMissing(keys::collections, {});
    setMissing(keys::outputCollections, {});
    setMissing(keys::format, m_values.outputFormat);
    setMissing(keys::templateStyle, QStringLiteral("Blank"));
    return name;
}

QString AIUtilityBuilderState::actionPurposeText() const {
    // Each fallback applies only when nothing is stored. A stored but blank description ends the
    // search and leads to the general sentence below.
    auto text = m_defaults.stringValue(keys::perApp(keys::description, m_name))
                    .value_or(m_defaults.stringValue(keys::perApp(keys::prompt, m_name))
                                  .value_or(m_values.newActionPrompt))
                    .trimmed();
    if (!text.isEmpty()) return text;
    return QStringLiteral("Create a polished, useful output for the action ") + m_name +
           QStringLiteral(". Use the action name, selected collection data, and output format to choose a "
                          "sensible result. Avoid inventing personal or factual details.");
}

void AIUtilityBuilderState::addModelProfile(const CollectionAIModelProfile& profile, const QString& key) {
    // A key the keyring refused would be gone at the next start: say so.
    KeyStore::saveLater(key, profile.keyAccount, this, [this](bool saved) {
        if (!saved) setStatus(QStringLiteral("Could not save the API key to the system keyring."));
    });
    edit([&](BuilderEditorValues& v) {
        v.modelProfiles << profile;
        AIModelProfileStore::save(v.modelProfiles, m_defaults);
        v.selectedModelProfileID = profile.id;
        m_defaults.setString(QLatin1String(keys::selectedAIModelProfile), profile.id);
        v.model = profile.model;
    });
    // Uses the key at hand instead of looking it up, as the save may still be running. It also
    // overtakes a lookup for the profile selected before.
    setKey(key);
}

QList<Clip> AIUtilityBuilderState::previewSourceRecords() const {
    const auto all = clips();
    const auto& v = m_values;
    auto& last = m_sourceRecords;
    // Compares the clip list by buffer address and size instead of clip by clip. This works
    // because the cache holds a share of the list: the buffer cannot be freed and reused
    // meanwhile, and a change to the list elsewhere detaches to a new one.
    if (!last || last->clips.constData() != all.constData() || last->clips.size() != all.size() ||
        last->collections != v.selectedCollections || last->picks != v.selectedRecordIDs)
        last = SourceRecords{all, v.selectedCollections, v.selectedRecordIDs,
                             builderCollections::previewSourceRecords(v, all)};
    return last->records;
}

// Picks are not part of settingsFingerprint(), so changing them alone triggers no save; code that
// changes them has to call this.
void AIUtilityBuilderState::storeSelectedRecords() {
    m_defaults.setStringList(keys::perApp(keys::selectedRecords, m_name),
                             QStringList(m_values.selectedRecordIDs.begin(), m_values.selectedRecordIDs.end()));
}

bool AIUtilityBuilderState::moveFormulaBlock(const QStringList& blocks, int index) {
    bool moved = false;
    // The move runs inside edit(), so changed() is emitted and a watch pass queued even when
    // nothing moved.
    edit([&](BuilderEditorValues& v) { moved = formulaOrder::move(v, m_name, m_defaults, blocks, index); });
    return moved;
}

}  // namespace nubo
