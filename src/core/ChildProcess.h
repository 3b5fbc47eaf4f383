#pragma once

#include <functional>

class QProcess;

namespace nubo {

// A helper program that does Nubo's own work (the cutter's encoder and probe,
// the document converter) ends with Nubo: a Nubo that is killed or crashes
// leaves no encoder writing on for minutes into a file the next start removes.
// Call before `process` starts. `setup` runs in the child as well, before the
// program: only async-signal-safe calls (nice, umask).
//
// Not for what the user launches (applications, their file manager or mail
// program): those are the user's and outlive Nubo, and they are started
// detached.
//
// The kernel sends the signal when the thread that started the child ends,
// not only the process: start such a child from the window's thread or from
// a worker that waits for it to finish.
void endsWithNubo(QProcess& process, std::function<void()> setup = {});

}  // namespace nubo
