#pragma once

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>

namespace nubo::test {

// A short silent test-pattern clip at `path`, made by ffmpeg; the container
// follows the file's extension. Returns false when it could not be made.
inline bool makeTestClip(const QString& path, double seconds = 1.0) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-f", "lavfi", "-i",
                  QStringLiteral("testsrc=size=160x90:rate=25:duration=%1").arg(seconds), "-pix_fmt", "yuv420p",
                  path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0 && QFileInfo(path).size() > 0;
}

// A one-frame GIF at `path` (Qt writes no GIF), made by ffmpeg.
inline bool makeTestGif(const QString& path) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=blue:s=64x36:d=0.1",
                                            "-frames:v", "1", path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0 && QFileInfo(path).size() > 0;
}

}  // namespace nubo::test
