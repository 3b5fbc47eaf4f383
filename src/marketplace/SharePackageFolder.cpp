#include "marketplace/SharePackageFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace nubo {

SharePackageFolder::SharePackageFolder() = default;

SharePackageFolder::~SharePackageFolder() = default;   // QTemporaryDir removes the folder and what is in it

QString SharePackageFolder::path() {
    if (!m_folder || !m_folder->isValid())
        // Made with mode 0700.
        m_folder = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("nubo-share-XXXXXX")));
    return m_folder->isValid() ? m_folder->path() : QString();
}

void SharePackageFolder::offer(const QString& package) {
    if (!m_offered.isEmpty() && m_offered != package) QFile::remove(m_offered);
    m_offered = package;
}

}  // namespace nubo
