#pragma once

#include "core/AttachmentCopy.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace nubo::cutter {

inline const QStringList mediaFilters{QStringLiteral("Videos"), QStringLiteral("Images"), QStringLiteral("GIFs"),
                                      QStringLiteral("All")};
inline constexpr int maxImports = 10;
// What the names of imported copies start with (AttachmentCopy::importedName).
inline const QString& importPrefix = AttachmentCopy::cutterImportPrefix;
// The largest video or picture imported: a clip to trim into a shortcut, not a film.
inline constexpr qint64 largestImport = qint64(1024) << 20;
// Media times are whole ticks of 1/600 s, so every frame rate in use lands on one.
inline constexpr int timescale = 600;

bool isVideo(const QString& path);
// Whether the file's extension passes the media type filter.
bool matchesFilter(const QString& path, const QString& filter);

// "mm:ss", whole seconds truncated, minutes not wrapped into hours.
QString timecode(double seconds);
double roundedToTicks(double seconds);

// The output file's stem: `outputName` lower-cased and hyphenated, "cut-video" when nothing is left.
QString fileSlug(const QString& outputName);
// The new shortcut's code, free among `takenLowerKeys` ("/base", then "/base-2", "/base-3", ...).
QString outputCode(const QString& outputShortcut, const QSet<QString>& takenLowerKeys);
// The output name and code a newly selected file proposes; an imported copy
// proposes the name the user picked.
QString proposedName(const QString& path);
QString proposedCode(const QString& name);

// The clamped range to export; empty (upper <= lower) means nothing to cut.
struct Range {
    double lower = 0;
    double upper = 0;
};
Range clampedRange(double start, double end, double duration);

// The end after the start moved to `start`.
double endFollowingStart(double start, double end, double duration);

// Slider bounds in seconds; the Out minimum never passes its maximum.
struct SliderBounds {
    double inMinimum = 0;
    double inMaximum = 0;
    double outMinimum = 0;
    double outMaximum = 0;
};
SliderBounds sliderBounds(double start, double duration);

}  // namespace nubo::cutter
