#pragma once

#include <QString>

#include <memory>

class QTemporaryDir;

namespace nubo {

// Where the share packages of a session wait while the share menu offers
// them: they hold the chosen shortcuts and their media, so the folder is one
// only the user may enter. It is made on first use and goes, with every
// package in it, when this goes; each package offered replaces the one before.
// While it lives it holds the lock of its lock file, so that a start after a
// kill knows the folders nobody holds any more (removeAbandoned).
class SharePackageFolder {
public:
    // "nubo-share-" and six letters, in the system's temporary folder.
    static inline const QString folderTemplate = QStringLiteral("nubo-share-XXXXXX");
    static inline const QString lockFile = QStringLiteral(".lock");

    SharePackageFolder();
    ~SharePackageFolder();
    SharePackageFolder(const SharePackageFolder&) = delete;
    SharePackageFolder& operator=(const SharePackageFolder&) = delete;

    // The folder, made when first asked for; empty when it cannot be made.
    QString path();
    // `package` is the one offered now: the one offered before is removed.
    void offer(const QString& package);

    // Removes from `temporary` the share folders that a killed process left:
    // this user's folders of our name whose lock file nobody holds. A link,
    // another's folder, one without a lock file (still being made, or made by
    // an older version) and one whose lock is held all stay. Blocking: for a worker.
    static void removeAbandoned(const QString& temporary);

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    int m_lock = -1;
    QString m_offered;
};

}  // namespace nubo
