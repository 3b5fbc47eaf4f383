#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace nubo {

class RunningWrite;

// Copies a studio output's media files to `desktopFolder` (made when missing)
// as "Nubo-<name>", or "Nubo-<base>-<n>.<extension>" (n = 2, 3, ...) while that
// name is taken; nothing there is ever overwritten, not even a file that
// appears while the copy is on its way. Missing sources are left out. Returns
// the notice that reports the outcome; a file that could not be copied (a
// full disk) is named by the Desktop name it was to take, with the system's
// reason, and leaves nothing behind.
// `complete`, when given, says whether every file is on the Desktop now, and
// `names` receives the Desktop names of the copies made, in order.
// With `writes` (one for each of `files`, in order), each copy runs as its
// write: a quit lets it end, or stops it, and then nothing of it is left.
// Reads and writes the disk: for the worker pool.
QString exportStudioOutput(const QStringList& files, const QString& desktopFolder, bool* complete = nullptr,
                           const QList<RunningWrite*>& writes = {}, QStringList* names = nullptr);

// The same on the worker pool, each file registered as a RunningWrite from
// now on. `done` hears the notice, whether every file is on the Desktop and
// the names the copies took there, on `context`'s thread once the copies
// landed; never once `context` is gone.
using StudioExported = std::function<void(const QString& notice, bool complete, const QStringList& names)>;
void exportStudioOutputLater(const QStringList& files, const QString& desktopFolder, QObject* context,
                             StudioExported done);

// Where the user's Desktop is; the export makes the folder when it does not exist yet.
QString desktopFolder();

}  // namespace nubo
