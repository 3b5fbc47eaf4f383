#include "core/ChildProcess.h"

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace nubo {

void endsWithNubo(QProcess& process, std::function<void()> setup) {
    // Noted before the fork: in the child, a parent that died before the
    // signal was asked for shows only as another parent.
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent, setup = std::move(setup)] {
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(127);
        if (setup) setup();
    });
}

}  // namespace nubo
