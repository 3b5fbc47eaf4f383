#pragma once

#include <QString>

namespace nubo {

// X's cursor library reads the desktop's cursor themes on the window's
// thread, from folders anyone may fill (~/.icons): each theme's index.theme,
// and the themes it inherits, read to their end, and each cursor file it
// draws. An index that is a pipe waits for a writer for good, and one that
// links to a device reads on for ever, at the pointer's first move over a
// button. So only folders whose cursor themes hold regular files are kept in
// the path it reads; a folder holding any other, or too many to look at, is
// left out, and the pointer takes its shape from the folders that remain.
// Hidden themes count: the library reads any name an index inherits, and
// each inherited name is looked for in every folder of the path, as the
// folder followed by the name, so "../x" reaches outside it. A folder whose
// themes inherit one that holds anything else is left out as well.

// `path` (colon-separated, "~" for `home`) less the folders that hold a theme
// the library could not read whole.
QString readableCursorPath(const QString& path, const QString& home);

// Sets XCURSOR_PATH to the readable part of what the library would search.
// Call it before the application connects to the X server.
void keepCursorThemesReadable();

}  // namespace nubo
