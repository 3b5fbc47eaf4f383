/*
 * Handles the inline commands in two ways. The activate methods set the session state, then use
 * two chained delays: one before the typed command is deleted in the return application, one
 * before the picker comes forward. The tone rewrite instead leaves the typed command standing
 * while it checks the clipboard, waits for the key and asks the model; finishRewrite then puts the
 * answer on the clipboard and hands the removal and paste to the paste-back. The return window or
 * paste target is captured before each wait, so the later steps act on the place where the command
 * was typed.
 */
#include "trigger/InlineAICommands.h"

#include "core/Defaults.h"
#include "platform/KeySender.h"
#include "platform/KeyTap.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"
#include "trigger/ClipboardContent.h"
#include "trigger/Delays.h"
#include "trigger/PasteBack.h"
#include "trigger/PickerHandle.h"
#include "trigger/TriggerSession.h"
#include "trigger/TriggerContext.h"

namespace nubo {

namespace {

struct ToneCode {
    const char* code;
    const char* tone;
};

// Codes are compared in lower case and without their leading trigger character. The tone text also
// ends up, lower-cased, in the prompt and in the result clip's key.
constexpr ToneCode toneCodes[] = {
    {"r", "Rephrase"},          {"paste.r", "Rephrase"},         {"paste.rephrase", "Rephrase"},
    {"paste.p", "Professional"}, {"paste.pro", "Professional"},   {"paste.professional", "Professional"},
    {"paste.f", "Friendly"},    {"paste.friendly", "Friendly"},  {"paste.casual", "Friendly"},
    {"paste.pol", "Polite"},    {"paste.polite", "Polite"},
    {"paste.res", "Respectful"}, {"paste.respectful", "Respectful"},
    {"paste.c", "Concise"},     {"paste.short", "Concise"},      {"paste.concise", "Concise"},
    {"paste.w", "Warm"},        {"paste.warm", "Warm"},          {"paste.kind", "Warm"},
};

// A stored empty string counts as unset, which lets rewriteProfileIndex move on to its next
// source.
std::optional<QString> nonEmptyString(const Defaults& defaults, const QString& key) {
    auto value = defaults.stringValue(key);
    if (!value || value->isEmpty()) return std::nullopt;
    return value;
}

}  // namespace

InlineAICommands::InlineAICommands(TriggerContext& window, QObject* parent) : QObject(parent), m_window(window) {}

bool InlineAICommands::canRemoveTypedCommand() const {
    return m_window.returnApp.isValid() && m_window.keyTap().readiness().trusted();
}

// The window is activated first because the backspaces go to whichever window has the focus. A
// count of zero or less sends none.
void InlineAICommands::deleteTypedCommand(const WindowRef& returnApp, int removeCount) {
    m_window.workspace().activate(returnApp);
    if (removeCount > 0) m_window.keys().backspace(removeCount);
}

void InlineAICommands::bringPickerForward() {
    if (m_window.floatingPanel) m_window.floatingPanel->bringForward();
}

// The two failure cases are tested separately, not through canRemoveTypedCommand, because each has
// its own notice. When both pass, the deletes go out after 100 ms and the picker comes forward 120
// ms later, about 220 ms in all.
void InlineAICommands::activateInlinePromptCommand(int removeCount) {
    TriggerSession& session = m_window.session();
    session.endTracking();
    session.leaveImagePrompt();
    if (!m_window.returnApp.isValid()) {
        m_window.setNotice(promptNoReturnAppNotice);
        return;
    }
    if (!m_window.keyTap().readiness().trusted()) {
        m_window.setNotice(promptNoAccessNotice);
        return;
    }
    // Held by value, so a change of m_window.returnApp during the delay cannot send the deletes to
    // another window.
    const WindowRef returnApp = m_window.returnApp;
    m_window.delays().after(promptDeleteDelayMs, this, [this, returnApp, removeCount] {
        deleteTypedCommand(returnApp, removeCount);
        m_window.delays().after(promptForwardDelayMs, this, [this] {
            m_window.session().closePicker();
            bringPickerForward();
        });
    });
}

void InlineAICommands::activateInlineRewriteCommand(int removeCount) {
    TriggerSession& session = m_window.session();
    session.endTracking();
    session.leaveImagePrompt();
    // The picker opens before the access check, so the rewrite mode is reachable even when the
    // typed command has to stay for now.
    session.openPicker();
    if (!canRemoveTypedCommand()) {
        m_window.setNotice(rewriteNoAccessNotice);
        return;
    }
    const WindowRef returnApp = m_window.returnApp;
    m_window.delays().after(rewriteDeleteDelayMs, this, [this, returnApp, removeCount] {
        deleteTypedCommand(returnApp, removeCount);
        m_window.delays().after(rewriteForwardDelayMs, this, [this] {
            m_window.session().closePicker();
            bringPickerForward();
        });
    });
}

void InlineAICommands::activateInlineImageCommand(int removeCount) {
    // The image prompt is entered ahead of the access check and is kept when that check fails;
    // only the deletion and the raising of the picker are skipped.
    m_window.session().enterImagePrompt(QStringLiteral("img"));
    if (!canRemoveTypedCommand()) {
        m_window.setNotice(imageNoAccessNotice);
        return;
    }
    const WindowRef returnApp = m_window.returnApp;
    m_window.delays().after(imageDeleteDelayMs, this, [this, returnApp, removeCount] {
        deleteTypedCommand(returnApp, removeCount);
        // The picker takes the keyboard once the command is gone, so no key
        // typed for the prompt reaches the application.
        m_window.delays().after(imageForwardDelayMs, this, [this] { bringPickerForward(); });
    });
}

// Strips slashes, backslashes and spaces from both ends and looks the rest up in toneCodes.
// "\Paste.Pro " becomes "paste.pro" and gives "Professional"; an unlisted code gives none.
std::optional<QString> InlineAICommands::clipboardRewriteTone(const QString& trigger) {
    qsizetype start = 0;
    qsizetype end = trigger.size();
    auto strip = [](QChar c) { return c == u'/' || c == u'\\' || c == u' '; };
    while (start < end && strip(trigger[start])) ++start;
    while (end > start && strip(trigger[end - 1])) --end;
    const QString code = trigger.mid(start, end - start).toLower();
    // The stripping has already discarded the trigger character, so the original text is
    // consulted: "\r" passes and "/r" does not, while "/paste.r" is still accepted.
    if (code == u"r" && !trigger.trimmed().startsWith(u'\\')) return std::nullopt;
    for (const ToneCode& entry : toneCodes)
        if (code == QLatin1String(entry.code)) return QString::fromLatin1(entry.tone);
    return std::nullopt;
}

// The instructions come first and the clipboard text last, after a blank line and unchanged. Only
// the tone is lower-cased.
QString InlineAICommands::rewritePrompt(const QString& tone, const QString& text) {
    return QStringLiteral("Rewrite the clipboard text in a ") + tone.toLower() +
           QStringLiteral(" tone. Preserve meaning, names, dates, amounts, links, and factual details. "
                          "Do not add commentary or invent information. Return only the rewritten text.\n\n") +
           text;
}

// For "Professional" the key is "/paste.professional" and the name "Clipboard · Professional".
Clip InlineAICommands::rewriteResultClip(const QString& tone, const QString& text) {
    return Clip{.key = QStringLiteral("/paste.") + tone.toLower(),
                .name = QStringLiteral("Clipboard · ") + tone,
                .text = text,
                .group = QStringLiteral("Personal"),
                .directMediaPaste = false};
}

std::optional<qsizetype> InlineAICommands::rewriteProfileIndex(const QStringList& profileIds,
                                                               const Defaults& defaults, const QString& starterId) {
    if (profileIds.isEmpty()) return std::nullopt;
    // Only an unset or empty key moves on to the next source. A selected id that is no longer in
    // the list does not fall back to the collection's id; it goes to index 0 below. With ids "a"
    // and "b", a selected "b" gives 1 and a selected "x" gives 0.
    const QString wanted =
        nonEmptyString(defaults, selectedProfileKey).value_or(nonEmptyString(defaults, collectionProfileKey).value_or(starterId));
    const qsizetype index = profileIds.indexOf(wanted);
    return index < 0 ? 0 : index;
}

bool InlineAICommands::clipboardIsSecret(const Pasteboard& pasteboard) {
    // KDE's convention, which password managers on Linux follow.
    return pasteboard.formatData(QStringLiteral("x-kde-passwordManagerHint")).trimmed() == "secret";
}

QString InlineAICommands::clipboardTextToSend() const {
    // A secret and an empty clipboard look alike to the caller. rewriteClipboardToTone therefore
    // makes the secret check itself, to give each its own notice.
    return clipboardIsSecret(m_window.pasteboard()) ? QString() : m_window.pasteboard().text();
}

// Every check that fails here ends with a notice and leaves both the clipboard and the typed
// command as they were.
void InlineAICommands::rewriteClipboardToTone(const QString& tone, int removeCount, const QString& suffix) {
    if (clipboardIsSecret(m_window.pasteboard())) {
        m_window.setNotice(secretClipboardNotice);
        return;
    }
    // Trimming makes a clipboard of only white space count as empty. The text is read now, so
    // something copied while the key or the answer is awaited does not change what is rewritten.
    const QString text = m_window.pasteboard().text().trimmed();
    if (text.isEmpty()) {
        m_window.setNotice(emptyClipboardNotice);
        if (m_window.floatingPanel) m_window.floatingPanel->setQuery(QStringLiteral("paste"));
        return;
    }
    // The answer may take seconds: it goes back only where the command was typed.
    const PasteTarget target = m_window.pasteBack().captureTarget(m_window.returnApp);
    // The key's first read may wait for the keyring's unlock prompt; the rewrite follows its answer.
    m_model.afterKeyRead(this, [this, tone, text, suffix, removeCount, target] {
        // The key is asked for inside the callback because it reads as empty until the keyring has
        // answered. An unset currentKey is treated like a missing key.
        const QString key = m_model.currentKey ? m_model.currentKey() : QString();
        if (key.isEmpty() || !m_model.generate) {
            m_window.setNotice(m_model.noKeyText(noKeyNotice));
            if (m_window.floatingPanel) m_window.floatingPanel->setQuery(QStringLiteral("paste"));
            return;
        }
        // The key serves only as a check here; generate is given the prompt, the token limit and
        // this object as the context that must still live when the answer comes.
        m_model.generate(rewritePrompt(tone, text), rewriteMaxTokens, this,
                         [this, tone, suffix, removeCount, target](Result<QString> answer) {
                             finishRewrite(answer, tone, suffix, removeCount, target);
                         });
    });
}

// Runs when the model has answered. An error or a blank answer returns before the clipboard is
// written, so the copied text and the typed command both survive.
void InlineAICommands::finishRewrite(const Result<QString>& answer, const QString& tone, const QString& suffix,
                                     int removeCount, const PasteTarget& target) {
    if (!answer) {
        m_window.setNotice(failedPrefix + answer.error());
        return;
    }
    // Trimmed so that the ending key follows the last word directly: "Hello\n" with a space as
    // suffix is pasted as "Hello ".
    const QString rewritten = answer.value().trimmed();
    if (rewritten.isEmpty()) {
        m_window.setNotice(emptyAnswerNotice);
        return;
    }
    ClipboardRequest request;
    // The suffix goes only into the override; the result clip keeps the rewritten text without it.
    request.textOverride = rewritten + suffix;
    const auto report = ClipboardContent::prepareClipboard(m_window.pasteboard(), rewriteResultClip(tone, rewritten),
                                                           request);
    m_window.setPasteNotice(report.notice);
    if (m_window.floatingPanel) m_window.floatingPanel->hide();
    m_window.session().endTracking();
    // The notice is set, the picker hidden and tracking ended whether or not a paste follows.
    // Without pasteable content the typed command is not removed, as that happens together with
    // the paste.
    if (!report.pasteable) return;
    // target dates from when the command was given, which lets the paste-back notice typing done
    // since; typedMeanwhileNotice is the text for that case.
    m_window.pasteBack().pasteAfterWait(target, removeCount, typedMeanwhileNotice, report.problem);
}

}  // namespace nubo
