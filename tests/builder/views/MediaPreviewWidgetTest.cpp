/*
 * Checks how an app's cover is shown, in the small live preview and in the full sheet, along with
 * the path test that picks out videos and the picture reader's cache. The fixture makes pictures
 * and clips in a temporary folder. Pictures are read off the window's thread, so their tests wait
 * for content or labels to change, while a video's player exists as soon as its view is shown.
 * Covers that cannot be read must end in a placeholder or a notice.
 */
#include "builder/views/AppCoverPreviewSheet.h"
#include "builder/views/BuilderLiveMediaPreview.h"
#include "builder/views/CoverMedia.h"
#include "platform/support/WatchedFifo.h"
#include "support/HostilePictures.h"
#include "support/TestTime.h"
#include "support/TestVideoClip.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

class MediaPreviewTest : public ::testing::Test {
protected:
    // QImage picks the file format from the name's extension, so the same helper makes PNG and
    // JPEG covers.
    QString picture(const QString& name, QSize size = {64, 36}) {
        const QString path = folder.filePath(name);
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // 44 bytes that claim a text of 2 GB.
    QString hostile(const QString& name) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // 0x7fffffff is the largest length a PNG chunk may state, set here against three bytes of
        // text. A reader that trusted it would try to reserve 2 GB.
        file.write(test::pngClaiming("tEXt", 0x7fffffff, "abc"));
        return path;
    }
    QString gif(const QString& name) {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(test::makeTestGif(path));
        return path;
    }
    QString clip(const QString& name) {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(test::makeTestClip(path, 2.0));
        return path;
    }
    // Gathers the non-empty labels that would show if the widget did, so it can be used before
    // show().
    static QStringList labels(const QWidget& widget) {
        QStringList texts;
        for (const QLabel* label : widget.findChildren<QLabel*>())
            if (label->isVisibleTo(&widget) && !label->text().isEmpty()) texts << label->text();
        return texts;
    }

    // Removed with its files when the fixture goes, which is after the views in a test body are
    // destroyed.
    QTemporaryDir folder;
};

}  // namespace

