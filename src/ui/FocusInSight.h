#pragma once

#include <QList>

#include <functional>

class QObject;
class QWidget;

namespace nubo {

// Keeps the keyboard's place where the user sees it:
// - a scroll area of widgets is no stop of its own: Tab goes on to the
//   controls it holds, which show the focus themselves, and Page Up / Page
//   Down on them scroll it. Only an area that scrolls and holds no control
//   (a page of text) is a stop, outlined while it has the keyboard, so its
//   keys can scroll it;
// - a control the keyboard moves to other than by a click (Tab, a shortcut,
//   the program) is scrolled into view in every scroll area around it, once its
//   page has laid it out; not one the keyboard comes back to when the window
//   is activated again or a dialog or menu closes: the page stays where the
//   user scrolled it meanwhile;
// - a button pressed by its keys (Space, Return) counts as reached by keys,
//   however the keyboard came to it: a status its press brings keeps it in
//   sight, and it comes back ringed from the dialog it opened.
// Installed once, on the application, before the first window is built.
void installFocusInSight();

// The first control under `root` in the Tab order that shows whole now, or
// the first of all when none does: a page held at its left edge beside the
// browser panel may have its first stops out of view to the right. A control
// kept from landing is passed over.
QWidget* firstControlInView(QWidget* root);

// Keeps the keyboard from landing on `control` by itself, when it goes to the
// first control of what holds it: a stray Space there would do what nobody
// asked for ("Sign out"). Tab still stops on it.
void keepKeyboardFromLanding(QWidget* control);

// Gives the focus to firstControlInView(`root`), as a Tab into it would; false
// when `root` holds none that can take it now.
bool focusFirstControl(QWidget* root);

// The controls under `root` that Tab stops at, in Tab order, counting those
// not yet shown along with `root`.
QList<QWidget*> tabStopsIn(QWidget* root);

// Gives the keyboard back to `control` after the program moved it away, drawn
// as the keyboard last moved: ringed after a Tab, plain after a click.
void giveKeyboardBack(QWidget* control);

// The same at the next turn, once what was built meanwhile shows, to the
// control `place` names then (none: the keyboard stays), unless the user has
// moved the keyboard since this call. Not at all once `context` is gone.
void giveKeyboardBackLater(QObject* context, std::function<QWidget*()> place);

// After a modal dialog closed: gives the keyboard back to `opener`, the
// control that opened it, whole in view, as soon as it can take it (its window
// is active again, the control shown and enabled again after the work the
// answer started), unless the user or what the answer opened has put the
// keyboard elsewhere meanwhile.
void giveKeyboardBackAfterDialog(QWidget* opener);

}  // namespace nubo
