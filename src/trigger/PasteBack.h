#pragma once

#include "platform/WindowRef.h"

#include <QObject>
#include <QString>

#include <functional>

namespace nubo {

class Delays;
class KeySender;
class Workspace;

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

    // Deletes `removeCount` typed characters in `returnApp` and pastes the
    // clipboard there. With `onlyIfStillFrontmost` (results that arrive after
    // a long wait) nothing is sent unless `returnApp` is still the active
    // window; the content then stays on the clipboard and the notice says so.
    void pasteIntoReturnApp(const WindowRef& returnApp, int removeCount, bool onlyIfStillFrontmost = false);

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
};

}  // namespace nubo
