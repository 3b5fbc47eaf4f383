#pragma once

class QObject;

namespace nubo {

// How many event loops run on this thread now: the application's, and each
// modal dialog's or menu's opened from an event of the one below it.
int eventLoopDepth();

// Destroys `object`, made while `madeAtDepth` loops ran, once control is back
// in a loop no deeper than that (the application's own, for one made before
// it ran) and the event running there has returned. A
// plain deferred delete asked for inside a nested loop (a file dialog opened
// by the object's own control, with a background result changing the window
// meanwhile) is carried out by that nested loop, with the object's code still
// beneath it; this one waits for that loop to end.
void deleteOutsideLoops(QObject* object, int madeAtDepth);

}  // namespace nubo
