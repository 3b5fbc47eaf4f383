#pragma once

#include "platform/linux/IconThemeLookup.h"

#include <QStringList>

#include <functional>

class QObject;

namespace nubo {

// The desktop's icon places: QIcon::themeName(); $XDG_DATA_HOME/icons,
// $XDG_DATA_DIRS/*/icons and ~/.icons; those and /usr/share/pixmaps for
// unthemed icons; png, svg and xpm where the picture reader knows them.
// Window's thread: Qt keeps the theme's name there.
IconThemeLookup::Places systemIconPlaces();

// Finds the files that draw `names` at `size` device pixels on this desktop.
// The themes are read and listed on the icon lookup's own thread, never the
// window's: their folders are anyone's to write, and a large theme takes
// seconds to list. `found` receives one file per name, empty where there is
// none, on `receiver`'s thread, and never once `receiver` is gone; answers the
// window has had already come before this returns. Window's thread only.
void findSystemIconFiles(QObject* receiver, const QStringList& names, int size,
                         std::function<void(const QStringList&)> found);

}  // namespace nubo
