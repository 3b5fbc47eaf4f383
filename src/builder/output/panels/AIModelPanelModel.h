#pragma once

#include "ai/CollectionAIModelProfile.h"
#include "core/HeldWrite.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <utility>

namespace nubo {

class AIUtilityBuilderState;

// What the builder's model panel does to the editor: choosing a profile,
// correcting its model ID, typing its API key, adding a profile. A typed key
// reaches the keyring a moment after the last keystroke (or when the field
// loses focus, the panel is left, another profile is chosen or the editor
// closes, and on every way out of the program), never once per
// keystroke; a key the editor only loaded is never written back.
class AIModelPanelModel : public QObject {
    Q_OBJECT
public:
    static constexpr int keyStoreDelayMs = 500;
    static inline const QString collectionSelectedProfileKey = QStringLiteral("wexaCollectionSelectedProfile");
    static inline const QString collectionModelKey = QStringLiteral("wexaCollectionModel");

    explicit AIModelPanelModel(AIUtilityBuilderState& state, QObject* parent = nullptr);
    ~AIModelPanelModel() override;

    // The picker's choice: model and key of that profile; a key the keyring
    // could not read leaves the item alone and says so in the status.
    void selectProfile(const QString& id);
    // The model ID field's edit; false when no profile has the selected id
    // (the edit is dropped).
    bool editModelID(const QString& typed);
    // The key field's edit by the user.
    void editAPIKey(const QString& typed);
    // Writes a typed key that is still waiting.
    void storePendingKey();
    bool hasPendingKey() const { return m_pendingKey.has_value(); }
    // The add-model sheet's answer: the profile joins the library with its key
    // and becomes the chosen one. Empty: nothing to complain about.
    QString addProfile(const CollectionAIModelProfile& profile, const QString& key);
    // "Manage API configuration".
    static void openAPIConfiguration();

private:
    void rememberSelection(const CollectionAIModelProfile& profile);
    // Hands a waiting key to the keyring's thread; `done` hears whether it was stored.
    void writePendingKey(std::function<void(bool)> done);

    AIUtilityBuilderState& m_state;
    QTimer m_keyTimer;
    // A typed key waiting for the keyring, with the account it was typed for.
    std::optional<std::pair<QString, QString>> m_pendingKey;
    // Last: every way out writes the waiting key while the rest of the model is
    // there. Without a word: the editor's state may be going.
    HeldWrite m_heldKey{[this] { writePendingKey({}); }};
};

// The cost line for one generation: the prompt's length plus 1,000 assumed
// output tokens at the profile's rates, or a note when a rate is unknown.
QString modelCostText(const CollectionAIModelProfile& profile, qsizetype promptCharacters);
QString modelCostTooltip(const CollectionAIModelProfile& profile);
// One picker entry: "GPT-4.1 Mini · OpenAI", the name and the provider each set apart.
QString modelEntryText(const CollectionAIModelProfile& profile);

}  // namespace nubo
