#include "builder/output/panels/AIModelPanelModel.h"

#include "ai/AIModelProfileStore.h"
#include "ai/APIKeyText.h"
#include "builder/commands/BuilderStoreKeys.h"
#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/BuilderOutputMembers.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "core/NotificationCenter.h"
#include "ui/IsolatedText.h"

#include <algorithm>
#include <limits>

namespace nubo {

namespace {

const QString keyUnsaved = QStringLiteral("Could not save the API key to the system keyring.");

}  // namespace

AIModelPanelModel::AIModelPanelModel(AIUtilityBuilderState& state, QObject* parent)
    : QObject(parent), m_state(state) {
    m_keyTimer.setSingleShot(true);
    m_keyTimer.setInterval(keyStoreDelayMs);
    connect(&m_keyTimer, &QTimer::timeout, this, &AIModelPanelModel::storePendingKey);
}

// The editor's state may be gone already: only the keyring hears of it.
AIModelPanelModel::~AIModelPanelModel() { writePendingKey({}); }

void AIModelPanelModel::rememberSelection(const CollectionAIModelProfile& profile) {
    auto& d = m_state.defaults();
    d.setString(QLatin1String(builderStore::selectedAIModelProfile), profile.id);
    d.setString(collectionSelectedProfileKey, profile.id);
    d.setString(collectionModelKey, profile.model);
}

void AIModelPanelModel::selectProfile(const QString& id) {
    // The key typed for the previous profile belongs to its account.
    storePendingKey();
    const auto& profiles = m_state.values().modelProfiles;
    const auto found = std::find_if(profiles.begin(), profiles.end(), [&](const auto& p) { return p.id == id; });
    if (found == profiles.end()) return;
    const CollectionAIModelProfile profile = *found;
    m_state.edit([&](BuilderEditorValues& v) {
        v.selectedModelProfileID = profile.id;
        v.model = profile.model;
    });
    m_state.loadSelectedKey();
    rememberSelection(profile);
}

bool AIModelPanelModel::editModelID(const QString& typed) {
    const auto& values = m_state.values();
    const auto index = std::find_if(values.modelProfiles.begin(), values.modelProfiles.end(),
                                    [&](const auto& p) { return p.id == values.selectedModelProfileID; }) -
                       values.modelProfiles.begin();
    if (index == values.modelProfiles.size()) return false;
    m_state.edit([&](BuilderEditorValues& v) {
        v.modelProfiles[index].model = typed;
        AIModelProfileStore::save(v.modelProfiles, m_state.defaults());
    });
    m_state.defaults().setString(collectionModelKey, typed);
    return true;
}

void AIModelPanelModel::editAPIKey(const QString& typed) {
    const auto account = selectedModel(m_state.values()).keyAccount;
    if (m_pendingKey && m_pendingKey->first != account) storePendingKey();
    m_state.setKey(typed);
    m_pendingKey = std::pair(account, typed);
    m_keyTimer.start();
}

void AIModelPanelModel::writePendingKey(std::function<void(bool)> done) {
    m_keyTimer.stop();
    const auto pending = std::exchange(m_pendingKey, std::nullopt);
    if (!pending) return;
    // A key with a line break inside could not travel in a header; it stays unsaved.
    const auto cleaned = cleanedAPIKey(pending->second);
    if (!cleaned) {
        if (done) QMetaObject::invokeMethod(this, [done] { done(true); }, Qt::QueuedConnection);
        return;
    }
    // The context is taken before `done` moves: an answer must never reach a model that is gone.
    QObject* const context = done ? this : nullptr;
    KeyStore::saveLater(*cleaned, pending->first, context, std::move(done));
}

void AIModelPanelModel::storePendingKey() {
    if (!m_pendingKey) return;
    // The image and video checks read stored keys: the panels look again once
    // the keyring has it. The field also loses focus while the editor closes,
    // and a closing editor must not redraw: the answer comes in a later event.
    // A later key that was saved takes back the word of an earlier refusal, and only that.
    writePendingKey([this](bool saved) {
        m_state.edit([&](BuilderEditorValues& v) {
            ++v.storedKeyRevision;
            if (!saved) v.status = keyUnsaved;
            else if (v.status == keyUnsaved) v.status.clear();
        });
    });
}

QString AIModelPanelModel::addProfile(const CollectionAIModelProfile& profile, const QString& key) {
    storePendingKey();
    m_state.addModelProfile(profile, key);
    rememberSelection(profile);
    return {};
}

void AIModelPanelModel::openAPIConfiguration() {
    NotificationCenter::shared().post(notifications::wexaOpenAPIConfiguration);
}

QString modelCostText(const CollectionAIModelProfile& profile, qsizetype promptCharacters) {
    const auto cost = profile.estimateUSD(int(std::min<qsizetype>(promptCharacters, std::numeric_limits<int>::max())));
    if (!cost) return QStringLiteral("Cost depends on this provider\u2019s rates");
    // asprintf formats like C's printf in the C locale: always a dot.
    return QStringLiteral("Approx. API cost ~ $") + QString::asprintf("%.4f", *cost);
}

QString modelCostTooltip(const CollectionAIModelProfile& profile) {
    return QStringLiteral("Rough estimate from prompt length plus 1,000 assumed output tokens. Actual input/output, "
                          "images, tools, caching, and provider rates change the final charge. ") +
           profile.pricingHelp();
}

QString modelEntryText(const CollectionAIModelProfile& profile) {
    // A shared profile's name is a stranger's: set apart, it turns neither the provider nor the dot.
    return isolatedText(profile.name) + QStringLiteral(" \u00B7 ") + isolatedText(profile.provider);
}

}  // namespace nubo
