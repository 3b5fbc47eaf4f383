#pragma once

#include "trigger/InlineAICommands.h"

#include <QImage>
#include <QStringList>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace nubo {

class PickerLogoButton;

class PickerSearch;

// The picker's clipboard rewrite mode: the copied text in an editor, a tone,
// an AI rewrite in that tone and a paste back into the application the user
// typed in. The text lives in the search (rewriteText); the tone, the busy
// flag and the status start afresh with every popup.
class ClipboardRewriteView : public QWidget {
    Q_OBJECT
public:
    static inline const QStringList rewriteTones = {
        QStringLiteral("Rephrase"), QStringLiteral("Professional"), QStringLiteral("Friendly"),
        QStringLiteral("Respectful"), QStringLiteral("Polite"), QStringLiteral("Concise"), QStringLiteral("Warm")};
    static constexpr int rewriteMaxTokens = 1400;
    static inline const QString noKeyStatus =
        QStringLiteral("Add an API key in API configuration to use AI rewriting.");

    struct Handlers {
        std::function<void()> close;
        std::function<void(const QString& text, int removeCount)> pasteRewrite;
        std::function<void()> openApp;   // the logo button
    };

    ClipboardRewriteView(PickerSearch& search, RewriteModel model, Handlers handlers, QWidget* parent = nullptr);

    QString rewriteTone() const { return m_tone; }
    void setRewriteTone(const QString& tone);
    bool rewriteBusy() const { return m_busy; }
    QString rewriteStatus() const { return m_status; }
    // The key a rewrite would use, read afresh; empty when there is none.
    QString currentRewriteKey() const;
    bool canRewrite() const;
    bool canPaste() const;

    // Rewrites the editor's text in the chosen tone; reports through the status.
    void rewriteClipboardText();
    void setBrandImage(const QImage& image);

    static QString rewritePrompt(const QString& tone, const QString& text);
    // Statuses that need the user's action show in orange.
    static bool isWarningStatus(const QString& status);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildToneRow();
    QWidget* buildFooter();
    void setBusy(bool busy);
    void setStatus(const QString& status);
    void noteMissingKey();
    void showText();
    void updateButtons();

    PickerSearch& m_search;
    RewriteModel m_model;
    Handlers m_handlers;
    QString m_tone = rewriteTones.first();
    bool m_busy = false;
    QString m_status;
    QString m_keyNote;   // the last status that said why there is no key
    bool m_keyPending = false;   // the keyring has not answered the key's first read yet

    PickerLogoButton* m_logo = nullptr;
    QButtonGroup* m_tones = nullptr;
    QPushButton* m_rewrite = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    QLabel* m_statusLabel = nullptr;
    QPushButton* m_paste = nullptr;
};

}  // namespace nubo
