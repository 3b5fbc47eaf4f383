#pragma once

#include "core/AtomicFile.h"
#include "core/Result.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace nubo {

// Error domain of the cutter: 1 no tool, no stream or no file to read, 2 empty range, 3 the
// export failed (with the system's reason where there is one).
inline const QString cutterDomain = QStringLiteral("WexaCutter");

// Reads durations with ffprobe and trims with ffmpeg, always through argument
// lists (no shell) and "file:" paths, so a name like "-x.mp4" is never an option.
class VideoTrimmer : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(std::optional<Failure>)>;

    explicit VideoTrimmer(QObject* parent = nullptr);
    // Stops a cut under way; its unfinished file goes and `done` is not called.
    ~VideoTrimmer() override;

    // How long a probe may take: a plain ffprobe took 2.4 s on a loaded
    // machine, so the bound is there only for a probe that hangs.
    static constexpr int probeBoundMs = 60'000;
    // The length in seconds, or 0 when the file has none that ffprobe can read
    // in time; at once for what is no regular file, which ffprobe never sees.
    static double probeDuration(const QString& path, int timeoutMs = probeBoundMs);

    // Writes [lower, upper) of `source` to `output` as H.264/AAC MPEG-4 without
    // overwriting anything; `done` runs on this object's thread when ffmpeg ends.
    // A failed cut leaves nothing at `output` and names the system's reason
    // where there is one (a full disk: "No space left on device."). A source
    // that is no regular file is refused before ffmpeg starts, and `done`
    // hears it before this returns ("clip.mp4: it is a pipe, not a file.").
    void trim(const QString& source, const QString& output, double lower, double upper, Done done);
    // Stops the cut under way without waiting for ffmpeg: `done` hears a
    // failure once it has ended and its unfinished file is gone.
    void stop();

private:
    // Runs ffmpeg into `partial`, which becomes `output` once the cut is whole.
    void cut(const QString& ffmpeg, const QString& source, const QString& output, double lower, double upper,
             std::shared_ptr<AtomicFile::UnfinishedFile> partial, const Done& done);

    bool m_stopped = false;
};

}  // namespace nubo
