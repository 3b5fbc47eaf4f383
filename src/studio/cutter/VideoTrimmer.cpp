#include "studio/cutter/VideoTrimmer.h"

#include "core/AtomicFile.h"
#include "core/AttachmentCopy.h"
#include "core/ChildProcess.h"
#include "core/ReasonText.h"
#include "core/RegularFile.h"
#include "studio/cutter/CutterRules.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <cmath>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace nubo {

namespace {

Failure cannotCut() {
    return Failure{cutterDomain, 1, QStringLiteral("This video cannot be cut on this computer.")};
}

// A source ffmpeg would wait on for good (a pipe's open waits for a writer)
// or read on for ever (a device): named with what it is, before any start.
std::optional<Failure> refusedSource(const QString& source) {
    const QString refused = RegularFile::refusal(source);
    if (refused.isEmpty()) return std::nullopt;
    return Failure{cutterDomain, 1,
                   QStringLiteral("%1: %2.").arg(AttachmentCopy::pickedName(cutter::importPrefix, source), refused)};
}

Failure stoppedCut() { return Failure{cutterDomain, 3, QStringLiteral("The cut was stopped.")}; }

QString seconds(double value) { return QString::number(cutter::roundedToTicks(value), 'f', 6); }

// ffmpeg ends the line of a failed open, read or write with the system's
// message for it ("…: No space left on device"); the last such line is the
// reason the user is given.
QString systemReason(const QStringList& lines) {
    static const int errors[] = {ENOSPC, EFBIG,   EDQUOT, EIO,          EROFS,  EACCES, EPERM,
                                 ENOENT, ENOTDIR, EISDIR, ENAMETOOLONG, EMFILE, ENFILE, ENOMEM};
    for (auto line = lines.crbegin(); line != lines.crend(); ++line)
        for (const int error : errors)
            if (const QString text = qt_error_string(error); line->trimmed().endsWith(QStringLiteral(": ") + text))
                return text;
    return {};
}

// What ffmpeg's log says went wrong, or nothing. A trailer or a close that
// failed is only logged: ffmpeg still exits with 0, over a cut-off file.
std::optional<Failure> failureIn(const QStringList& lines, bool exitedWell) {
    const bool writeFailed = std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        return line.startsWith(QStringLiteral("Error writing trailer of ")) ||
               line.startsWith(QStringLiteral("Error closing file "));
    });
    const QString last = lines.isEmpty() ? QString() : lines.last().trimmed();
    // ffmpeg's summary when it found nothing to map: the source has no usable stream.
    const bool nothingMapped = last.contains(QStringLiteral("does not contain any stream")) ||
                               last.contains(QStringLiteral("Output file is empty"));
    if (exitedWell && !writeFailed && !nothingMapped) return std::nullopt;
    if (const QString reason = systemReason(lines); !reason.isEmpty())
        return Failure{cutterDomain, 3, reasonSentence(reason)};
    if (nothingMapped) return cannotCut();
    // ffmpeg's own last words ("Conversion failed!") tell the user nothing.
    return Failure{cutterDomain, 3, QStringLiteral("Video export failed.")};
}

}  // namespace

VideoTrimmer::VideoTrimmer(QObject* parent) : QObject(parent) {}

VideoTrimmer::~VideoTrimmer() {
    // A cut under way ends here, before its unfinished file is removed: ffmpeg
    // must not write on after that, nor report to a cutter that is gone.
    for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        process->blockSignals(true);
        process->kill();
        process->waitForFinished();
        delete process;
    }
}

double VideoTrimmer::probeDuration(const QString& path, int timeoutMs) {
    // ffprobe would wait on a pipe until the bound: no length, at once.
    if (refusedSource(path)) return 0;
    const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    if (ffprobe.isEmpty())
        return 0;
    QProcess probe;
    endsWithNubo(probe);
    probe.start(ffprobe, {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0",
                          QStringLiteral("file:") + path});
    if (!probe.waitForFinished(timeoutMs)) {
        probe.kill();
        probe.waitForFinished(1000);
        return 0;
    }
    bool ok = false;
    const double value = QString::fromUtf8(probe.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok && std::isfinite(value) && value > 0 ? value : 0;
}

void VideoTrimmer::trim(const QString& source, const QString& output, double lower, double upper, Done done) {
    if (auto refused = refusedSource(source)) return done(std::move(refused));
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return done(cannotCut());
    // ffmpeg writes an unfinished file of ours beside the output, which takes
    // the output's name only once it is whole: a full disk, a failure or a
    // cutter closed meanwhile leaves nothing behind, as the temporary goes with
    // the last copy of this pointer, and what a killed Nubo left is removed at
    // the next start. Its note is written off the window's thread, and the file
    // made once the note is on disk.
    AtomicFile::createUnfinishedLater(
        QFileInfo(output).absolutePath(), this,
        [this, ffmpeg, source, output, lower, upper, done](std::unique_ptr<AtomicFile::UnfinishedFile> made,
                                                           const QString& failure) {
            if (!made) return done(Failure{cutterDomain, 3, reasonSentence(failure)});
            if (m_stopped) return done(stoppedCut());   // the unfinished file goes with `made`
            cut(ffmpeg, source, output, lower, upper, std::move(made), done);
        });
}

void VideoTrimmer::stop() {
    m_stopped = true;
    // The process's end comes as a failure, which removes the unfinished file.
    for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) process->kill();
}

void VideoTrimmer::cut(const QString& ffmpeg, const QString& source, const QString& output, double lower, double upper,
                       std::shared_ptr<AtomicFile::UnfinishedFile> partial, const Done& done) {
    // The file stays open here: that holds its lock.
    auto* process = new QProcess(this);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // The encoder fills every core for seconds; below the window's priority,
    // the window still gets the processor at once when it has work. What it
    // writes lands in the profile: for the owner only.
    endsWithNubo(*process, [] {
        [[maybe_unused]] const int niceness = ::nice(10);
        ::umask(077);
    });
    // "-y" overwrites only the empty temporary made above; its name has no
    // extension, so the container is named.
    const QStringList arguments{"-nostdin", "-hide_banner", "-y", "-ss", seconds(lower),
                                "-i", QStringLiteral("file:") + source, "-t", seconds(upper - lower),
                                "-map", "0:v:0?", "-map", "0:a:0?", "-c:v", "libx264", "-crf", "18",
                                "-preset", "medium", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "192k",
                                "-movflags", "+faststart", "-f", "mp4", QStringLiteral("file:") + partial->fileName()};
    const auto finish = [process, done, partial](std::optional<Failure> failure) {
        if (failure) partial->remove();   // before the cutter says so
        process->deleteLater();
        done(std::move(failure));
    };
    connect(process, &QProcess::errorOccurred, this, [finish](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(cannotCut());
    });
    connect(process, &QProcess::finished, this,
            [process, finish, partial, output](int code, QProcess::ExitStatus status) {
        // Progress lines end with a carriage return only.
        static const QRegularExpression lineEnds(QStringLiteral("[\\r\\n]"));
        const QStringList lines = QString::fromUtf8(process->readAllStandardError()).split(lineEnds, Qt::SkipEmptyParts);
        if (auto failure = failureIn(lines, status == QProcess::NormalExit && code == 0))
            return finish(std::move(failure));
        QString failure;
        if (!AtomicFile::finish(*partial, output, &failure))   // never over a file of that name
            return finish(Failure{cutterDomain, 3, reasonSentence(failure)});
        finish(std::nullopt);
    });
    process->start(ffmpeg, arguments);
}

}  // namespace nubo
