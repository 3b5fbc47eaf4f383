#pragma once

#include <QString>

#include <sys/inotify.h>
#include <unistd.h>

namespace nubo::test {

// Tells whether anything in the process (or beside it) opened one file since
// the watch began: a test shows that nothing read a picture it named.
class FileOpens {
public:
    explicit FileOpens(const QString& path) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (m_fd >= 0) m_watch = ::inotify_add_watch(m_fd, path.toLocal8Bit().constData(), IN_OPEN | IN_ACCESS);
    }
    ~FileOpens() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileOpens(const FileOpens&) = delete;
    FileOpens& operator=(const FileOpens&) = delete;

    bool watching() const { return m_fd >= 0 && m_watch >= 0; }
    // Whether the file was opened or read since the last call.
    bool opened() {
        char events[4096];
        bool any = false;
        while (::read(m_fd, events, sizeof events) > 0) any = true;
        return any;
    }

private:
    int m_fd = -1;
    int m_watch = -1;
};

}  // namespace nubo::test
