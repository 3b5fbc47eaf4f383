#include "builder/views/AppCoverPreviewSheet.h"
#include "builder/views/BuilderLiveMediaPreview.h"
#include "builder/views/CoverMedia.h"
#include "support/TestTime.h"
#include "support/TestVideoClip.h"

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
    QString picture(const QString& name) {
        const QString path = folder.filePath(name);
        QImage image(64, 36, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(path));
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
    static QStringList labels(const QWidget& widget) {
        QStringList texts;
        for (const QLabel* label : widget.findChildren<QLabel*>())
            if (label->isVisibleTo(&widget) && !label->text().isEmpty()) texts << label->text();
        return texts;
    }

    QTemporaryDir folder;
};

}  // namespace

TEST(CoverMedia, VideoIsDecidedByTheExtensionInAnyCase) {
    struct Case { const char* path; bool video; };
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
        EXPECT_EQ(preview.content(), QString::fromLatin1(c.shown)) << c.path.toStdString();
        EXPECT_EQ(preview.height(), 210);
        EXPECT_EQ(preview.player(), nullptr);
    }
}

TEST_F(MediaPreviewTest, PreviewVideoLoopsMutedOnlyWhileOnScreen) {
    QWidget window;
    auto* preview = new BuilderLiveMediaPreview(clip("clip.MOV"), &window);
    preview->resize(400, 210);
    EXPECT_EQ(preview->content(), QStringLiteral("placeholder"));   // no player before it appears

    window.show();
    ASSERT_NE(preview->player(), nullptr);
    EXPECT_EQ(preview->content(), QStringLiteral("video"));
    EXPECT_EQ(preview->player()->loops(), int(QMediaPlayer::Infinite));
    EXPECT_EQ(preview->player()->audioOutput(), nullptr);
    EXPECT_EQ(preview->player()->playbackState(), QMediaPlayer::PlayingState);
    // Clicks pass through: the user cannot pause or scrub it.
    for (const QWidget* child : preview->findChildren<QWidget*>())
        EXPECT_TRUE(child->testAttribute(Qt::WA_TransparentForMouseEvents));

    window.hide();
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
        EXPECT_TRUE(nubo::test::waitFor([&] { return sheet.player()->position() > 0; }, 15000));
        if (opening == 0) {
            // Each opening is a fresh player from the beginning, not the last one's position.
            QMediaPlayer* player = sheet.player();
            sheet.findChild<QPushButton*>()->click();
            EXPECT_EQ(player->playbackState(), QMediaPlayer::PausedState);
            EXPECT_FALSE(sheet.isVisible());
        }
    }
}

TEST_F(MediaPreviewTest, CoverSheetShowsPictureOrNotice) {
    AppCoverPreviewSheet readable(picture("cover.jpg"));
    EXPECT_TRUE(labels(readable).contains(QStringLiteral("Cover preview")));
    bool hasPicture = false;
    for (const QLabel* label : readable.findChildren<QLabel*>()) hasPicture |= !label->pixmap().isNull();
    EXPECT_TRUE(hasPicture);
    EXPECT_FALSE(labels(readable).contains(QStringLiteral("Cover unavailable")));

    AppCoverPreviewSheet missing(folder.filePath("missing.jpg"));
    missing.show();
    EXPECT_EQ(missing.player(), nullptr);
    EXPECT_TRUE(labels(missing).contains(QStringLiteral("Cover preview")));
    EXPECT_TRUE(labels(missing).contains(QStringLiteral("Cover unavailable")));
    EXPECT_TRUE(labels(missing).contains(QStringLiteral("Nubo could not load this cover file.")));
}
