#pragma once

class QObject;

namespace nubo {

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

// Destroys `object` once no dialog, menu or other loop runs above the
// application's own (above none, where that loop does not run) and the event
// running there has returned. The object's code may be beneath any loop opened
// since it was made, not only beneath those it opened itself: a page built
// while one dialog was open opens its own file dialog later, and a result
// changing the window meanwhile lets the page go from inside that loop. A
// plain deferred delete would be carried out by that loop, with the page's
// code still beneath it.
void deleteOutsideLoops(QObject* object);

}  // namespace nubo
