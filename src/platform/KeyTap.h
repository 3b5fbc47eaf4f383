#pragma once

#include "platform/KeyEvent.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace nubo {

// What the desktop offers for watching and sending keys.
struct KeyboardReadiness {
    bool displayReachable = false;
    bool recordAvailable = false;   // global key observation
    bool xtestAvailable = false;    // synthetic keys
    bool waylandWithoutX = false;   // a Wayland session with no X server to reach
    QString displayName;

    bool trusted() const { return displayReachable && recordAvailable && xtestAvailable; }
    // One line per missing piece, for the keyboard permission sheet.
    QStringList missing() const;
};

// The global key observer: every key press of every application, delivered on
// the main thread. Observation only; the few keys that must not reach the
// application while a trigger is tracked are grabbed with setGrabsActive().
class KeyTap : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~KeyTap() override = default;

    virtual KeyboardReadiness readiness() const = 0;
    // Starts observing; false when the observer could not be created.
    virtual bool install() = 0;
    virtual bool isInstalled() const = 0;
    // While active, Return, keypad Enter and Tab are taken from the focused
    // application and only reported here.
    virtual void setGrabsActive(bool active) = 0;
    virtual bool grabsActive() const = 0;

signals:
    void keyPressed(const nubo::KeyEvent& event);
};

}  // namespace nubo
