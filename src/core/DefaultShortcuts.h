#pragma once

#include "core/Clip.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace nubo {

// The shortcuts every profile starts with and gets back when one is deleted:
// website and assistant links, portraits whose pictures are fetched when
// needed, and the shortcut that opens this application. Pure rules; the
// caller stores the result and starts the picture downloads.

struct DefaultLink {
    QString stem;
    QString name;
    QString url;
};

struct DefaultPortrait {
    QString stem;
    QString name;
    QString article;   // the encyclopedia article's title, "_" for blanks
};

// What the own launch shortcut points at: the desktop-file id (none when the
// application has none) and where the application lives.
struct OwnApplication {
    std::optional<QString> bundleIdentifier;
    QString path;
};

namespace defaultShortcuts {
inline const QString websitesCollection = QStringLiteral("Websites & URLs");
inline const QString assistantsCollection = QStringLiteral("AI Engines");
inline const QString portraitsCollection = QStringLiteral("Media files");
inline const QString applicationsCollection = QStringLiteral("Applications");
inline const QString ownLaunchCode = QStringLiteral("/nubo");
// The launch code libraries were seeded with under the application's old name:
// where a library still has it, it stays the launch shortcut.
inline const QString legacyOwnLaunchCode = QStringLiteral("/wexa");
inline const QString ownLaunchName = QStringLiteral("Open Nubo");

const QList<DefaultLink>& websites();
const QList<DefaultLink>& assistants();
const QList<DefaultPortrait>& portraits();
// The collections seeding guarantees, in order.
const QStringList& collections();
}  // namespace defaultShortcuts

// Adds to `clips` the defaults it lacks (codes compared ignoring case): links,
// then portraits, then the own launch shortcut. An existing link without a web
// address gets the table's; the existing own launch shortcut (the legacy code
// when only that is there) gets its name, collection and application again.
// Nothing is removed and no code changes.
// True when `clips` changed.
bool mergeDefaultShortcuts(QList<Clip>& clips, const OwnApplication& own);

// `collections` with the default collections it lacks (ignoring case) appended.
QStringList withDefaultShortcutCollections(QStringList collections);

// Shortcuts that name a portrait article and still have no picture, in list order.
QList<Clip> portraitsWithoutPicture(const QList<Clip>& clips);

}  // namespace nubo
