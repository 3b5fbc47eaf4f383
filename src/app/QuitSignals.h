#pragma once

#include <QObject>

#include <thread>

class QSocketNotifier;

namespace nubo {

// Turns SIGTERM, SIGINT and SIGHUP (a logout, `kill`, Control+C in a terminal,
// a closed terminal) into an ordinary quit, so the settings and files still
// pending are written as at any other quit. The handler only writes to a
// socket pair; the event loop reads it. A signal that comes again while the
// quit is under way hurries it: the quit stops waiting for an unlock prompt,
// and the process ends once the pending writes and the keys on their way to the
// keyring have landed, within a bound, even when the main thread is held up.
// One instance at a time.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    // Restores the default handlers.
    ~QuitSignals() override;

    // A second signal has come.
    static bool repeated();

signals:
    void received(int signal);

private:
    QSocketNotifier* m_notifier = nullptr;
    std::thread m_hurry;
};

}  // namespace nubo
