/*
 * Takes the typed trigger out of the window the user was typing in and pastes the prepared result
 * there. countTyping() has to see keys as they arrive, because pasteAfterWait() compares that
 * count and the front window with the target before it hands over to pasteIntoReturnApp(), which
 * sends the deletes, reports through m_notice and pastes after a pause. Nothing here writes the
 * clipboard: the result must be there before the paste is sent.
 */
#include "trigger/PasteBack.h"

#include "platform/KeyEvent.h"
#include "platform/KeySender.h"
#include "platform/Workspace.h"
#include "trigger/Delays.h"

#include <algorithm>

namespace nubo {

namespace {

const QString noReturnApp =
    QStringLiteral("Nubo could not find the app you were using. Try again from that app.");
const QString notTrusted = QStringLiteral(
    "Nubo cannot send keys on this desktop. Open the keyboard access sheet in Nubo to see what is missing, then try again.");
const QString focusMoved = QStringLiteral(
    "The result is on the clipboard: the window you were typing in is no longer in front. Paste it where you need it.");

// A notice with what the prepared content lacks after it.
QString withProblem(const QString& notice, const QString& problem) {
    return problem.isEmpty() ? notice : notice + QStringLiteral(" \u00B7 ") + problem;
}

// The search is case-sensitive, so the text is lowered first and the words must be in lower case.
bool containsAny(const QString& text, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](const char* w) { return text.contains(QLatin1String(w)); });
}

}  // namespace

PasteBack::PasteBack(Workspace& workspace, KeySender& keys, std::function<bool()> trusted,
                     std::function<void(const QString&)> notice, Delays& delays, QObject* parent)
    : QObject(parent), m_workspace(workspace), m_keys(keys), m_trusted(std::move(trusted)),
      m_notice(std::move(notice)), m_delays(delays) {}

bool PasteBack::isBrowserSheet(const WindowRef& window) {
    const QString cls = (window.wmClass + ' ' + window.wmInstance).toLower();
    const QString title = window.title.toLower();
    const bool browser = containsAny(cls, {"chrom", "firefox", "brave", "microsoft-edge", "vivaldi", "opera"});
    return browser && containsAny(title, {"google sheets", "spreadsheet", "microsoft excel"});
}

// A key without text still counts when it has a name of its own, as BackSpace does, since it too
// can change what stands before the cursor.
void PasteBack::countTyping(const KeyEvent& event) {
    if (!event.text.isEmpty() || event.key != KeyEvent::Key::Other) ++m_typedKeys;
}

void PasteBack::pasteAfterWait(const PasteTarget& target, int removeCount, const QString& typedNotice,
                               const QString& problem, const QString& pasted) {
    // Deletes take whatever stands before the cursor. With a trigger of 5 characters and "ab"
    // typed since, five deletes would take "ab" and only 3 of the trigger, so any difference in
    // the count stops the paste.
    if (m_typedKeys != target.typedKeys) {
        m_notice(withProblem(typedNotice, problem));
        return;
    }
    // An invalid window skips this check and gets its own notice in pasteIntoReturnApp().
    if (target.window.isValid() && !(m_workspace.frontmostWindow() == target.window)) {
        m_notice(withProblem(focusMoved, problem));
        return;
    }
    pasteIntoReturnApp(target.window, removeCount, problem, pasted);
}

void PasteBack::pasteIntoReturnApp(const WindowRef& returnApp, int removeCount, const QString& problem,
                                   const QString& pasted) {
    if (!returnApp.isValid()) {
        m_notice(withProblem(noReturnApp, problem));
        return;
    }
    if (!m_trusted()) {
        m_notice(withProblem(notTrusted, problem));
        return;
    }
    // In a spreadsheet Escape drops the whole cell entry and so replaces the single deletes. With
    // nothing to remove it is not sent.
    const bool spreadsheet = removeCount > 0 && isBrowserSheet(returnApp);
    // Captures copies of the arguments, since it may run from a delay after this method has
    // returned.
    auto removeThenPaste = [this, returnApp, removeCount, spreadsheet, problem, pasted] {
        if (spreadsheet) m_keys.escape();
        else m_keys.backspace(std::max(0, removeCount));
        // Said as the deletes go, so that redrawing it is done by the time the
        // other application asks for the clipboard.
        const QString name = returnApp.appName.isEmpty() ? QStringLiteral("your app") : returnApp.appName;
        const QString what = pasted.isEmpty() ? QStringLiteral("Pasted") : pasted;
        m_notice(withProblem(what + QStringLiteral(" into ") + name, problem));
        m_delays.after(spreadsheet ? pasteAfterEscapeMs : pasteAfterDeletesMs, this,
                       [this, returnApp] { m_keys.paste(returnApp); });
    };
    // The user may go on typing meanwhile, and keys that land before the
    // deletes are what the deletes would take: a window still in front gets
    // them at once, another one once it has been brought forward.
    if (m_workspace.frontmostWindow() == returnApp) {
        removeThenPaste();
        return;
    }
    m_delays.after(activationDelayMs, this, [this, returnApp, removeThenPaste] {
        m_workspace.activate(returnApp);
        removeThenPaste();
    });
}

// The continuation runs on both paths: before this method returns when nothing can be removed,
// without a notice, otherwise after both delays.
void PasteBack::removeTriggerFromReturnApp(const WindowRef& returnApp, int count, std::function<void()> then) {
    if (count <= 0 || !returnApp.isValid() || !m_trusted()) {
        then();
        return;
    }
    m_workspace.activate(returnApp);
    m_delays.after(activationDelayMs, this, [this, count, then = std::move(then)] {
        m_keys.backspace(std::min(count, mostRemovedByTriggerRemoval));
        m_delays.after(continueAfterRemovalMs, this, then);
    });
}

}  // namespace nubo
