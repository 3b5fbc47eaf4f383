#include "core/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace nubo {

AtomicFile::Contents AtomicFile::read(const QString& path) {
    QFile file(path);
    if (!file.exists()) return {};
    if (!file.open(QIODevice::ReadOnly)) return {State::Unreadable, {}};
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) return {State::Unreadable, {}};
    return {State::Read, std::move(data)};
}

bool AtomicFile::write(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString AtomicFile::setAside(const QString& path, const QDateTime& now) {
    const QString base =
        path + QStringLiteral(".unreadable-") + now.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    for (int attempt = 1; attempt < 100; ++attempt) {
        const QString target = attempt == 1 ? base : base + QLatin1Char('-') + QString::number(attempt);
        if (QFileInfo::exists(target)) continue;
        if (QFile::rename(path, target)) return target;
        // A file we may not rename (read-only folder) is still kept if we can copy it.
        if (QFile::copy(path, target)) return target;
        return {};
    }
    return {};
}

}  // namespace nubo
