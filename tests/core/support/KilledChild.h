#pragma once

#include "support/TestTime.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

// A write that runs in a child process of this test program, so a test can
// end it with SIGKILL at a known point: the child reads one of its sources
// from a named pipe, which the test fills in part and leaves open.
namespace nubo::test {

// The job handed to this process when it runs as the child, else no value.
inline std::optional<QStringList> childJob(const char* marker) {
    if (!qEnvironmentVariableIsSet(marker)) return std::nullopt;
    return qEnvironmentVariable(marker).split(u'\n');
}

// Starts this program again, running only the tests `filter` names, with `job` in `marker`.
inline void startChild(QProcess& child, const char* marker, const QStringList& job, const QString& filter) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(marker), job.join(u'\n'));
    child.setProcessEnvironment(env);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
}

// The pipe at `path`, opened for writing once the child has it open for
// reading; -1 when that never came.
inline int pipeWriter(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    int writer = -1;
    waitFor(
        [&] {
            struct stat status {};
            if (::stat(native.constData(), &status) != 0 || !S_ISFIFO(status.st_mode)) return false;
            writer = ::open(native.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);   // fails until a reader came
            return writer >= 0;
        },
        30'000);
    return writer;
}

// Writes `bytes` (less than a pipe holds) and waits until the child has read them.
inline bool feed(int writer, const QByteArray& bytes) {
    if (::write(writer, bytes.constData(), size_t(bytes.size())) != bytes.size()) return false;
    return waitFor([&] {
        int pending = -1;
        return ::ioctl(writer, FIONREAD, &pending) == 0 && pending == 0;
    });
}

// What every kill test checks once the child writes: nothing has the
// finished name yet and one thing is hidden among `left()`; a start meanwhile
// keeps it; once the child is killed, a start leaves nothing.
inline void expectAKillLeavesNothing(QProcess& child, const QString& finished,
                                     const std::function<QStringList()>& left, const std::function<void()>& start) {
    EXPECT_FALSE(QFileInfo::exists(finished));
    const QStringList running = left();
    EXPECT_EQ(running.size(), 1);
    start();
    EXPECT_EQ(left(), running);

    child.kill();
    ASSERT_TRUE(child.waitForFinished(scaledMs(10'000)));
    start();
    EXPECT_TRUE(left().isEmpty()) << left().join(",").toStdString();
}

}  // namespace nubo::test
