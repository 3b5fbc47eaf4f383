#pragma once

// Files around the limit of a road that reads a file someone names: one of
// 2 GB (sparse, so it costs no disk), one a byte over the limit and one at it.
// The first two are refused before a byte is read; the last is read whole.

#include "core/RegularFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>

namespace nubo::test {

struct SizedCase {
    const char* what;
    qint64 size;
    bool refused;
};

inline std::array<SizedCase, 3> sizesAround(qint64 limit) {
    return {{{"2 GB", qint64(2) << 30, true}, {"a byte over the limit", limit + 1, true}, {"at the limit", limit, false}}};
}

// Writes `head` at the start of `path`, then `fill` up to the case's size. A
// file to be refused, or a NUL fill, is left as a hole, which costs neither
// time nor disk.
inline void writeSized(const QString& path, const QByteArray& head, const SizedCase& sized, char fill = '\0') {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(head), head.size());
    const qint64 size = sized.size;
    if (fill != '\0' && !sized.refused) {
        const QByteArray chunk(1 << 20, fill);
        for (qint64 left = size - head.size(); left > 0; left -= chunk.size())
            ASSERT_EQ(file.write(chunk.constData(), std::min<qint64>(left, chunk.size())), std::min<qint64>(left, chunk.size()));
    }
    ASSERT_TRUE(file.resize(size));
}

// The files of the cases refused at `limit`, written in `folder` as
// "big-<size>.<suffix>" after `head`: for a road tested through a file picker,
// whose copy at the limit is tested where it is made.
inline QStringList writeRefusedSizes(const QString& folder, const QString& suffix, qint64 limit,
                                     const QByteArray& head = {}) {
    QStringList paths;
    for (const SizedCase& c : sizesAround(limit)) {
        if (!c.refused) continue;
        paths.append(QDir(folder).filePath(QStringLiteral("big-%1.%2").arg(c.size).arg(suffix)));
        writeSized(paths.last(), head, c);
    }
    return paths;
}

// Counts the reads of `path` through RegularFile while it lives: a refusal
// before a byte is read leaves it at 0.
class CountedReads {
public:
    explicit CountedReads(const QString& path) : m_path(path) {
        RegularFile::holdReadsOf(path, [count = m_count] { count->fetch_add(1); });
    }
    ~CountedReads() { RegularFile::holdReadsOf(m_path, {}); }
    CountedReads(const CountedReads&) = delete;
    CountedReads& operator=(const CountedReads&) = delete;

    int count() const { return m_count->load(); }

private:
    QString m_path;
    std::shared_ptr<std::atomic<int>> m_count = std::make_shared<std::atomic<int>>(0);
};

}  // namespace nubo::test
