#include "studio/cutter/VideoTrimmer.h"

#include "studio/cutter/CutterRules.h"

#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace nubo {

namespace {

Failure cannotCut() {
    return Failure{cutterDomain, 1, QStringLiteral("This video cannot be cut on this computer.")};
}

QString seconds(double value) { return QString::number(cutter::roundedToTicks(value), 'f', 6); }

}  // namespace

VideoTrimmer::VideoTrimmer(QObject* parent) : QObject(parent) {}

double VideoTrimmer::probeDuration(const QString& path, int timeoutMs) {
    const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    if (ffprobe.isEmpty())
        return 0;
    QProcess probe;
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
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return done(cannotCut());
    auto* process = new QProcess(this);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // The encoder fills every core for seconds; below the window's priority,
    // the window still gets the processor at once when it has work. What it
    // writes lands in the profile: for the owner only.
    process->setChildProcessModifier([] {
        [[maybe_unused]] const int niceness = ::nice(10);
        ::umask(077);
    });
    const QStringList arguments{"-nostdin", "-hide_banner", "-n", "-ss", seconds(lower),
                                "-i", QStringLiteral("file:") + source, "-t", seconds(upper - lower),
                                "-map", "0:v:0?", "-map", "0:a:0?", "-c:v", "libx264", "-crf", "18",
                                "-preset", "medium", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "192k",
                                "-movflags", "+faststart", QStringLiteral("file:") + output};
    const auto finish = [process, done](std::optional<Failure> failure) {
        process->deleteLater();
        done(std::move(failure));
    };
    connect(process, &QProcess::errorOccurred, this, [process, finish](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(cannotCut());
    });
    connect(process, &QProcess::finished, this, [process, finish](int code, QProcess::ExitStatus status) {
        if (status == QProcess::NormalExit && code == 0)
            return finish(std::nullopt);
        const QStringList lines =
            QString::fromUtf8(process->readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        const QString last = lines.isEmpty() ? QString() : lines.last().trimmed();
        // ffmpeg's summary when it found nothing to map: the source has no usable stream.
        if (last.contains(QStringLiteral("does not contain any stream")) ||
            last.contains(QStringLiteral("Output file is empty")))
            return finish(cannotCut());
        finish(Failure{cutterDomain, 3, last.isEmpty() ? QStringLiteral("Video export failed.") : last});
    });
    process->start(ffmpeg, arguments);
}

}  // namespace nubo
