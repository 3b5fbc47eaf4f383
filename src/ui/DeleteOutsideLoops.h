#pragma once

class QObject;

namespace nubo {

// How many event loops run on this thread now: the application's, and each
// modal dialog's or menu's opened from an event of the one below it.
int eventLoopDepth();

// Marks the application's own loop as running for as long as it lives, made
// on the stack around that loop's exec(): an object made before it ran has its
// code run from its events. Without one (a test turning events by hand), such
// an object's code runs from no loop at all.
class ApplicationLoopMark {
public:
    ApplicationLoopMark();
    ~ApplicationLoopMark();
    ApplicationLoopMark(const ApplicationLoopMark&) = delete;
    ApplicationLoopMark& operator=(const ApplicationLoopMark&) = delete;
};

// Destroys `object`, made while `madeAtDepth` loops ran, once control is back
// in a loop no deeper than that (the application's own, for one made before
// it ran while that loop runs) and the event running there has returned. A
// plain deferred delete asked for inside a nested loop (a file dialog opened
// by the object's own control, with a background result changing the window
// meanwhile) is carried out by that nested loop, with the object's code still
// beneath it; this one waits for that loop to end.
void deleteOutsideLoops(QObject* object, int madeAtDepth);

}  // namespace nubo
