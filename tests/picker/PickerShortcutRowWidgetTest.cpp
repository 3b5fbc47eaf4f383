#include "picker/PickerShortcutRow.h"

#include "support/HostilePictures.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"
#include "support/TestTime.h"
#include "ui/RowThumbnailCache.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTemporaryDir>

using namespace nubo;

// A row's picture and an application's icon file are someone else's files:
// both are read away from the window's thread, at the size drawn, and one the
// reader refuses leaves the row's placeholder in place.
TEST(PickerShortcutRow, ReadsItsPictureOrApplicationIconLaterAndKeepsThePlaceholderForARefusedOne) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString photo = folder.filePath("photo.png");
    const QString hostile = folder.filePath("hostile.png");
    test::writeFile(photo, test::pngOf({256, 256}));
    test::writeFile(hostile, test::pngClaiming("tEXt", 0x7fffffff, "abc"));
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
        ASSERT_TRUE(test::waitFor([&] { return !cache.isPending(c.read); })) << c.what;
        EXPECT_EQ(icon->property("iconKind").toString(), c.shown ? QString(c.shown) : placeholder) << c.what;
        if (c.read != photo) continue;
        const QImage drawn = icon->pixmap().toImage();
        EXPECT_FALSE(drawn.isNull()) << c.what;
        EXPECT_LE(drawn.width(), 68) << c.what;
        EXPECT_GT(qRed(drawn.pixel(drawn.width() / 2, drawn.height() / 2)), 200) << c.what;
    }
}
