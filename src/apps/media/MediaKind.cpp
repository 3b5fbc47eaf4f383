/*
 * Sorts files into kinds by extension and names a symbol for each kind.
 */
#include "apps/media/MediaKind.h"

#include <QFileInfo>

namespace nubo {

MediaKind mediaKind(const QString& path) {
    static const QStringList images{"png", "jpg", "jpeg", "gif", "webp", "tif", "tiff", "bmp", "heic", "heif"};
    static const QStringList videos{"mp4", "mov", "m4v", "avi", "webm", "mpeg", "mpg"};
    static const QStringList audio{"mp3", "wav", "m4a", "aac", "flac", "aiff", "ogg"};
    // Only the part after the last dot counts, in any case: "a.png.MP4" is a video. Without a dot
    // the suffix is empty and the file is Other.
    const QString extension = QFileInfo(path).suffix().toLower();
    if (images.contains(extension)) return MediaKind::Image;
    if (videos.contains(extension)) return MediaKind::Video;
    if (audio.contains(extension)) return MediaKind::Audio;
    return MediaKind::Other;
}

QString mediaKindSymbol(MediaKind kind) {
    switch (kind) {
    case MediaKind::Video: return QStringLiteral("play.rectangle.fill");
    case MediaKind::Audio: return QStringLiteral("waveform");
    // Image and Other share this one.
    default: return QStringLiteral("doc.fill");
    }
}

}  // namespace nubo
