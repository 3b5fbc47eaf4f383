#pragma once

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nubo::test {

// A named pipe that tells whether anything opened it for reading. A writer
// waits on it in a thread of its own, so a reader that opens it is let go at
// once (it reads an end) rather than held for ever; when the pipe goes, a
// writer still waiting is let go too.
class WatchedFifo {
public:
    explicit WatchedFifo(const QString& path) : m_path(QFile::encodeName(path)) {
        EXPECT_EQ(::mkfifo(m_path.constData(), 0600), 0) << m_path.constData();
        m_writer = std::thread([this] {
            const int fd = ::open(m_path.constData(), O_WRONLY | O_CLOEXEC);
            if (!m_leaving) m_opened = true;
            if (fd >= 0) ::close(fd);
        });
    }
    ~WatchedFifo() {
        m_leaving = true;
        const int fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_writer.join();
        if (fd >= 0) ::close(fd);
    }
    WatchedFifo(const WatchedFifo&) = delete;
    WatchedFifo& operator=(const WatchedFifo&) = delete;

    bool opened() const { return m_opened; }

private:
    const QByteArray m_path;
    std::atomic<bool> m_opened = false;
    std::atomic<bool> m_leaving = false;
    std::thread m_writer;
};

}  // namespace nubo::test
