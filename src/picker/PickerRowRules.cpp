/*
 * Functions that derive from one Clip what its picker row shows and what a click on it does. They
 * keep no state between calls, so their order does not matter, and desktopIconURL is the one that
 * also looks at the file system.
 */
#include "picker/PickerRowRules.h"

#include "core/Clip.h"
#include "core/CountText.h"
#include "core/TriggerGrammar.h"
#include "ui/IsolatedText.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace nubo {

QString shortcutDisplayCode(const Clip& clip) { return displayTrigger(clip.key); }

bool isMediaFirst(const Clip& clip) {
    // Checked before the files, so a clip without text counts as media first even when it has no
    // attachment, as with a plain link.
    if (clip.text.isEmpty()) return true;
    if (clip.directMediaPaste.value_or(false) && !clip.files.isEmpty()) return true;
    if (clip.files.isEmpty()) return false;
    // One matching group is enough, and names are trimmed and lower-cased first, so " Media Files
    // " matches too.
    for (const QString& group : clip.allGroups()) {
        const QString name = group.trimmed().toLower();
        if (name == QLatin1String("sound & media") || name == QLatin1String("media files")) return true;
    }
    return false;
}

bool isEmptyShortcut(const Clip& clip) {
    return !clip.webURL && clip.text.isEmpty() && clip.files.isEmpty() && !clip.appBundleIdentifier &&
           !clip.appPath;
}

QString shortcutDetailText(const Clip& clip) {
    // A stranger's address in our sentence: its direction stays its own.
    if (clip.webURL) return QStringLiteral("Open ") + isolatedText(*clip.webURL) + QStringLiteral(" in Nubo Browser");
    if (clip.appBundleIdentifier) return QStringLiteral("Open this app");
    // The replacement edits a temporary copy; the clip's own text keeps its line breaks.
    if (!clip.text.isEmpty()) return QString(clip.text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const auto count = clip.files.size();
    return countText(count, QStringLiteral("media attachment"));
}

QString shortcutRowSymbol(const Clip& clip) {
    if (clip.webURL) return QStringLiteral("globe");
    if (clip.appBundleIdentifier) return QStringLiteral("app.dashed");
    return QStringLiteral("text.alignleft");
}

std::optional<QString> desktopIconURL(const Clip& clip) {
    if (clip.appPath && !clip.appPath->isEmpty() && QFileInfo::exists(*clip.appPath)) return *clip.appPath;
    if (!clip.appBundleIdentifier || clip.appBundleIdentifier->isEmpty()) return std::nullopt;
    // The desktop-file id stands in for the bundle identifier.
    QString id = *clip.appBundleIdentifier;
    if (!id.endsWith(QLatin1String(".desktop"))) id += QLatin1String(".desktop");
    // The id is looked up relative to each applications directory, so a slash could lead into
    // another directory.
    if (id.contains(QLatin1Char('/'))) return std::nullopt;   // an id, never a path
    const QString entry = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
    if (entry.isEmpty()) return std::nullopt;
    return entry;
}

}  // namespace nubo
