/*
 * Checks how a path is sorted into a kind of media and when a video preview shows, plays and
 * hides. The hover logic gets its waits and its player from outside, so the tests replace both:
 * waits are kept until a test runs them, and player calls are written to a list. Entering shows
 * the preview at once and plays after a short wait; leaving hides it after a longer one, unless
 * the pointer has come back.
 */
#include "apps/media/MediaHover.h"
#include "apps/media/MediaKind.h"
#include "trigger/Delays.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace nubo;

namespace {

// Remembers each wait; the test runs them when it wants.
struct ManualDelays : Delays {
    struct Pending {
        int ms;
        std::function<void()> work;
    };
    QList<Pending> pending;
    void after(int ms, const QObject*, std::function<void()> work) override { pending.append({ms, std::move(work)}); }
    // Runs only the oldest wait of this length, and fails the test when there is none, so a wait
    // that was never asked for is noticed.
    void run(int ms) {
        for (qsizetype i = 0; i < pending.size(); ++i) {
            if (pending[i].ms != ms) continue;
            // Taken out of the list before it runs, because the work may ask for new waits and so
            // change the list.
            auto work = pending.takeAt(i).work;
            work();
            return;
        }
        FAIL() << "no wait of " << ms << " ms";
    }
};

struct VideoHover : ::testing::Test {
    // Declared before hover, which is constructed with it.
    ManualDelays delays;
    MediaHover hover{/*isVideo=*/true, delays};
    QStringList player;
    VideoHover() {
        hover.setPlayer({[this] { player << "create"; }, [this] { player << "playFromStart"; }, [this] { player << "pause"; }});
    }
};

}  // namespace

TEST(MediaKind, OnlyTheLastExtensionCountsWhateverItsCase) {
    // Only the text after the last dot of the file name counts: "backup.tar.gz" is judged by "gz",
    // and the dot in the folder "/a.png" is ignored.
    const std::pair<const char*, MediaKind> cases[] = {
        {"/a/photo.JPG", MediaKind::Image}, {"/a/x.heic", MediaKind::Image}, {"/a/clip.mov", MediaKind::Video},
        {"/a/clip.WebM", MediaKind::Video}, {"/a/song.m4a", MediaKind::Audio}, {"/a/take.aiff", MediaKind::Audio},
        {"/a/backup.tar.gz", MediaKind::Other}, {"/a/README", MediaKind::Other}, {"/a.png/notes", MediaKind::Other},
    };
    for (const auto& [path, kind] : cases) EXPECT_EQ(mediaKind(path), kind) << path;
    EXPECT_EQ(mediaKindSymbol(MediaKind::Video), "play.rectangle.fill");
    EXPECT_EQ(mediaKindSymbol(MediaKind::Audio), "waveform");
    EXPECT_EQ(mediaKindSymbol(MediaKind::Image), "doc.fill");   // drawn only when the picture cannot be
}

TEST_F(VideoHover, LeavingBeforeTheVideoStartsKeepsItStillAndHidesLater) {
    hover.updateHover(true);
    EXPECT_TRUE(hover.isHovering());   // at once
    EXPECT_EQ(player, QStringList{"create"});
    hover.updateHover(false);
    // Leaving does not remove the wait for playback. It still runs, finds the pointer gone and
    // starts nothing.
    delays.run(MediaHover::playAfterMs);
    EXPECT_EQ(player, QStringList{"create"});   // left within 0.15 s: no playback
    EXPECT_TRUE(hover.isHovering());
    delays.run(MediaHover::hideAfterMs);
    EXPECT_FALSE(hover.isHovering());
    EXPECT_EQ(player, (QStringList{"create", "pause"}));
}

TEST_F(VideoHover, MovingOntoThePreviewKeepsItGoingAndEachNewHoverStartsItOver) {
    hover.updateHover(true);
    delays.run(MediaHover::playAfterMs);
    EXPECT_EQ(player, (QStringList{"create", "playFromStart"}));
    hover.updateHover(false);   // off the tile...
    hover.updateHover(true);    // ...onto the preview within 0.3 s: the video plays on
    // The wait to hide, left over from leaving the tile, also still runs, but the pointer is back
    // and the preview stays.
    delays.run(MediaHover::hideAfterMs);
    EXPECT_TRUE(hover.isHovering());
    // Coming back in time asked for no new wait, so the video is not started over.
    EXPECT_TRUE(delays.pending.isEmpty());
    hover.updateHover(false);
    delays.run(MediaHover::hideAfterMs);
    EXPECT_FALSE(hover.isHovering());

    // The same player, from the beginning again, after the same short wait.
    player.clear();
    hover.updateHover(true);
    // The player is created once and kept, so a later hover does not log "create" again.
    EXPECT_TRUE(player.isEmpty());
    delays.run(MediaHover::playAfterMs);
    EXPECT_EQ(player, QStringList{"playFromStart"});
    // Unlike leaving, this hides and pauses at once, without a wait.
    hover.disappear();
    EXPECT_EQ(player, (QStringList{"playFromStart", "pause"}));
    EXPECT_FALSE(hover.isHovering());
    hover.updateHover(true);   // back on screen: it starts over too
    delays.run(MediaHover::playAfterMs);
    EXPECT_EQ(player, (QStringList{"playFromStart", "pause", "playFromStart"}));
}
