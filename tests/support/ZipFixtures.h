#pragma once

// Zip files built entry by entry for the tests of archive readers.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace nubo::test {

// The entry names of the zip at `path`, in the archive's order; empty when it does not open.
inline QStringList zipEntryNames(const QString& path) {
    QStringList names;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive) return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names.append(QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0)));
    zip_discard(archive);
    return names;
}

// A zip of the given entries, names taken as they are (a name ending in "/" is
// a folder); "@link" or "@fifo" at the end of a name sets that kind of file in
// the entry's Unix attributes.
inline void writeZip(const QString& path, const QList<std::pair<QString, QByteArray>>& entries) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [rawName, data] : entries) {
        unsigned kind = 0;
        QString name = rawName;
        if (name.endsWith("@link")) kind = S_IFLNK;
        if (name.endsWith("@fifo")) kind = S_IFIFO;
        if (kind) name.chop(5);
        if (name.endsWith('/')) {
            ASSERT_GE(zip_dir_add(archive, name.toUtf8().constData(), ZIP_FL_ENC_RAW), 0);
            continue;
        }
        void* copy = std::malloc(size_t(data.size()) + 1);   // libzip frees it with free()
        std::memcpy(copy, data.constData(), size_t(data.size()));
        zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(data.size()), 1);
        const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_RAW);
        ASSERT_GE(index, 0) << name.toStdString();
        if (kind) zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (kind | 0777u) << 16);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

}  // namespace nubo::test
