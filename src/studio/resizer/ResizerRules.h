#pragma once

#include "core/AttachmentCopy.h"
#include "media/PictureReader.h"

#include <QRect>
#include <QSize>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace nubo::resizer {

// Ratio labels in picker order; "Free" stretches, "Original" follows the selected image.
inline const QStringList ratios{QStringLiteral("Free"), QStringLiteral("Original"), QStringLiteral("1:1"),
                                QStringLiteral("4:5"), QStringLiteral("16:9"), QStringLiteral("9:16")};

// Output sizes are capped so a typo never asks for gigabytes of pixels.
inline constexpr qint64 maxSide = 16384;
inline constexpr qint64 maxPixels = 100'000'000;
inline constexpr int maxImages = 10;
// What the names of imported copies start with (AttachmentCopy::importedName).
inline const QString& importPrefix = AttachmentCopy::resizerImportPrefix;
// The largest picture imported: none larger is ever read.
inline constexpr qint64 largestImport = largestPictureLimit;

// How the studio's tools copy what they import: a file over `largestFile`
// is refused before a byte is copied, and an item that fails is told by its
// name ("Could not import clip.mp4: it is a pipe, not a file.").
AttachmentCopy::Options importOptions(qint64 largestFile);

// Height per unit of width, and width per unit of height; none for "Free" and "Original".
std::optional<double> heightFactor(const QString& ratio);
std::optional<double> widthFactor(const QString& ratio);

// The whole text as a signed 64-bit decimal ("+"/"-" then digits, nothing else).
std::optional<qint64> integerOf(const QString& text);

struct Dimensions {
    QString width;
    QString height;
};

// The size fields after the ratio changed or an image was loaded; `imageSize`
// is the selected image's pixel size when there is one.
Dimensions updatedDimensions(const QString& ratio, const Dimensions& current, std::optional<QSize> imageSize);

// The other field's new text when the user changed one side with the lock on;
// none when the rule leaves it alone (unlocked, no factor, not a positive number,
// or a result that is not a finite 64-bit value).
std::optional<QString> lockFollow(const QString& ratio, bool locked, const QString& changedText, bool widthChanged);

// The centred crop of an iw x ih image to the ratio width:height.
QRect cropRectangle(QSize image, int width, int height, bool freeCrop);

// Whether the typed sizes can be produced: positive and within the caps.
std::optional<QSize> outputSize(const QString& width, const QString& height);
// Why outputSize gives none, for the status line: sizes that are not whole and
// positive, or past the caps (a large photo at "Original" is); empty when it gives one.
QString outputSizeRefusal(const QString& width, const QString& height);

// The kinds of image the resizer takes, by the file name's extension (lower case).
inline const QStringList imageExtensions{"png", "jpg", "jpeg", "webp", "tif", "tiff", "bmp", "heic", "heif", "gif"};
bool isImageFile(const QString& path);

// Code of a made-up shortcut for an imported file: "/local-" + stem.
QString importKey(const QString& fileName);

// Code of the n-th new shortcut of a batch (n counts from 1), free among `takenLowerKeys`.
QString outputCode(const QString& outputShortcut, int n, const QSet<QString>& takenLowerKeys);
QString outputName(const QString& outputNameText, const QString& sourceName, int n);

}  // namespace nubo::resizer
