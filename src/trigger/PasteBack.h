#pragma once

#include "platform/WindowRef.h"

#include <QObject>
#include <QString>

#include <functional>

namespace nubo {

class Delays;
class KeySender;
struct KeyEvent;
class Workspace;

// Where a result that arrives after a long wait (an AI answer, a download) may
// go: the window the code was typed in, and how much the user had typed then.
struct PasteTarget {
    WindowRef window;
    quint64 typedKeys = 0;
};

// Puts prepared clipboard content into the window the user was typing in:
// brings it back to the front, deletes the typed trigger and sends the paste
// chord, at fixed delays on the main thread.
class PasteBack : public QObject {
    Q_OBJECT
public:
    static constexpr int activationDelayMs = 80;
    static constexpr int pasteAfterDeletesMs = 20;
    static constexpr int pasteAfterEscapeMs = 120;
    static constexpr int continueAfterRemovalMs = 50;
    static constexpr int mostRemovedByTriggerRemoval = 80;

    // `trusted` tells whether synthetic keys can be sent on this desktop;
    // `notice` receives the one-line outcome for the main window; the waits
    // between the steps go through `delays`.
    PasteBack(Workspace& workspace, KeySender& keys, std::function<bool()> trusted,
              std::function<void(const QString&)> notice, Delays& delays, QObject* parent = nullptr);

    static inline const QString typedMeanwhileNotice = QStringLiteral(
        "The result is on the clipboard: you typed on while it was prepared, so it was not pasted. Paste it where you need it.");

    // Deletes `removeCount` typed characters in `returnApp` and pastes the
    // clipboard there. `problem` (what the prepared content lacks) ends every
    // notice of the paste: the last one the user reads still says it. `pasted`
    // says what went in ("Pasted 3 text shortcuts …"), "into <app>" follows it.
    void pasteIntoReturnApp(const WindowRef& returnApp, int removeCount, const QString& problem = {},
                            const QString& pasted = {});

    // Captures `window` as the target of a result that will take a while.
    PasteTarget captureTarget(const WindowRef& window) const { return {window, m_typedKeys}; }
    // Pastes a late result only into the captured window, only while it is
    // still the active window and nothing was typed since: deleting then would
    // take the user's newer typing, or hit another window. Otherwise the result
    // stays on the clipboard and the notice says why (`typedNotice` for typing).
    void pasteAfterWait(const PasteTarget& target, int removeCount,
                        const QString& typedNotice = typedMeanwhileNotice, const QString& problem = {},
                        const QString& pasted = {});
    // Counts the user's key presses; modifiers alone change no text.
    void countTyping(const KeyEvent& event);

    // Deletes up to 80 typed characters in `returnApp`, then calls `then`.
    void removeTriggerFromReturnApp(const WindowRef& returnApp, int count, std::function<void()> then);

    // Sheets in a browser (the window title names a spreadsheet) take Escape
    // instead of Deletes before the paste. LibreOffice Calc takes Deletes: an
    // Escape would cancel its cell edit and lose what was typed before the code.
    static bool isBrowserSheet(const WindowRef& window);

private:
    Workspace& m_workspace;
    KeySender& m_keys;
    std::function<bool()> m_trusted;
    std::function<void(const QString&)> m_notice;
    Delays& m_delays;
    quint64 m_typedKeys = 0;
};

}  // namespace nubo
