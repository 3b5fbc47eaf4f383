#pragma once

#include "apps/desktop/DesktopApp.h"

#include <QHash>
#include <QList>
#include <QString>

namespace nubo {

class DB;
struct Clip;

// Installed applications as shortcuts of the collection "Applications":
// typing "\<stem>.app" anywhere starts the application.
namespace desktopAppShortcuts {

inline const QString collection = QStringLiteral("Applications");
constexpr int stemLength = 15;

// "Visual Studio Code" -> "visual-studio-c": lower case, every run of other
// characters than a-z and 0-9 as one "-", no "-" at the ends, "app" when
// nothing is left, then the first 15 characters.
QString stem(const QString& name);

// `clips` with every application's shortcut: the first shortcut carrying an
// app's id gets its name, path and collection and keeps its code; an app
// without one gets a new shortcut, appended, under a free code ("-1", "-2"...
// when the stem's code is taken). Nothing is ever removed.
QList<Clip> synced(QList<Clip> clips, const QList<DesktopApp>& apps);

// Applies `synced` to the signed-in profile and adds the collection when
// missing; an empty scan changes nothing. While the profile is still loading
// the sync waits for it; with nobody signed in it does nothing.
void sync(DB& db, const QList<DesktopApp>& apps);

// The stored code of each application id (the first shortcut carrying it).
QHash<QString, QString> storedCodes(const QList<Clip>& clips);

}  // namespace desktopAppShortcuts

}  // namespace nubo
