#pragma once

#include <QObject>

class QSocketNotifier;

namespace nubo {

// Turns SIGTERM and SIGINT (a logout, `kill`, Control+C in a terminal) into an
// ordinary quit, so the settings and files still pending are written as at any
// other quit. The handler only writes to a socket pair; the event loop reads
// it. A second signal of the same kind, while the quit is under way, ends the
// process the default way. One instance at a time.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    // Restores the default handlers.
    ~QuitSignals() override;

signals:
    void received(int signal);

private:
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace nubo
