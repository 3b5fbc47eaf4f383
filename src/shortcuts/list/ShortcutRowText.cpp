#include "shortcuts/list/ShortcutRowText.h"


#include "core/CountText.h"
#include "ui/IsolatedText.h"

#include <QFileInfo>
#include <QUrl>

namespace nubo {

QString shortcutRowSummary(const Clip& clip) {
    // The address and the name are a stranger's words in our sentence: their direction stays theirs.
    if (clip.webURL) return QStringLiteral("Open ") + isolatedText(*clip.webURL) + QStringLiteral(" in Nubo Browser");
    if (clip.appBundleIdentifier) {
        // A name that already says "Open" (the own launch shortcut's "Open Nubo") is not opened twice.
        const bool saysOpen = clip.name.startsWith(QLatin1String("Open "), Qt::CaseInsensitive);
        const QString name = isolatedText(clip.name);
        return (saysOpen ? name : QStringLiteral("Open ") + name) + QStringLiteral(" on this computer");
    }
    if (!clip.text.isEmpty()) return clip.text;
    const auto count = clip.files.size();
    return QStringLiteral("Media shortcut · ") + countText(count, QStringLiteral("attachment"));
}

QString shortcutRowAttachments(const Clip& clip) {
    if (clip.files.isEmpty()) return {};
    return QStringLiteral("\U0001F4CE ") + countText(clip.files.size(), QStringLiteral("attachment"));
}

QString shortcutRowCollections(const Clip& clip) {
    QStringList names = clip.allGroups();
    for (QString& name : names) name = isolatedText(name);   // one name's direction never turns the next
    return names.join(QStringLiteral(", "));
}

QString mediaTypeLabel(const QString& path) {
    // Read as a file URL, like the attachment paths the store keeps.
    const QString extension = QFileInfo(QUrl::fromLocalFile(path).path()).suffix().toLower();
    static const QStringList images = {"png", "jpg", "jpeg", "gif", "webp", "tif", "tiff", "bmp"};
    static const QStringList audio = {"mp3", "wav", "m4a", "aac", "flac", "aiff", "ogg"};
    static const QStringList video = {"mp4", "mov", "m4v", "avi", "webm"};
    if (extension.isEmpty()) return QStringLiteral("FILE");
    if (images.contains(extension)) return QStringLiteral("IMAGE");
    if (audio.contains(extension)) return QStringLiteral("AUDIO");
    if (video.contains(extension)) return QStringLiteral("VIDEO");
    return QStringLiteral("FILE");
}

}  // namespace nubo
