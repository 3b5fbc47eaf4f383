#pragma once

#include "core/Clip.h"
#include "core/Result.h"
#include "platform/WindowRef.h"
#include "trigger/PasteBack.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace nubo {

class Defaults;
class Pasteboard;
class TriggerContext;

// The language model behind the clipboard rewrites. The main window builds it
// over the AI client, which the trigger road and the picker do not link.
struct RewriteModel {
    // The API key of the profile a rewrite would use; empty when there is none.
    std::function<QString()> currentKey;
    // One request to that profile, no images; `done` runs on the main thread
    // while `context` lives, with the answer as the model gave it.
    std::function<void(const QString& prompt, int maxTokens, QObject* context,
                       std::function<void(Result<QString>)> done)>
        generate;
    // The name of that profile, for status texts; unset reads as no name.
    std::function<QString()> currentProfileName = {};
    // Why currentKey() is empty when a key may well be stored (the keyring
    // could not give it), said instead of asking for a key; empty, or unset,
    // when none is stored.
    std::function<QString()> unreadableKeyText = {};
    // Runs `then` once the keyring has answered the first read of that key,
    // while `context` lives; true when it ran at once, the answer being known.
    // Until then currentKey() is empty though a key may well be stored: its
    // unlock prompt may be open. Unset reads as known.
    std::function<bool(QObject* context, std::function<void()> then)> whenKeyRead = {};
    // What to say for an empty key: the reason above, else `missing`.
    QString noKeyText(const QString& missing) const {
        const QString reason = unreadableKeyText ? unreadableKeyText() : QString();
        return reason.isEmpty() ? missing : reason;
    }
    bool afterKeyRead(QObject* context, std::function<void()> then) const {
        if (whenKeyRead) return whenKeyRead(context, std::move(then));
        then();
        return true;
    }
};

// The typed commands that work in any application when ended with a space or a
// line break: "\p" (prompt composer), "\paste"/"\rewrite" (clipboard rewrite),
// "\img" (image command) and the tone codes such as "\paste.pro", which rewrite
// the clipboard text with the model and paste the result over the command.
// The expansion switches the picker into its mode first, then calls in here.
class InlineAICommands : public QObject {
    Q_OBJECT
public:
    static constexpr int promptDeleteDelayMs = 100;
    static constexpr int promptForwardDelayMs = 120;
    static constexpr int rewriteDeleteDelayMs = 40;
    static constexpr int rewriteForwardDelayMs = 60;
    static constexpr int imageDeleteDelayMs = 40;
    static constexpr int imageForwardDelayMs = 60;
    static constexpr int rewriteMaxTokens = 1400;

    static inline const QString selectedProfileKey = QStringLiteral("wexaSelectedAIModelProfile");
    static inline const QString collectionProfileKey = QStringLiteral("wexaCollectionSelectedProfile");

    static inline const QString promptNoReturnAppNotice =
        QStringLiteral("Nubo could not return to the app where you typed \\p. Try again from that app.");
    static inline const QString promptNoAccessNotice = QStringLiteral(
        "Give Nubo keyboard access (the keyboard access sheet in Nubo shows what is missing) to replace the typed \\p command.");
    static inline const QString rewriteNoAccessNotice = QStringLiteral(
        "Give Nubo keyboard access (the keyboard access sheet in Nubo shows what is missing) to remove the typed \\paste command.");
    static inline const QString imageNoAccessNotice = QStringLiteral(
        "Give Nubo keyboard access (the keyboard access sheet in Nubo shows what is missing) to remove the typed \\img command.");
    static inline const QString secretClipboardNotice = QStringLiteral(
        "The clipboard holds a secret from your password manager, so it was not sent to the AI service.");
    static inline const QString emptyClipboardNotice =
        QStringLiteral("Copy text first, then type \\paste.<tone> and Space.");
    static inline const QString noKeyNotice =
        QStringLiteral("Add an API key in API configuration to rewrite clipboard text.");
    static inline const QString failedPrefix = QStringLiteral("Clipboard rewrite failed: ");
    static inline const QString emptyAnswerNotice = QStringLiteral("AI returned an empty rewrite.");
    static inline const QString typedMeanwhileNotice = QStringLiteral(
        "The rewrite is on the clipboard: you typed on while it was written, so it was not pasted. Paste it where you need it.");

    explicit InlineAICommands(TriggerContext& window, QObject* parent = nullptr);

    void setRewriteModel(RewriteModel model) { m_model = std::move(model); }

    // Remove the typed command from the window the user typed in and route the
    // keyboard as the mode needs. The trigger state is set first and stays set
    // when the removal cannot happen.
    void activateInlinePromptCommand(int removeCount);
    void activateInlineRewriteCommand(int removeCount);
    void activateInlineImageCommand(int removeCount);
    // Whether the activations can remove the typed command themselves (a window
    // to return to and keys can be sent). When they cannot, the mode's own
    // paste removes it instead, so it goes exactly once.
    bool canRemoveTypedCommand() const;

    // The tone a code asks for ("\paste.pro" -> "Professional"), or none. The
    // one-letter "r" needs "\": "/r " is too easily typed mid-word.
    static std::optional<QString> clipboardRewriteTone(const QString& trigger);
    // Whether a password manager marked the clipboard's content secret.
    static bool clipboardIsSecret(const Pasteboard& pasteboard);
    // The clipboard's text as it may go to a model: empty when it is a secret.
    QString clipboardTextToSend() const;
    // Rewrites the clipboard text in `tone` and pastes the answer + `suffix`
    // over the `removeCount` typed characters once the answer arrives.
    void rewriteClipboardToTone(const QString& tone, int removeCount, const QString& suffix);

    static QString rewritePrompt(const QString& tone, const QString& text);
    static Clip rewriteResultClip(const QString& tone, const QString& text);
    // Which profile a rewrite uses: the id under "wexaSelectedAIModelProfile",
    // else under "wexaCollectionSelectedProfile", else `starterId`; the first
    // profile when no id matches; none for an empty list.
    static std::optional<qsizetype> rewriteProfileIndex(const QStringList& profileIds, const Defaults& defaults,
                                                        const QString& starterId);

private:
    void deleteTypedCommand(const WindowRef& returnApp, int removeCount);
    void bringPickerForward();
    void finishRewrite(const Result<QString>& answer, const QString& tone, const QString& suffix, int removeCount,
                       const PasteTarget& target);

    TriggerContext& m_window;
    RewriteModel m_model;
};

}  // namespace nubo
