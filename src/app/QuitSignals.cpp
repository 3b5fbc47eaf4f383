/*
 * Carries signals out of the handler over two socket pairs: the first signal reaches the event
 * loop and becomes received(), the next wakes a thread that ends the process without needing that
 * loop. The handler and both readers share file-level state, which is why only one instance may
 * exist at a time.
 */
#include "app/QuitSignals.h"

#include "core/ProcessExit.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nubo {

namespace {

constexpr int handled[] = {SIGTERM, SIGINT, SIGHUP};
// The first signal goes to the event loop, later ones to the thread that ends
// a quit that is held up.
int pipeEnds[2] = {-1, -1};
int hurryEnds[2] = {-1, -1};
std::atomic<int> signalCount = 0;
std::atomic<bool> ending = false;
static_assert(std::atomic<int>::is_always_lock_free);

void onSignal(int signal) {
    // write() may change errno under the code that the signal interrupted.
    const int saved = errno;
    const char number = char(signal);
    // fetch_add() returns the count before this signal, so only the first one sees 0.
    const int to = signalCount.fetch_add(1) == 0 ? pipeEnds[0] : hurryEnds[0];
    [[maybe_unused]] const auto written = ::write(to, &number, 1);
    errno = saved;
}

void setHandler(int signal, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

void closePair(int (&ends)[2]) {
    for (int& end : ends) {
        if (end >= 0) ::close(end);
        end = -1;
    }
}

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeEnds) != 0 ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, hurryEnds) != 0) {
        qWarning("Nubo: no clean quit on SIGTERM: %s", std::strerror(errno));
        closePair(pipeEnds);
        closePair(hurryEnds);
        return;
    }
    signalCount = 0;
    ending = false;
    // A full buffer must never block the handler.
    for (const int end : {pipeEnds[0], hurryEnds[0]}) ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char number = 0;
        if (::read(pipeEnds[1], &number, 1) != 1) return;
        emit received(number);
    });
    m_hurry = std::thread([] {
        char number = 0;
        if (::read(hurryEnds[1], &number, 1) != 1 || number == 0) return;   // 0: this instance goes
        ending = true;
        // The shell's exit status for a death by signal: SIGTERM, 15, gives 143.
        ProcessExit::now(128 + number);
    });
    // Handlers come last, once both pairs and their readers are ready.
    for (const int signal : handled) setHandler(signal, onSignal);
}

QuitSignals::~QuitSignals() {
    if (!m_notifier) return;
    // Restored first, so no handler writes to a pair that is closed below.
    for (const int signal : handled) setHandler(signal, SIG_DFL);
    if (ending) {
        m_hurry.detach();   // it is ending the process
    } else {
        // No handled signal has the number 0, so this byte can only mean stop; it ends the
        // blocking read and lets join() return.
        const char stop = 0;
        [[maybe_unused]] const auto written = ::write(hurryEnds[0], &stop, 1);
        m_hurry.join();
    }
    delete m_notifier;
    closePair(pipeEnds);
    closePair(hurryEnds);
}

bool QuitSignals::repeated() { return signalCount > 1; }

}  // namespace nubo