TEST(CoverMedia, VideoIsDecidedByTheExtensionInAnyCase) {
    struct Case { const char* path; bool video; };
    // Only the suffix of the last path component counts: /covers/mp4 has no dot, and in
    // /covers.mp4/cover the suffix belongs to the folder. A GIF moves but is treated as an image.
    const Case cases[] = {
        {"/covers/a.MOV", true}, {"a.mp4", true}, {"a.m4v", true}, {"a.Avi", true}, {"a.webm", true},
        {"a.gif", false}, {"a.png", false}, {"", false}, {"/covers/mp4", false}, {"/covers.mp4/cover", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isVideoPath(QString::fromLatin1(c.path)), c.video) << c.path;
}

TEST_F(MediaPreviewTest, PreviewChoosesVideoImageOrPlaceholder) {
    struct Case { QString path; const char* shown; };
    const Case cases[] = {
        {picture("cover.png"), "image"},
        {gif("cover.gif"), "image"},
        {folder.filePath("missing.png"), "placeholder"},
        {QString(), "placeholder"},
    };
    for (const Case& c : cases) {
        BuilderLiveMediaPreview preview(c.path);
        preview.resize(400, 210);
        preview.show();
        // The picture is read off the window's thread: the placeholder stands in meanwhile.
        EXPECT_EQ(preview.content(), QStringLiteral("placeholder")) << c.path.toStdString();
        EXPECT_TRUE(nubo::test::waitFor([&] { return preview.content() == QString::fromLatin1(c.shown); }))
            << c.path.toStdString();
        // Swapping the placeholder for a picture must not change the size the preview was given.
        EXPECT_EQ(preview.height(), 210);
        EXPECT_EQ(preview.player(), nullptr);
    }
}

// Covers are kept between views only while small: a large one read again
// costs a read, where keeping it held its pixels for good.
TEST_F(MediaPreviewTest, OnlySmallCoverPicturesAreKept) {
    // 1600 by 1000 has the same shape as 128 by 80 (both sides shrink 12.5 times), so with the
    // aspect ratio kept the picture fills each box exactly and its size can be compared with the
    // box.
    const QString path = picture("large.png", {1600, 1000});
    QObject receiver;
    const struct {
        QSize box;
        bool kept;
    } cases[] = {{{128, 80}, true}, {{1600, 1000}, false}};
    for (const auto& c : cases) {
        QSize first;
        // A default QSize is invalid, so first doubles as the sign that the callback has run.
        readCoverPicture(&receiver, path, c.box, Qt::KeepAspectRatio, [&](const Picture& p) { first = p.image.size(); });
        EXPECT_FALSE(first.isValid()) << "read off the window's thread";
        ASSERT_TRUE(nubo::test::waitFor([&] { return first.isValid(); })) << c.box.width();
        EXPECT_EQ(first, c.box);
        bool again = false;
        // A kept picture is delivered before this call returns; one that was not kept has to be
        // read again and arrives later. That difference is how the test sees the cache.
        readCoverPicture(&receiver, path, c.box, Qt::KeepAspectRatio, [&](const Picture&) { again = true; });
        EXPECT_EQ(again, c.kept) << c.box.width();
        // The callback writes to a local by reference, so the wait also lets it arrive before that
        // local goes out of scope.
        EXPECT_TRUE(nubo::test::waitFor([&] { return again; })) << c.box.width();
    }
}

TEST_F(MediaPreviewTest, PreviewVideoLoopsMutedOnlyWhileOnScreen) {
    QWidget window;
    auto* preview = new BuilderLiveMediaPreview(clip("clip.MOV"), &window);
    preview->resize(400, 210);
    EXPECT_EQ(preview->content(), QStringLiteral("placeholder"));   // no player before it appears

    window.show();
    // Showing the window makes the player at once, so no wait is needed here.
    ASSERT_NE(preview->player(), nullptr);
    EXPECT_EQ(preview->content(), QStringLiteral("video"));
    EXPECT_EQ(preview->player()->loops(), int(QMediaPlayer::Infinite));
    // A QMediaPlayer without an audio output plays silently, which is how the preview is muted.
    EXPECT_EQ(preview->player()->audioOutput(), nullptr);
    EXPECT_EQ(preview->player()->playbackState(), QMediaPlayer::PlayingState);
    // Clicks pass through: the user cannot pause or scrub it.
    for (const QWidget* child : preview->findChildren<QWidget*>())
        EXPECT_TRUE(child->testAttribute(Qt::WA_TransparentForMouseEvents));

    window.hide();
    // Hiding drops the player instead of pausing it, and showing the window again makes another. A
    // pointer to it must not be kept across a hide.
    EXPECT_EQ(preview->player(), nullptr);
    window.show();
    ASSERT_NE(preview->player(), nullptr);
    EXPECT_EQ(preview->player()->playbackState(), QMediaPlayer::PlayingState);
}

TEST_F(MediaPreviewTest, CoverSheetPlaysVideoWithSoundAndDonePausesIt) {
    const QString path = clip("cover.mp4");
    for (int opening = 0; opening < 2; ++opening) {
        AppCoverPreviewSheet sheet(path);
        EXPECT_TRUE(labels(sheet).contains(QStringLiteral("Cover video")));
        EXPECT_TRUE(labels(sheet).contains(QStringLiteral("Opening video…")));
        sheet.show();
        ASSERT_NE(sheet.player(), nullptr);
        EXPECT_NE(sheet.player()->audioOutput(), nullptr);
        EXPECT_EQ(sheet.player()->loops(), 1);
        // Waits for real playback, so that the pause checked below stops a video that was running.
        EXPECT_TRUE(nubo::test::waitFor([&] { return sheet.player()->position() > 0; }, 15000));
        if (opening == 0) {
            // Each opening is a fresh player from the beginning, not the last one's position.
            QMediaPlayer* player = sheet.player();
            // The player was fetched before this click, so the state read afterwards is that of
            // the same player. The sheet is still alive then, only closed.
            sheet.findChild<QPushButton*>()->click();
            EXPECT_EQ(player->playbackState(), QMediaPlayer::PausedState);
            EXPECT_FALSE(sheet.isVisible());
        }
    }
}

// The media backend opens a cover video on the window's thread: a pipe's open
// held the window there for good. The sheet shows its notice with what the
// cover is instead, and makes no player.
TEST_F(MediaPreviewTest, CoverSheetShowsANoticeForAVideoThatIsNoFile) {
    // The name ends in mp4, so the sheet takes this for a video by its path. The pipe records
    // whether anyone opened it.
    test::WatchedFifo pipe(folder.filePath("cover.mp4"));
    AppCoverPreviewSheet sheet(folder.filePath("cover.mp4"));
    sheet.show();
    EXPECT_TRUE(nubo::test::waitFor([&] {
        return labels(sheet).contains(QStringLiteral("Nubo could not load this cover file: it is a pipe, not a file."));
    })) << labels(sheet).join(" | ").toStdString();
    EXPECT_TRUE(labels(sheet).contains(QStringLiteral("Cover unavailable")));
    EXPECT_FALSE(labels(sheet).contains(QStringLiteral("Opening video…")));
    EXPECT_EQ(sheet.player(), nullptr);
    // The notice has to come from looking at what the path is: even a brief open of the pipe would
    // count.
    EXPECT_FALSE(pipe.opened());
}

TEST_F(MediaPreviewTest, CoverSheetShowsThePictureOrANoticeWithTheReason) {
    // This sheet is never shown, so its picture has to arrive from construction alone.
    AppCoverPreviewSheet readable(picture("cover.jpg"));
    EXPECT_TRUE(labels(readable).contains(QStringLiteral("Cover preview")));
    // The picture's label is found by its accessible name, and it counts only once it holds a
    // pixmap.
    const auto hasPicture = [](const QWidget& sheet) {
        for (const QLabel* label : sheet.findChildren<QLabel*>())
            if (label->accessibleName() == QStringLiteral("Cover") && !label->pixmap().isNull()) return true;
        return false;
    };
    EXPECT_TRUE(nubo::test::waitFor([&] { return hasPicture(readable); }));
    EXPECT_FALSE(labels(readable).contains(QStringLiteral("Cover unavailable")));

    const struct {
        QString path;
        const char* said;
    } refused[] = {
        {folder.filePath("missing.jpg"), "Nubo could not load this cover file: no such file or directory."},
        {hostile("claims.png"), "Nubo could not load this cover file: the file is cut short."},
    };
    // Both paths have picture extensions, so the heading stays Cover preview and no player is
    // made. The reason tells a missing file from a damaged one.
    for (const auto& c : refused) {
        AppCoverPreviewSheet sheet(c.path);
        sheet.show();
        EXPECT_EQ(sheet.player(), nullptr);
        EXPECT_TRUE(labels(sheet).contains(QStringLiteral("Cover preview")));
        EXPECT_TRUE(nubo::test::waitFor([&] { return labels(sheet).contains(QString::fromUtf8(c.said)); }))
            << labels(sheet).join(" | ").toStdString();
        EXPECT_TRUE(labels(sheet).contains(QStringLiteral("Cover unavailable")));
        EXPECT_FALSE(hasPicture(sheet));
    }
}
