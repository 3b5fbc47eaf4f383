#pragma once

class QThreadPool;

namespace nubo {

// The threads of the stores' and pages' long background work (refreshes,
// rewrites of whole lists, restores, freeing large lists). Not Qt's global
// pool: Qt's raster paint engine splits large fills over the global pool and
// waits for them, so a global pool kept busy by such work holds up painting
// for as long as the work runs.
QThreadPool* workerPool();

}  // namespace nubo
