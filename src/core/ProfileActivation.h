#pragma once

#include "core/Clip.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace nubo {

// Helpers of profile activation that do not need the store: the folder name of
// a profile, and the media take-over from data that predates profiles.

// The profile folder name of an identity: trimmed, lower-cased, UTF-8, then
// Base64 in its URL- and filename-safe form without "=" padding, so any
// username or e-mail address gives a valid folder name.
QString wexaProfileSlug(const QString& identity);

// Copies every entry of `source` (hidden ones too, folders with their content)
// into `destination` under its own name, unless an item of that name is
// already there. Failures are skipped. Blocking: run it off the main thread.
void copyMediaFolder(const QString& source, const QString& destination);

// A shortcut's attached-file path after its media moved from `from` to `to`:
// a file directly inside `from` gets the same name inside `to`, but only when
// that file exists there (a failed copy keeps the original, still valid path);
// any other path is unchanged.
QString migratedAttachmentPath(const QString& path, const QString& from, const QString& to);

// Applies migratedAttachmentPath to every attached file; true when any changed.
bool migrateAttachmentPaths(QList<Clip>& clips, const QString& from, const QString& to);

}  // namespace nubo
