#pragma once

#include "support/TestTime.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nubo::test {

// A file that goes on and on: a named pipe at `path`, fed from a thread until
// end() (or a scaled deadline, so a reader that never lets go still ends), so
// a copy of it is under way for as long as a test wants.
class EndlessSource {
public:
    explicit EndlessSource(const QString& path) : m_path(path) {
        ::signal(SIGPIPE, SIG_IGN);   // the reader may go first
        ::mkfifo(QFile::encodeName(path).constData(), 0600);
        m_feeder = std::thread([this] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(scaledMs(10'000));
            const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CLOEXEC);
            const QByteArray chunk(64 << 10, 'x');
            while (!m_end.load() && std::chrono::steady_clock::now() < deadline &&
                   ::write(fd, chunk.constData(), size_t(chunk.size())) > 0)
                m_fed.fetch_add(chunk.size());
            ::close(fd);
            m_ended.store(true);
        });
    }
    ~EndlessSource() {
        end();
        // A feeder still waiting for its reader is let go by one that opens and leaves.
        if (!m_ended.load()) ::close(::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        m_feeder.join();
    }
    EndlessSource(const EndlessSource&) = delete;
    EndlessSource& operator=(const EndlessSource&) = delete;

    void end() { m_end.store(true); }
    // The source has come to its end (end() or the deadline).
    bool ended() const { return m_ended.load(); }
    // The bytes the reader has taken so far.
    qint64 fed() const { return m_fed.load(); }

private:
    QString m_path;
    std::atomic<bool> m_end{false};
    std::atomic<bool> m_ended{false};
    std::atomic<qint64> m_fed{0};
    std::thread m_feeder;
};

}  // namespace nubo::test
