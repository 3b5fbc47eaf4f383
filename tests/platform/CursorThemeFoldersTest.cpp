#include "platform/linux/CursorThemeFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace nubo;

namespace {

void cursorFile(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Xcur");
}

}  // namespace

// The cursor library reads every theme of a folder it searches, to the end:
// a folder holding a pipe or a device where a theme's file belongs is left
// out of its path; every other folder, and the order, are kept.
TEST(CursorThemeFolders, FoldersWhoseThemesCannotBeReadWholeAreLeftOutOfThePath) {
    QTemporaryDir home;
    const QString root = home.path();
    cursorFile(root + "/.icons/Plain/cursors/left_ptr");
    cursorFile(root + "/.icons/Plain/index.theme");
    QDir().mkpath(root + "/.icons/NoCursors");   // an icon theme: nothing of it is read

    cursorFile(root + "/device/Zero/cursors/left_ptr");
    ASSERT_TRUE(QFile::link("/dev/zero", root + "/device/Zero/index.theme"));

    QDir().mkpath(root + "/pipe/Held/cursors");
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + "/pipe/Held/cursors/hand2").constData(), 0600), 0);

    cursorFile(root + "/linked/Shared/cursors/arrow");
    ASSERT_TRUE(QFile::link(root + "/linked/Shared/cursors/arrow", root + "/linked/Shared/cursors/left_ptr"));

    const QString path = "~/.icons:~/device:" + root + "/pipe:" + root + "/linked:/no/such/folder";
    EXPECT_EQ(readableCursorPath(path, root), "~/.icons:" + root + "/linked:/no/such/folder");
}
