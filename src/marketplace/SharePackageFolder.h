#pragma once

#include <QString>

#include <memory>

class QTemporaryDir;

namespace nubo {

// Where the share packages of a session wait while the share menu offers
// them: they hold the chosen shortcuts and their media, so the folder is one
// only the user may enter. It is made on first use and goes, with every
// package in it, when this goes; each package offered replaces the one before.
class SharePackageFolder {
public:
    SharePackageFolder();
    ~SharePackageFolder();
    SharePackageFolder(const SharePackageFolder&) = delete;
    SharePackageFolder& operator=(const SharePackageFolder&) = delete;

    // The folder, made when first asked for; empty when it cannot be made.
    QString path();
    // `package` is the one offered now: the one offered before is removed.
    void offer(const QString& package);

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_offered;
};

}  // namespace nubo
