#include "core/RegularFile.h"

#include "core/support/FileBytes.h"
#include "platform/support/WatchedFifo.h"
#include "support/BoundSocket.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

#include <unistd.h>

using namespace nubo;

// A file someone else names is opened only when it is a regular file within
// its bound, and each other kind is refused at once, a link to it as well: a
// pipe nobody writes (never opened, so its writer, waiting for a reader, is
// never let go), a device that never ends, a socket, a folder, and a sparse
// file far over the bound. A small file is read whole, as it was at the open.
TEST(RegularFile, OnlyARegularFileWithinItsBoundIsOpened) {
    QTemporaryDir dir;
    const auto at = [&](const QString& name) { return dir.filePath(name); };
    test::WatchedFifo pipe(at("pipe"));
    const test::BoundSocket socket(at("socket"));
    ASSERT_TRUE(QDir().mkdir(at("folder")));
    {
        QFile sparse(at("sparse"));
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        ASSERT_TRUE(sparse.resize(qint64(2) << 30));
    }
    test::writeBytes(at("small"), "small");

    constexpr qint64 limit = qint64(64) << 20;
    const struct {
        QString path;
        QString refusal;   // empty: read whole
    } cases[] = {
        {at("pipe"), "it is a pipe, not a file"},
        {"/dev/zero", "it is a device, not a file"},
        {"/dev/urandom", "it is a device, not a file"},
        {at("socket"), "it is a socket, not a file"},
        {at("folder"), "it is a folder, not a file"},
        {at("sparse"), "it is larger than 64 MB"},
        {at("missing"), qt_error_string(ENOENT)},
        {at("small"), {}},
    };
    int links = 0;
    for (const auto& c : cases) {
        const QString link = at(QStringLiteral("link-%1").arg(++links));
        ASSERT_TRUE(QFile::link(c.path, link));
        for (const QString& path : {c.path, link}) {
            SCOPED_TRACE(path.toStdString());
            EXPECT_EQ(RegularFile::refusal(path, limit), c.refusal);
            QString failure;
            const std::unique_ptr<RegularFile> file = RegularFile::open(path, limit, &failure);
            EXPECT_EQ(file == nullptr, !c.refusal.isEmpty());
            EXPECT_EQ(failure, c.refusal);
            EXPECT_EQ(readRegularFile(path, limit), c.refusal.isEmpty() ? QByteArray("small") : QByteArray());
        }
    }
    EXPECT_FALSE(pipe.opened());

    // What is added once the file is open is not read.
    const std::unique_ptr<RegularFile> opened = RegularFile::open(at("small"), limit);
    ASSERT_TRUE(opened);
    {
        QFile more(at("small"));
        ASSERT_TRUE(more.open(QIODevice::Append));
        more.write(" and more");
    }
    EXPECT_EQ(opened->readAll(), "small");
}

// The tests' stand-in for a stalled disk: each read of a held path through
// RegularFile goes through its gate first, and no read of another path does.
TEST(RegularFile, TheReadsOfAHeldPathGoThroughItsGate) {
    QTemporaryDir dir;
    const QString held = dir.filePath("held");
    const QString other = dir.filePath("other");
    test::writeBytes(held, "held");
    test::writeBytes(other, "other");
    int gated = 0;
    RegularFile::holdReadsOf(held, [&] { ++gated; });
    const auto lettingGo = qScopeGuard([&] { RegularFile::holdReadsOf(held, {}); });
    EXPECT_EQ(readRegularFile(other, 64), "other");
    EXPECT_EQ(gated, 0);
    EXPECT_EQ(readRegularFile(held, 64), "held");
    EXPECT_GT(gated, 0);
    RegularFile::holdReadsOf(held, {});
    const int before = gated;
    EXPECT_EQ(readRegularFile(held, 64), "held");
    EXPECT_EQ(gated, before);
}
