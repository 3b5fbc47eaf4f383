#include "core/WorkerPool.h"
#include "core/support/KilledChild.h"
#include "studio/cutter/VideoTrimmer.h"
#include "studio/cutter/support/HelperStandIn.h"
#include "support/TestTime.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace nubo {

namespace {

// What /proc tells of a process: enough to know it again and to see it end.
struct ProcessEntry {
    pid_t pid = 0;
    pid_t parent = 0;
    QByteArray program;
    char state = 0;
    QByteArray started;   // since boot, in clock ticks: a reused pid differs here
};

std::optional<ProcessEntry> processEntry(pid_t pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray stat = file.readAll();
    const qsizetype open = stat.indexOf('('), close = stat.lastIndexOf(')');
    if (open < 0 || close < open) return std::nullopt;
    // After the program's name: state, parent, ...; the start time is the 20th field after it.
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 20) return std::nullopt;
    return ProcessEntry{pid, pid_t(fields[1].toInt()), stat.mid(open + 1, close - open - 1), fields[0].at(0), fields[19]};
}

std::optional<ProcessEntry> childRunning(qint64 parent, const QByteArray& program) {
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const int pid = name.toInt(&number);
        if (!number) continue;
        if (auto entry = processEntry(pid); entry && entry->parent == parent && entry->program == program) return entry;
    }
    return std::nullopt;
}

bool ended(const ProcessEntry& process) {
    const auto now = processEntry(process.pid);
    return !now || now->state == 'Z' || now->started != process.started;
}

}  // namespace

// The cutter's helper programs end with the Nubo that started them: killed
// mid-cut, or while a source's length is read on a worker thread, nothing of
// the cut runs on. Each case runs in a child process of this test program,
// whose ffmpeg or ffprobe, given a regular file, reads a named pipe in its
// place and waits there for a source that never comes.
TEST(HelperProgramKilled, TheCuttersProgramsEndWithTheirNubo) {
    static const char childMarker[] = "NUBO_TEST_KILLED_HELPER";
    if (const auto job = test::childJob(childMarker)) {
        const QString source = job->value(1);
        VideoTrimmer trimmer;
        if (job->value(0) == u"cut")
            trimmer.trim(source, job->value(2), 0, 1, [](std::optional<Failure>) {});
        else
            QtConcurrent::run(workerPool(), [source] { VideoTrimmer::probeDuration(source, 600'000); });
        test::waitFor([] { return false; }, 600'000);
        return;
    }
    for (const auto& [name, program] : {std::pair{"cut", "ffmpeg"}, std::pair{"probe", "ffprobe"}}) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const QString source = dir.filePath("source.mp4");   // never read: the pipe stands in for it
        ASSERT_TRUE(QFile(source).open(QIODevice::WriteOnly));
        const QString pipe = dir.filePath("pipe.mp4");
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        test::HelperStandIn standIn(program);
        ASSERT_TRUE(standIn.ready());
        standIn.swapSource(source, pipe);

        QProcess child;
        test::startChild(child, childMarker, {name, source, dir.filePath("cut.mp4")}, "HelperProgramKilled.*");
        // The real program has the pipe open, no longer the script before it.
        const int writer = test::pipeWriter(pipe);
        ASSERT_GE(writer, 0);
        const auto closing = qScopeGuard([writer] { ::close(writer); });
        std::optional<ProcessEntry> helper;
        ASSERT_TRUE(test::waitFor([&] { return bool(helper = childRunning(child.processId(), program)); }, 30'000));

        child.kill();
        ASSERT_TRUE(child.waitForFinished(test::scaledMs(10'000)));
        const bool gone = test::waitFor([&] { return ended(*helper); }, 2000);
        if (!gone) ::kill(helper->pid, SIGKILL);   // it would wait on its pipe for ever
        EXPECT_TRUE(gone) << program << " ran on after its Nubo was killed";
    }
}

}  // namespace nubo
