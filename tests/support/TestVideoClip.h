#pragma once

#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include "support/TestTime.h"

namespace nubo::test {

// Runs ffmpeg on a generated source and says whether it wrote `path`.
inline bool ffmpegWrote(QStringList arguments, const QString& path) {
    arguments.prepend(QStringLiteral("-y"));
    arguments.prepend(QStringLiteral("error"));
    arguments.prepend(QStringLiteral("-v"));
    arguments.append(path);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
    return ffmpeg.waitForFinished(nubo::test::scaledMs(60000)) && ffmpeg.exitCode() == 0 && QFileInfo(path).size() > 0;
}

// A short silent test-pattern clip at `path`; the container follows the
// file's extension.
inline bool makeTestClip(const QString& path, double seconds = 1.0) {
    return ffmpegWrote({"-f", "lavfi", "-i", QStringLiteral("testsrc=size=160x90:rate=25:duration=%1").arg(seconds),
                        "-pix_fmt", "yuv420p"},
                       path);
}

// A one-frame GIF at `path` (Qt writes no GIF).
inline bool makeTestGif(const QString& path) {
    return ffmpegWrote({"-f", "lavfi", "-i", "color=c=blue:s=64x36:d=0.1", "-frames:v", "1"}, path);
}

}  // namespace nubo::test
