#pragma once

#include "core/Clip.h"
#include "core/Result.h"
#include "core/ZipArchive.h"

#include <QList>
#include <QString>

#include <optional>

namespace nubo {

// Shortcut packages: zip files carrying shortcuts with copies of their media.
// A collection package holds one top folder with "collection.json" and one
// "Shortcut-NNN" folder per shortcut ("shortcut.json" and a "Media" folder);
// the older single-shortcut package holds one "shortcut.json" beside "Media".
// Every call blocks on file work: run it in a background task.
namespace WexaShortcutShare {

inline const QString domain = QStringLiteral("WexaShare");
inline constexpr int prepareFailed = 1;
inline constexpr int notShortcutPackage = 2;
inline constexpr int notCollectionPackage = 3;
inline const QString prepareFailedMessage = QStringLiteral("Nubo could not prepare the collection package.");
inline const QString notShortcutPackageMessage = QStringLiteral("This file is not a valid Nubo shortcut package.");
inline const QString notCollectionPackageMessage = QStringLiteral("This file is not a valid Nubo collection package.");

// "Nubo-" + title slug + "-" + 8 characters of a fresh UUID + ".zip".
QString packageFileName(const QString& title);

// Writes the package into `folder`, each media file streamed from its source
// and stored as is, as a file only its owner may read; returns the zip's
// path, owned by the caller. A failure says the system's reason after
// prepareFailedMessage.
Result<QString> makeArchive(const QList<Clip>& clips, const QString& title, const QString& folder,
                            std::optional<double> priceINR = {});

// Reads a collection package, copying its media into `mediaFolder`. Any
// failure removes the copies made so far. Code 3 means "no collection package".
Result<QList<Clip>> importBundle(const QString& zipPath, const QString& mediaFolder, const ZipLimits& limits = {});
// Reads the first "shortcut.json" of the package. Code 2 means "no package".
Result<Clip> importArchive(const QString& zipPath, const QString& mediaFolder, const ZipLimits& limits = {});

}  // namespace WexaShortcutShare

}  // namespace nubo
