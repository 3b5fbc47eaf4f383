#pragma once

#include <atomic>

class QThreadPool;

namespace nubo {

// The threads of the stores' and pages' long background work (refreshes,
// rewrites of whole lists, restores, freeing large lists). Not Qt's global
// pool: Qt's raster paint engine splits large fills over the global pool and
// waits for them, so a global pool kept busy by such work holds up painting
// for as long as the work runs.
QThreadPool* workerPool();

// A pool of its own for work that must not outlive the application (it uses
// Qt's plugins, or state kept for the program's life): never destroyed, and
// as the application ends `closing` is set, so work under way hears its stop,
// work not yet started is dropped, and the end waits for the rest. Made once
// per pool, held in a function's static.
QThreadPool* poolEndingWithTheApplication(const char* name, int threads, std::atomic<bool>& closing);

// The quit's last step, once every store is written: the pools above hear
// their end and drop what has not started, then they, the worker pool and
// Qt's own pool are waited for, `boundMs` in all. False when work still runs
// after it (a thread held in a system call): the caller ends the process
// without waiting on, since nothing is left to save and a wait may never end.
bool endPoolsWithin(int boundMs);

}  // namespace nubo
