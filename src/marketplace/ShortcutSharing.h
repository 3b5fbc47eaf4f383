#pragma once

#include "core/Clip.h"
#include "marketplace/SharePackageFolder.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace nubo {

class DB;
class FileChooser;
class ShareMenu;
class ShortcutSelection;

// The window's share and import actions for shortcut packages: shares a list,
// the selection, one collection or one shortcut through the share menu, and
// imports a package into the signed-in profile with codes made unique.
// Packages are built and read in the background; the store and the notice
// change on the main thread.
class ShortcutSharing : public QObject {
    Q_OBJECT
public:
    struct Parts {
        DB& db;
        ShortcutSelection& selection;
        ShareMenu& menu;
        FileChooser& files;
        std::function<void(const QString&)> setNotice;
        std::function<void(const QString& counter, qint64 amount)> recordMetric;
    };
    static inline const QString selectedTitle = QStringLiteral("Nubo selected shortcuts");
    static inline const QString allCollections = QStringLiteral("All collections");
    static inline const QString importFailed = QStringLiteral("Could not import shortcut package: ");

    explicit ShortcutSharing(Parts parts, QObject* parent = nullptr);

    void shareShortcuts(const QList<Clip>& clips, const QString& title);
    void shareSelectedShortcuts();
    void shareCollection(const QString& name);
    void shareShortcut(const Clip& clip);
    void importSharedShortcut();
    // Imports the package at `zipPath`; `done` runs on the main thread afterwards.
    void importPackage(const QString& zipPath, std::function<void()> done = {});
    // Imported shortcuts put first with codes made unique, and the profile's
    // collections with theirs added, worked out (in the background) against
    // one state of the store.
    struct Merge {
        QList<Clip> incoming;
        QList<Clip> base;              // the store's shortcuts it was worked out against
        QStringList baseCollections;
        QList<Clip> clips;
        QStringList collections;
    };
    static Merge prepareMerge(QList<Clip> incoming, QList<Clip> base, QStringList baseCollections);
    // One change of the shortcut list (and of the collections when any was
    // added). On the main thread this costs no pass over the store's list,
    // unless the store changed since `merge` was prepared: then it is worked
    // out again here. False, changing nothing, while the library is loading.
    bool mergeImported(Merge merge);

private:
    Parts m_parts;
    SharePackageFolder m_packages;
};

}  // namespace nubo
