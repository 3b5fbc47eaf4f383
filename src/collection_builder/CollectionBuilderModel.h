#pragma once

#include "ai/CollectionAIModelProfile.h"
#include "collection_builder/CollectionDrafts.h"
#include "core/Clip.h"
#include "core/HeldWrite.h"
#include "core/Setting.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <utility>

namespace nubo {

class Defaults;

// Everything of one collection-building run: the inputs of the four steps,
// the model profiles with the chosen one and its key, the drafts under review
// and the status line. A new model starts a new run; requests in flight are
// parented to it, so an answer arriving after it is gone does nothing.
class CollectionBuilderModel : public QObject {
    Q_OBJECT
public:
    // Both hand the reviewed shortcuts over and call `done` once they are
    // stored and on disk, with an empty text, or with why they are not (at once
    // when the window refused them). A window that leaves the builder does so
    // only after a success, so failed shortcuts stay here as drafts.
    using Done = std::function<void(const QString& notSaved)>;
    using OnSave = std::function<void(const QList<Clip>& clips, const QString& title, Done done)>;
    using OnPublish = std::function<void(const QList<Clip>& clips, const QString& title, const QString& publishTitle,
                                         double priceINR, Done done)>;

    struct Idea {
        QString label;
        QString title;
        QString topic;
    };
    struct PreviewRow {
        QString code;
        QString name;
    };

    static inline const Setting<QString> modelSetting{QStringLiteral("wexaCollectionModel"),
                                                      QStringLiteral("gpt-4.1-mini")};
    static inline const QString selectedProfileKey = QStringLiteral("wexaSelectedAIModelProfile");
    static inline const QString collectionSelectedProfileKey = QStringLiteral("wexaCollectionSelectedProfile");
    static inline const QString draftKey = QStringLiteral("wexaCollectionBuilderDraft");
    static inline const QString templatePrompt =
        QStringLiteral("Create a researched, concise collection with practical shortcut phrases and source URLs.");
    static constexpr int lowestCount = 1;
    static constexpr int highestCount = 100;
    // Typed keys reach the keyring this long after the last keystroke.
    static constexpr int keyStoreDelayMs = 500;

    static const QList<Idea>& ideas();
    static const QList<PreviewRow>& sampleRows();

    CollectionBuilderModel(Defaults& defaults, QString attachmentDirectory, OnSave onSave, OnPublish onPublish,
                           QObject* parent = nullptr);
    ~CollectionBuilderModel() override;

    // The run's state, read by the view.
    const QString& apiKey() const { return m_apiKey; }
    // The selected profile's key is on its way from the keyring.
    bool keyLoading() const { return m_keyLoading; }
    const QString& model() const { return m_model; }
    const QString& title() const { return m_title; }
    const QString& topic() const { return m_topic; }
    const QString& prefix() const { return m_prefix; }
    const QString& suffix() const { return m_suffix; }
    int requestedCount() const { return m_requestedCount; }
    const QString& price() const { return m_price; }
    bool includeSources() const { return m_includeSources; }
    bool deriveFromPhrase() const { return m_deriveFromPhrase; }
    bool busy() const { return m_busy; }
    bool polishing() const { return m_polishing; }
    const QString& status() const { return m_status; }
    // How many statuses were set: the same text set again is news again.
    int statusCount() const { return m_statusCount; }
    const QList<AIGeneratedDraft>& drafts() const { return m_drafts; }
    bool confirmPublish() const { return m_confirmPublish; }
    const QList<CollectionAIModelProfile>& profiles() const { return m_profiles; }
    const QString& selectedProfileID() const { return m_selectedProfileID; }
    bool showAddModel() const { return m_showAddModel; }
    bool showHowItWorks() const { return m_showHowItWorks; }
    const QString& attachmentDirectory() const { return m_attachmentDirectory; }

    // Loads the stored profiles, selects the wanted one and takes back the
    // inputs of a saved draft; run when shown.
    void appear();
    CollectionAIModelProfile selectedProfile() const;
    void selectProfile(const CollectionAIModelProfile& profile);
    // The add-model sheet's result. The key is written on the keyring's thread
    // first and the profile added only once it is stored; `done` gets why it
    // was not kept (empty when it was). A builder closed meanwhile still gets
    // its profile stored, or removed, with the key.
    void addModel(const CollectionAIModelProfile& profile, const QString& key,
                  std::function<void(const QString& failure)> done = {});
    // Does nothing while an earlier removal waits for the keyring.
    void removeProfile(const QString& id);
    static bool canRemove(const CollectionAIModelProfile& profile);

