#include "core/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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

bool AtomicFile::write(const QString& path, const QByteArray& data, QString* failure) {
    QSaveFile file(path);
    const auto failed = [&] {
        if (failure) *failure = file.errorString();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly)) return failed();
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return failed();
    }
    return file.commit() || failed();
}

void AtomicFile::removeStaleTemporaries(const QString& folder, const QStringList& names) {
    // QSaveFile names its temporary "<name>." + six characters of [A-Za-z0-9].
    static const QRegularExpression suffix(QStringLiteral("^\\.[A-Za-z0-9]{6}$"));
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        const QString fileName = entry.fileName();
        for (const QString& name : names) {
            if (fileName.size() != name.size() + 7 || !fileName.startsWith(name)) continue;
            if (suffix.match(QStringView(fileName).mid(name.size())).hasMatch()) QFile::remove(entry.filePath());
        }
    }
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
