#pragma once

#include <functional>

class QObject;

namespace nubo {

// The media framework's first start, kept off the window's thread. The first
// multimedia object of a session starts the framework where it is made, and
// in a home without the framework's plugin cache (a new user's first run) the
// start scans every plugin first: many seconds, on a busy machine tens, and
// any other thread that makes a multimedia object meanwhile waits for it. So
// the program begins the start on a thread of its own as it starts, and what
// plays or previews media makes its multimedia objects once that start has
// ended, showing meanwhile that it is loading. Qt's media backend, which
// brings the GL libraries with it, is loaded on a worker too, but only once
// something needs media. All of it is called on the window's thread.
class MediaFramework {
public:
    // Begins the start on a thread of its own; later calls do nothing. The
    // thread touches only the framework and its own result, so a quit need
    // not wait for it.
    static void startInBackground();

    // Whether multimedia objects made now cost this thread no start: a start
    // begun in the background has ended, the backend loaded too (asking once
    // the framework has started begins that load), or none was begun, in
    // which case the first object starts the framework where it is made, as
    // Qt does.
    static bool isReady();

    // Runs `ready` once isReady(): at once if it is, otherwise later on this
    // thread, never if `context` is destroyed first.
    static void whenReady(QObject* context, std::function<void()> ready);
};

}  // namespace nubo