    void setTitle(const QString& title);
    void setTopic(const QString& topic);
    void setPrefix(const QString& prefix);
    void setSuffix(const QString& suffix);
    void setRequestedCount(int count);
    void setDeriveFromPhrase(bool on);
    void setIncludeSources(bool on);
    void setPrice(const QString& price);
    void setShowAddModel(bool shown);
    void setShowHowItWorks(bool shown);
    // A key typed in the key field: stored a moment after the last keystroke.
    void editAPIKey(const QString& typed);
    // Stores a typed key that is still waiting (the field lost focus, the page was left).
    void storePendingKey();

    void applyIdea(const Idea& idea);
    void useTemplatePrompt();
    void dictationStarted();
    void dictationText(const QString& text);
    void saveDraft();

    void generateCollection();
    void improvePrompt();

    // Review.
    // Replaces the drafts under review (a research run's result).
    void setDrafts(QList<AIGeneratedDraft> drafts);
    void setDraftShortcut(int index, const QString& typed);
    void setDraftName(int index, const QString& name);
    void setDraftText(int index, const QString& text);
    void deleteDraft(const QUuid& id);
    void discardDrafts();
    // "Added" is said once the shortcuts are on disk; a failure is said instead.
    void addToMyShortcuts();
    void requestPublish();
    void answerPublish(bool publish);

    // Rules the view draws.
    bool canEnhance() const;
    bool canCreate() const;
    // Not while shortcuts handed over are on their way to disk.
    bool canAdd() const;
    bool canPublish() const;
    bool statusIsFailure() const;
    QString safePrefix() const;
    QList<Clip> reviewedClips() const;
    QString publishTitle() const;
    QList<PreviewRow> previewRows() const;
    QString previewCaption() const;
    QString keyPlaceholder() const;

signals:
    // Any field changed.
    void changed();
    // Drafts were added or removed (not only edited).
    void draftsReplaced();
    void topicReplaced();
    void apiKeyReplaced();

private:
    void touch();
    void setStatus(const QString& status);
    // The answer to a hand-over: `said` once on disk (nothing when empty), else why not.
    Done statusWhenDone(const QString& said);
    void readProfiles();
    void storeProfiles();
    void setKeyFromStore(const CollectionAIModelProfile& profile);
    void restoreDraft();
    void profileAdded(const CollectionAIModelProfile& profile);
    void profileRemoved(const QString& id);
    void showKeyRefusal(const QString& profileName);
    // The waiting key on a way out: without a word, and an unusable one stays unsaved.
    void writeHeldKey();

    Defaults& m_defaults;
    QString m_attachmentDirectory;
    OnSave m_onSave;
    OnPublish m_onPublish;

    QString m_apiKey;
    bool m_keyLoading = false;
    // Counts key reads and typed keys; a read applies only if it is the latest.
    quint64 m_keyGeneration = 0;
    QString m_model;
    QString m_title = QStringLiteral("Accounting Standards");
    QString m_topic;
    QString m_voicePromptBase;
    QString m_prefix;
    int m_requestedCount = 20;
    QString m_price = QStringLiteral("0");
    bool m_includeSources = false;
    bool m_deriveFromPhrase = true;
    QString m_suffix;
    bool m_busy = false;
    bool m_polishing = false;
    QString m_status;
    int m_statusCount = 0;
    QList<AIGeneratedDraft> m_drafts;
    bool m_handedOver = false;
    bool m_confirmPublish = false;
    QList<CollectionAIModelProfile> m_profiles;
    QString m_selectedProfileID;
    bool m_showAddModel = false;
    bool m_showHowItWorks = false;

    // A typed key waiting for the keyring, with the account it was typed for.
    QTimer m_keyTimer;
    struct PendingKey {
        QString account;
        QString profileName;
        QString key;
    };
    std::optional<PendingKey> m_pendingKey;
    // The status line shows a refused key save, cleared once a save succeeds.
    bool m_showsKeyFailure = false;
    bool m_removingProfile = false;
    // Last: every way out writes the waiting key while the rest of the model is there.
    HeldWrite m_heldKey{[this] { writeHeldKey(); }};
};

}  // namespace nubo
