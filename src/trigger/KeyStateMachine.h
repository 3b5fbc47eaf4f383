#pragma once

#include "platform/KeyEvent.h"

#include <QString>

#include <optional>

namespace nubo {

class TriggerSession;

// What the observer decides for one key: let it reach the focused
// application, or take it away.
//
// Our X11 observer cannot take a key away by itself, so the decision is
// carried out in three ways (see TriggerSession and NuboAppDelegate):
//  - Return, keypad Enter and Tab while a trigger is tracked are grabbed
//    and never reach the application;
//  - Space and punctuation that end a trigger do reach the application;
//    finishTrackedTrigger() counts them in "length" so the paste-back
//    removes them together with the trigger;
//  - where every key is swallowed (picker holding the keyboard, image
//    prompt), our own window has the focus, so the target sees nothing.
enum class KeyFate { Pass, Swallow };

// The trigger state machine: one key press against the trigger session
// (image prompt, picker, tracking, idle, in that order of precedence).
// Changes the session at once and posts what the key means through the
// notification bus, which delivers later on the main thread. Escape ends any
// mode that takes every key and returns the session to idle.
KeyFate nuboSlashTap(TriggerSession& session, const KeyEvent& event);

// A key that starts tracking from idle: the "\" or "/" key, or either character,
// without Control, Alt or Super.
bool startsTracking(const KeyEvent& event);

// Posts "NuboPickerQuery" with `query`, or with the session's query buffer as
// it stands now when no query is given.
void postPickerQuery(TriggerSession& session, const std::optional<QString>& query = std::nullopt);

// Ends the tracked trigger and asks for its expansion: "NuboAutoExpand" with
// the trigger buffer as it stands, the suffix and the length to remove.
// "length" is what the other application now shows for the trigger: its
// characters as the user sees them (one BackSpace each), plus the suffix's when the ending key reached the
// application (`suffixReachedApplication`: Space and punctuation, which the
// observer cannot hold back; not the grabbed Return and Tab). A receiver can
// tell the two apart by comparing "length" with the trigger's length, for
// instance to leave a let-through suffix in place when nothing expands.
// The trigger buffer itself is left as it is.
void finishTrackedTrigger(TriggerSession& session, const QString& suffix, bool suffixReachedApplication);

}  // namespace nubo
