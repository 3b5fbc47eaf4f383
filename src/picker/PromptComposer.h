#pragma once

#include "trigger/InlineAICommands.h"
#include "trigger/PromptShortcutExpansion.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

namespace nubo {

class DB;
class Defaults;
class PickerSearch;

// The rules of the picker's prompt composer. The prompt, its summary, its
// reference media and the status live in the search, so they outlive the
// popup; the tone and the busy flag start afresh with every popup.
class PromptComposer : public QObject {
    Q_OBJECT
public:
    static inline const QStringList quickTones = {QStringLiteral("Professional"), QStringLiteral("Friendly"),
                                                  QStringLiteral("Concise"), QStringLiteral("Warm"),
                                                  QStringLiteral("Respectful")};
    static constexpr int rephraseMaxTokens = 1800;
    static inline const QString usageNote = QStringLiteral(
        "Copy keeps the text prompt. Paste sends attached media when available, otherwise the text.");
    static inline const QString expandedNote =
        QStringLiteral("Saved shortcut text and media references are expanded. ");
    static inline const QString noKeyStatus =
        expandedNote + QStringLiteral("Add an API key in API configuration for automatic AI rephrasing.");
    static inline const QString emptyAnswerStatus =
        QStringLiteral("The AI returned an empty prompt; your text is unchanged.");

    struct Handlers {
        std::function<void(const QString& text, int removeCount, const QStringList& paths)> pastePrompt;
        std::function<void(const QString& text, const QStringList& paths)> copyPrompt;
        std::function<void(const QStringList& paths)> copyPromptMedia;
    };

    PromptComposer(DB& db, PickerSearch& search, Defaults& defaults, RewriteModel model, Handlers handlers,
                   QObject* parent = nullptr);

    QString promptTone() const { return m_tone; }
    bool promptBusy() const { return m_busy; }
    // The key a rephrase would use, read afresh; empty when there is none.
    QString currentRewriteKey() const;
    bool canRephrase() const { return !m_busy && !currentRewriteKey().isEmpty(); }
    bool canPaste() const;
    // The bottom row's text: the status, or the usage hint while there is
    // none. Without a key the restyle's own no-key status stands in for the
    // hint and for the opening's expansion note, which it restates.
    QString statusLine() const;
    // That no-key status: noKeyStatus, or the expansion note with the reason
    // when the keyring could not give the key.
    QString noKeyNote() const;

    // Expands the mentions in the current prompt in place and merges their media.
    PromptShortcutExpansion expandedPromptSnapshot();
    // Restyles the prompt in `tone` (the chosen tone without one); reports in the status.
    void rephrasePrompt(std::optional<QString> tone = std::nullopt);

    // The composer's controls.
    void chooseQuickTone(const QString& tone);   // selects it and rephrases in it
    void expandShortcuts();
    void copyTextPrompt();
    void pastePrompt();
    void copyMedia(const QString& path);
    void copyAllMedia();
    void backToShortcuts();

    static QString rephraseInstruction(const QString& tone, const QString& text);

signals:
    void promptToneChanged();
    void promptBusyChanged();
    // The keyring answered the key's first read (see RewriteModel::whenKeyRead).
    void keyRead();

private:
    bool includesHiddenCollections() const;
    void setBusy(bool busy);

    DB& m_db;
    PickerSearch& m_search;
    Defaults& m_defaults;
    RewriteModel m_model;
    Handlers m_handlers;
    QString m_tone = quickTones.first();
    bool m_busy = false;
    bool m_keyPending = false;   // the keyring has not answered the key's first read yet
};

}  // namespace nubo
