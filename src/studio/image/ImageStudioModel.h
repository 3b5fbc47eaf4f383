#pragma once

#include "core/Clip.h"
#include "core/HeldWrite.h"
#include "core/Result.h"
#include "studio/StudioShortcuts.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

class QMimeData;

namespace nubo {

class SessionWork;

// What a host hands the image studio. The studio page saves by hand; the
// picker's image command saves every result at once.
struct ImageStudioConfig {
    QString attachmentDirectory;
    std::function<StudioSaveOutcome(const Clip&)> saveClip;
    bool autoSaveOnGenerate = false;
    QString defaultCollection = QStringLiteral("Sound & media");
    QStringList availableCollections;
    // The stored codes at the moment of each generation.
    std::function<QStringList()> existingShortcutKeys;
    QStringList initialReferencePaths;
    QString initialPromptText;
    QString appInstructions;
    QString defaultTask = QStringLiteral("Generate");
    std::function<void()> onPromptFocus, onPromptEdit, onPromptBlur, onDone;
    // The open dialog for reference images; returns nothing on cancel.
    std::function<QStringList()> chooseFiles;
    // Puts copied data on the clipboard, taking it; the application's clipboard when unset.
    std::function<void(QMimeData*)> copyToClipboard;
    // Where what the user asked for runs on once the studio has gone (a copy
    // the picker's Escape closed it on) and tells its outcome; without it
    // that work goes with the studio.
    SessionWork* work = nullptr;
};

// The image studio's state and rules: the prompt and its suggested code, the
// references, generation through the OpenAI image client, the prompt rewrite
// and both ways of saving. Everything runs on the main thread.
class ImageStudioModel : public QObject {
    Q_OBJECT
public:
    static constexpr int maxReferences = 10;
    static constexpr int sentReferences = 3;
    static constexpr int keySaveDelayMs = 500;
    static constexpr int rewriteTimeoutMs = 90'000;
    static inline const QString keyAccount = QStringLiteral("openai");
    static inline const QString editTask = QStringLiteral("Edit");
    static inline const QString rewriteModel = QStringLiteral("gpt-4.1-mini");
    static inline const QString rewriteFailedMessage =
        QStringLiteral("Prompt rewrite failed. Check your API key and connection.");
    static inline const QString keyRefusedMessage =
        QStringLiteral("The API key could not be stored in the system keyring.");
    static inline const QString rewriteStaleMessage =
        QStringLiteral("The prompt changed while it was rewritten, so the rewrite was not applied.");

    explicit ImageStudioModel(ImageStudioConfig config, QObject* parent = nullptr);
    ~ImageStudioModel() override;

    const ImageStudioConfig& config() const { return m_config; }

    // The start values a view takes when it appears (the stored key first).
    void appear();
    // Writes a key typed since the last write at once (the view is hidden, or
    // the program ends); a refused write is the message and is tried again at
    // the next flush.
    void flushKey();

    const QString& key() const { return m_key; }
    // The stored key is on its way from the keyring.
    bool keyLoading() const { return m_keyLoading; }
    void setKey(const QString& key);
    const QString& prompt() const { return m_prompt; }
    void setPrompt(const QString& prompt);
    // One "WexaImagePromptInput" text: a token or typed characters.
    void applyPromptInput(const QString& text, const std::function<QString()>& pastedText = {});
    const QString& imageTask() const { return m_imageTask; }
    void setImageTask(const QString& task);
    bool isEdit() const { return m_imageTask == editTask; }
    const QString& imageModelID() const { return m_imageModelID; }
    void setImageModelID(const QString& id);
    bool editingPrompt() const { return m_editingPrompt; }
    void setEditingPrompt(bool on);
    const QString& shortcut() const { return m_shortcut; }
    void setShortcut(const QString& code);
    const QString& shortcutName() const { return m_shortcutName; }
    void setShortcutName(const QString& name);
    bool shortcutEdited() const { return m_shortcutEdited; }
    const QString& destinationCollection() const { return m_destinationCollection; }
    void setDestinationCollection(const QString& name);
    const QStringList& references() const { return m_references; }
    void addReferences(const QStringList& paths);
    void removeReference(const QString& path);
    bool busy() const { return m_busy; }
    bool polishingPrompt() const { return m_polishingPrompt; }
    const QString& message() const { return m_message; }
    // How many messages were set: the same text set again is news again.
    int messageCount() const { return m_messageCount; }
    void setMessage(const QString& message);
    // The last result's shortcut is on disk (auto-save only).
    bool savedAutomatically() const { return m_savedAutomatically; }
    const std::optional<QString>& imagePath() const { return m_imagePath; }

    // Dictation: the prompt before it, then each transcript after one space.
    void startDictation();
    void dictationUpdate(const QString& transcript);

    QString suggestedShortcut() const;
    QStringList collectionChoices() const;
    QString referenceCaption() const;
    bool canGenerate() const;
    bool canRewrite() const;

    void generate();
    void rewriteImagePrompt();
    void saveImageAsShortcut();
    void chooseReferences();

    // The rules, exposed for their tables.
    static QString suggestedShortcut(const QString& prompt);
    static QString uniqueShortcut(const QString& base, const QStringList& existingKeys);
    static QString folderName(const QString& collection);
    static QString requestText(const QString& appInstructions, const QString& prompt);
    static QString rewriteInput(const QString& appInstructions, const QString& prompt);
    // The code of a manual save: slashes stripped from both ends, 20 characters.
    static QString manualCode(const QString& shortcut);

signals:
    void changed();
    // The prompt changed (its editor shows it unless it is the editor's own text).
    void promptChanged();

private:
    void loadKey();
    void promptChangeRule();
    void finishGeneration(const Result<QByteArray>& image, const QString& sentText, bool edit);
    Result<QString> writeImage(const QByteArray& png) const;
    void finishRewrite(const Result<QString>& text, const QString& sentPrompt);

    ImageStudioConfig m_config;
    QString m_key;
    QString m_prompt;
    QString m_imageTask = QStringLiteral("Generate");
    QString m_imageModelID = QStringLiteral("gpt-image-2.5-flare");
    bool m_editingPrompt = false;
    bool m_busy = false;
    QString m_message;
    int m_messageCount = 0;
    std::optional<QString> m_imagePath;
    QStringList m_references;
    QString m_shortcut = QStringLiteral("image");
    QString m_shortcutName = QStringLiteral("Generated image");
    QString m_destinationCollection = QStringLiteral("CreateImage");
    bool m_shortcutEdited = false;
    bool m_savedAutomatically = false;
    // Counts generations: a save that lands late speaks only for its own.
    quint64 m_generation = 0;
    bool m_polishingPrompt = false;
    QString m_promptVoiceBase;
    QTimer m_keySave;
    bool m_keyDirty = false;
    bool m_keyLoading = false;
    // Counts key reads and typed keys (a read applies only if it is the
    // latest), and key writes (only the latest answer speaks).
    quint64 m_keyGeneration = 0;
    quint64 m_keyWrites = 0;
    // The message shows a refused key write, cleared once a write succeeds.
    bool m_showsKeyFailure = false;
    // Last: every way out writes the waiting key while the rest of the model is there.
    HeldWrite m_heldKey{[this] { flushKey(); }};
};

}  // namespace nubo
