#include "picker/PickerShortcutRow.h"

#include "apps/support/XdgApplications.h"
#include "platform/support/IconLookups.h"
#include "platform/support/WatchedFifo.h"
#include "support/HostilePictures.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"
#include "support/TestTime.h"
#include "ui/RowThumbnailCache.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTemporaryDir>

using namespace nubo;

// A row's picture and an application's icon are someone else's files (an
// icon theme's folders too: ~/.local/share/icons is anyone's to write): all
// are read away from the window's thread, at the size drawn, and one the
// reader refuses leaves the row's placeholder in place.
TEST(PickerShortcutRow, ReadsItsPictureOrApplicationIconLaterAndKeepsThePlaceholderForARefusedOne) {
    test::XdgApplications xdg;   // the icon theme's folders too
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString photo = folder.filePath("photo.png");
    const QString hostile = folder.filePath("hostile.png");
    test::writeFile(photo, test::pngOf({256, 256}));
    test::writeFile(hostile, test::pngClaiming("tEXt", 0x7fffffff, "abc"));
    const QString hicolor = xdg.temp.filePath("system/icons/hicolor");
    test::writeFile(hicolor + "/index.theme", "[Icon Theme]\nDirectories=48x48/apps\n[48x48/apps]\nSize=48\n");
    const QString themed = hicolor + "/48x48/apps/nubo-row-test.png";
    const QString themedHostile = hicolor + "/48x48/apps/nubo-row-hostile.png";
    test::writeFile(themed, test::pngOf({256, 256}));
    test::writeFile(themedHostile, test::pngClaiming("tEXt", 0x7fffffff, "abc"));
    // A program path shows the theme's icon for programs.
    const QString program = folder.filePath("program");
    const QString executable = hicolor + "/48x48/apps/application-x-executable.png";
    test::writeFile(program, "#!/bin/sh\n");
    test::writeFile(executable, test::pngOf({256, 256}));
    const auto entry = [&](const QString& name, const QString& icon) {
        const QString path = folder.filePath(name);
        test::writeFile(path, "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nIcon=" +
                                  icon.toUtf8() + "\n");
        return path;
    };
    const struct {
        const char* what;
        Clip clip;
        const QString& read;   // the file whose read the row waits for
        const char* shown;     // the icon's kind once it is read
    } cases[] = {
        {"an attached picture", Clip{.key = "/a", .files = {photo}}, photo, "thumbnail"},
        {"an attached picture that is refused", Clip{.key = "/b", .files = {hostile}}, hostile, "media"},
        {"an application's icon file", Clip{.key = "/c", .appPath = entry("c.desktop", photo)}, photo, "application"},
        {"an application's icon file that is refused", Clip{.key = "/d", .appPath = entry("d.desktop", hostile)},
         hostile, nullptr},
        {"an application's theme icon", Clip{.key = "/e", .appPath = entry("e.desktop", "nubo-row-test")}, themed,
         "application"},
        {"an application's theme icon that is refused",
         Clip{.key = "/f", .appPath = entry("f.desktop", "nubo-row-hostile")}, themedHostile, nullptr},
        {"a program's kind of icon", Clip{.key = "/g", .appPath = program}, executable, "application"},
    };
    RowThumbnailCache thumbnails(QSize(68, 58));
    for (const auto& c : cases) {
        PickerShortcutRow row(c.clip, true, {}, &thumbnails);
        auto* icon = row.findChild<QLabel*>("rowIcon");
        ASSERT_TRUE(icon);
        const QString placeholder = icon->property("iconKind").toString();
        EXPECT_NE(placeholder, "thumbnail") << c.what;   // nothing decoded while the row was made
        EXPECT_NE(placeholder, "application") << c.what;
        RowThumbnailCache& cache = c.clip.files.isEmpty() ? PickerShortcutRow::applicationIcons() : thumbnails;
        ASSERT_TRUE(test::iconLookupsSettled()) << c.what;
        ASSERT_TRUE(test::waitFor([&] { return !cache.isPending(c.read); })) << c.what;
        EXPECT_EQ(icon->property("iconKind").toString(), c.shown ? QString(c.shown) : placeholder) << c.what;
        if (!c.shown || QByteArray(c.shown) == "media") continue;
        const QImage drawn = icon->pixmap().toImage();
        EXPECT_FALSE(drawn.isNull()) << c.what;
        EXPECT_LE(drawn.width(), 68) << c.what;
        EXPECT_GT(qRed(drawn.pixel(drawn.width() / 2, drawn.height() / 2)), 200) << c.what;
    }
}

// An application's theme icon is found away from the window's thread, where
// an index.theme that is a pipe would hold the window for good; a desktop
// entry that is a pipe is not read at all. The row keeps its placeholder until
// the lookup answers.
TEST(PickerShortcutRow, FindsAnApplicationsThemeIconWithoutTheWindowReadingAPipe) {
    test::XdgApplications xdg;
    const QString icons = xdg.temp.filePath("system/icons");
    test::writeFile(icons + "/hicolor/index.theme", "[Icon Theme]\nDirectories=48x48/apps\n[48x48/apps]\nSize=48\n");
    test::writeFile(icons + "/hicolor/48x48/apps/nubo-row-test.png", test::pngOf({256, 256}));
    QDir().mkpath(icons + "/Held");
    test::WatchedFifo index(icons + "/Held/index.theme");
    test::ScopedIconTheme held("Held");
    const QString entry = xdg.temp.filePath("themed.desktop");
    test::writeFile(entry, "[Desktop Entry]\nType=Application\nName=Themed\nIcon=nubo-row-test\n");
    test::WatchedFifo pipedEntry(xdg.temp.filePath("piped.desktop"));

    PickerShortcutRow piped(Clip{.key = "/p", .appPath = xdg.temp.filePath("piped.desktop")}, true, {}, nullptr);
    PickerShortcutRow themed(Clip{.key = "/t", .appPath = entry}, true, {}, nullptr);
    EXPECT_FALSE(pipedEntry.opened()) << "the window's thread read a pipe";
    EXPECT_FALSE(index.opened()) << "the window's thread read the theme";
    auto* icon = themed.findChild<QLabel*>("rowIcon");
    ASSERT_TRUE(icon);
    EXPECT_NE(icon->property("iconKind").toString(), "application");
    ASSERT_TRUE(test::waitFor([&] { return icon->property("iconKind").toString() == "application"; }));
    EXPECT_FALSE(index.opened());
    EXPECT_NE(piped.findChild<QLabel*>("rowIcon")->property("iconKind").toString(), "application");
}
