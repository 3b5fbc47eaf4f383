#pragma once

#include <QString>
#include <QStringList>

namespace nubo {

// Copies a studio output's media files to `desktopFolder` as "Nubo-<name>",
// or "Nubo-<base>-<n>.<extension>" (n = 2, 3, ...) while that name is taken;
// nothing there is ever overwritten. Missing sources are left out. Returns
// the notice that reports the outcome; a file that could not be copied (a
// full disk) is named with the system's reason and leaves nothing behind.
// `complete`, when given, says whether every file is on the Desktop now.
QString exportStudioOutput(const QStringList& files, const QString& desktopFolder, bool* complete = nullptr);

// The user's Desktop folder, made when it does not exist yet.
QString desktopFolder();

}  // namespace nubo
