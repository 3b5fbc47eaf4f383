/*
 * Plain functions behind the cutter's decisions: which files a filter lets through, how names and
 * codes are formed, and which times are allowed. They keep no state between calls, so the model
 * and VideoCut can call them in any order.
 */
#include "studio/cutter/CutterRules.h"

#include "core/AttachmentCopy.h"
#include "core/TriggerGrammar.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace nubo::cutter {

namespace {

// Lower case and without the dot, the form extensionOf returns. GIF is in neither list because it
// has a filter of its own.
const QStringList videoExtensions{"mp4", "mov", "m4v", "avi", "webm", "mpeg", "mpg"};
const QStringList imageExtensions{"png", "jpg", "jpeg", "webp", "tif", "tiff", "bmp", "heic", "heif"};

// The text after the file name's last ".", lower-cased; cheaper than QFileInfo on long lists.
QString extensionOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot in a folder name does not count: "/a.b/clip" has its last dot before its last slash
    // and gives an empty extension.
    return dot > slash ? path.mid(dot + 1).toLower() : QString();
}

}  // namespace

bool isVideo(const QString& path) { return videoExtensions.contains(extensionOf(path)); }

bool matchesFilter(const QString& path, const QString& filter) {
    const QString extension = extensionOf(path);
    if (filter == u"All") return true;
    if (filter == u"Videos") return videoExtensions.contains(extension);
    if (filter == u"Images") return imageExtensions.contains(extension);
    if (filter == u"GIFs") return extension == u"gif";
    return false;
}

QString timecode(double seconds) {
    if (!std::isfinite(seconds))
        seconds = 0;
    const double whole = std::trunc(seconds);
    // Bounded before the cast, as a double beyond the range of qint64 has no defined conversion.
    // 75.9 gives "01:15" and 3725 gives "62:05".
    const qint64 s = whole < 0 ? 0 : whole > 9e15 ? qint64(9e15) : qint64(whole);
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

// For example 1.001 s is 600.6 ticks, which rounds to 601 and gives about 1.00167 s.
double roundedToTicks(double seconds) { return std::round(seconds * timescale) / timescale; }

QString fileSlug(const QString& outputName) {
    static const QRegularExpression others(QStringLiteral("[^a-z0-9_-]+"));
    // "My Clip!" becomes "my-clip-" here, and the loops below take the outer hyphens off to leave
    // "my-clip".
    QString slug = outputName.toLower().replace(others, QStringLiteral("-"));
    while (slug.startsWith(u'-')) slug.remove(0, 1);
    while (slug.endsWith(u'-')) slug.chop(1);
    return slug.isEmpty() ? QStringLiteral("cut-video") : slug;
}

QString outputCode(const QString& outputShortcut, const QSet<QString>& takenLowerKeys) {
    static const QRegularExpression others(QStringLiteral("[^a-z0-9_-]+"));
    QString base = outputShortcut;
    // Slashes and spaces at the ends go before the replacement, which would turn them into
    // hyphens: "/Clip 1/" gives "clip-1" and not "-clip-1-".
    const auto stripped = [](QChar c) { return c == u'/' || c == u'\\' || c == u' '; };
    while (!base.isEmpty() && stripped(base.front())) base.remove(0, 1);
    while (!base.isEmpty() && stripped(base.back())) base.chop(1);
    base = base.toLower().replace(others, QStringLiteral("-"));
    if (base.isEmpty())
        base = QStringLiteral("cut");
    QString candidate = normalizedTrigger(QStringLiteral("/") + base);
    // Ends because the set is finite; counting starts at 2, as the plain code is the first.
    for (int n = 2; takenLowerKeys.contains(candidate.toLower()); ++n)
        candidate = normalizedTrigger(QStringLiteral("/%1-%2").arg(base).arg(n));
    return candidate;
}

// Only the last extension is dropped: a picked "trip.v2.mov" proposes "trip.v2 cut".
QString proposedName(const QString& path) {
    // An imported file is named after the program's own copy; the user knows the name they picked.
    return QFileInfo(AttachmentCopy::pickedName(importPrefix, path)).completeBaseName() + QStringLiteral(" cut");
}

QString proposedCode(const QString& name) {
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    QString code = name.toLower().replace(others, QStringLiteral("-"));
    while (code.startsWith(u'-')) code.remove(0, 1);
    while (code.endsWith(u'-')) code.chop(1);
    if (code.isEmpty())
        code = QStringLiteral("cut");
    // "Holiday in Rome 2024 cut" is cut here to "holiday-in-rome-2024".
    return code.left(20);
}

Range clampedRange(double start, double end, double duration) {
    const double lower = std::max(0.0, std::min(start, duration));
    // The upper end never falls below the lower: 8 to 3 in a 10 s video gives 8 to 8, which is
    // empty.
    const double upper = std::max(lower, std::min(end, duration));
    return {lower, upper};
}

double endFollowingStart(double start, double end, double duration) {
    // Start 6 with end 5 in a 10 s video gives 6.1; start 9.95 with end 9 stops at the duration,
    // 10.
    return end > start ? end : std::min(start + 0.1, duration);
}

// For start 5 in a 10 s video Out runs from 5.1 to 10. For start 0 in a 0.05 s video both Out
// bounds are 0.05.
SliderBounds sliderBounds(double start, double duration) {
    SliderBounds b;
    b.inMaximum = std::max(duration, 0.1);
    b.outMaximum = std::max(duration, std::min(start + 0.1, duration));
    // Below 0.2 s the Out slider's own minimum would pass its maximum.
    b.outMinimum = std::min(std::min(start + 0.1, std::max(duration, 0.2)), b.outMaximum);
    return b;
}

}  // namespace nubo::cutter
