#include "platform/linux/CursorThemeFolders.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace nubo;

namespace {

void cursorFile(const QString& path, const QByteArray& contents = "Xcur") {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

void pipeFile(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
}

}  // namespace

// The cursor library reads every theme of a folder it searches, to the end,
// hidden ones included, and every theme their indexes inherit, looked for in
// each folder of its path: a folder holding a pipe or a device where a
// theme's file belongs, or whose themes inherit one that does, is left out of
// its path; every other folder, and the order, are kept.
TEST(CursorThemeFolders, FoldersWhoseThemesCannotBeReadWholeAreLeftOutOfThePath) {
    QTemporaryDir home;
    const QString root = home.path();
    cursorFile(root + "/.icons/Plain/cursors/left_ptr");
    cursorFile(root + "/.icons/Plain/index.theme", "[Icon Theme]\nInherits = Shared,NoCursors;Missing\n");
    QDir().mkpath(root + "/.icons/NoCursors");   // an icon theme: nothing of it is read

    cursorFile(root + "/device/Zero/cursors/left_ptr");
    ASSERT_TRUE(QFile::link("/dev/zero", root + "/device/Zero/index.theme"));

    pipeFile(root + "/pipe/Held/cursors/hand2");

    cursorFile(root + "/linked/Shared/cursors/arrow");
    ASSERT_TRUE(QFile::link(root + "/linked/Shared/cursors/arrow", root + "/linked/Shared/cursors/left_ptr"));

    pipeFile(root + "/hidden/.Secret/cursors/hand2");
    pipeFile(root + "/hidden/.h/cursors/left_ptr");
    cursorFile(root + "/naming/default/index.theme", "[Icon Theme]\nInherits=.h\n");

    // Not on the path: reached only through an inherited name.
    pipeFile(root + "/outside/Trap/cursors/left_ptr");
    cursorFile(root + "/escaping/Up/index.theme", "Inherits=Plain ../outside/Trap\n");

    cursorFile(root + "/cycle/A/index.theme", "Inherits=B\n");
    cursorFile(root + "/cycle/A/cursors/left_ptr");
    cursorFile(root + "/cycle/B/index.theme", "Inherits=A\n");

    const QString path = "~/.icons:~/device:" + root + "/pipe:" + root + "/linked:/no/such/folder:" + root +
                         "/hidden:" + root + "/naming:" + root + "/escaping:" + root + "/cycle";
    EXPECT_EQ(readableCursorPath(path, root),
              "~/.icons:" + root + "/linked:/no/such/folder:" + root + "/cycle");
}
