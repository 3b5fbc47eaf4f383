/*
 * Shows one cover file at a large size, settling by its name, when the sheet is built, whether it
 * is a video or a picture. A picture is read once in the background and then fills a label or
 * gives way to a notice. For a video the constructor lays out three stacked pages but no player:
 * showEvent calls startVideo, which drops an earlier player, checks the file, waits for the view's
 * sink and then builds and starts a new one. Hiding the sheet or pressing Done pauses the player.
 */
#include "builder/views/AppCoverPreviewSheet.h"

#include "builder/views/CoverMedia.h"
#include "core/RegularFile.h"
#include "ui/PlaybackControls.h"
#include "ui/SheetLook.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "ui/VideoFrameView.h"

#include <QAudioOutput>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace nubo {

namespace {

// The video box is 16:9 (720 × 9 / 16 = 405), and with the inset on both sides it takes 720 + 2 ×
// 18 = 756 pixels, which fits the minimum width of 760. The picture box is an upper limit: a
// picture is fitted into it.
struct Look {
    static constexpr int inset = 18;
    static constexpr int spacing = 12;
    static constexpr int minimumWidth = 760;
    static constexpr int minimumHeight = 470;
    static constexpr int videoWidth = 720;
    static constexpr int videoHeight = 405;
    static constexpr int pictureWidth = 900;
    static constexpr int pictureHeight = 580;
    static constexpr int titlePoints = 17;   // the title-2 text style
    static constexpr int noticeSymbolPixels = 40;
};

// "Cover unavailable", with why under it.
QWidget* coverNotice(QWidget* parent, QLabel*& description) {
    auto* notice = new QWidget(parent);
    auto* column = new QVBoxLayout(notice);
    column->setSpacing(6);
    auto* symbol = new QLabel(notice);
    symbol->setPixmap(symbolIcon(QStringLiteral("photo"), Theme::of(parent).color(Theme::Role::SecondaryText),
                                 Look::noticeSymbolPixels)
                          .pixmap(Look::noticeSymbolPixels, Look::noticeSymbolPixels));
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    column->addWidget(titleText(QStringLiteral("Cover unavailable"), notice, Look::titlePoints), 0, Qt::AlignHCenter);
    // A general sentence to begin with; the callers keep the label through the reference and
    // replace its text with one that ends in the reason.
    description = secondaryText(QStringLiteral("Nubo could not load this cover file."), notice);
    // Without wrapping, the label's size hint covers the whole sentence, so a sheet that grows to
    // its size hint makes room for a long reason.
    description->setWordWrap(false);
    column->addWidget(description, 0, Qt::AlignHCenter);
    return notice;
}

}  // namespace

AppCoverPreviewSheet::AppCoverPreviewSheet(const QString& path, QWidget* parent) : QDialog(parent), m_path(path) {
    const bool video = isVideoPath(path);
    setWindowTitle(video ? QStringLiteral("Cover video") : QStringLiteral("Cover preview"));
    setMinimumSize(Look::minimumWidth, Look::minimumHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Look::inset, Look::inset, Look::inset, Look::inset);
    column->setSpacing(Look::spacing);

    auto* header = new QHBoxLayout;
    header->addWidget(titleText(windowTitle(), this, Look::titlePoints));
    header->addStretch(1);
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    header->addWidget(done);
    column->addLayout(header);
    // videoContent() sets m_videoPages and pictureContent() leaves it null; showEvent takes that
    // as the sign that there is a video to start.
    column->addWidget(video ? videoContent() : pictureContent(), 1, Qt::AlignCenter);

    connect(done, &QPushButton::clicked, this, [this] {
        // There is no player for a picture, for a refused file, or while the sink is still
        // awaited.
        if (m_player) m_player->pause();
        accept();
    });
}

// The player goes before the view it draws into.
AppCoverPreviewSheet::~AppCoverPreviewSheet() { delete m_player; }

// The order in which the pages are added matters: startVideo selects the playing page by its
// index, 1, and the notice by its pointer.
QWidget* AppCoverPreviewSheet::videoContent() {
    m_videoPages = new QStackedWidget(this);

    auto* opening = new QWidget(m_videoPages);
    opening->setFixedSize(Look::videoWidth, Look::videoHeight);
    auto* openingColumn = new QVBoxLayout(opening);
    openingColumn->addStretch(1);
    auto* busy = new QProgressBar(opening);
    // A range from 0 to 0 makes the bar show activity without a position.
    busy->setRange(0, 0);
    busy->setMaximumWidth(Look::videoWidth / 3);
    openingColumn->addWidget(busy, 0, Qt::AlignHCenter);
    openingColumn->addWidget(new QLabel(QStringLiteral("Opening video…"), opening), 0, Qt::AlignHCenter);
    openingColumn->addStretch(1);
    m_videoPages->addWidget(opening);

    auto* playing = new QWidget(m_videoPages);
    auto* playingColumn = new QVBoxLayout(playing);
    playingColumn->setContentsMargins(0, 0, 0, 0);
    m_view = new VideoFrameView(VideoFrameView::Scaling::Fit, playing);
    m_view->setMinimumSize(Look::videoWidth, Look::videoHeight);
    playingColumn->addWidget(m_view, 1);
    m_controls = new PlaybackControls(playing);
    playingColumn->addWidget(m_controls);
    m_videoPages->addWidget(playing);
    m_videoNotice = coverNotice(m_videoPages, m_videoUnavailable);
    m_videoPages->addWidget(m_videoNotice);
    return m_videoPages;
}

QWidget* AppCoverPreviewSheet::pictureContent() {
    // Blank until the picture is read; then the picture, or the notice with the reader's reason.
    auto* pages = new QStackedWidget(this);
    auto* picture = new QLabel(pages);
    picture->setAccessibleName(QStringLiteral("Cover"));
    picture->setAlignment(Qt::AlignCenter);
    pages->addWidget(picture);

    QLabel* description = nullptr;
    QWidget* notice = coverNotice(pages, description);
    pages->addWidget(notice);

    // The reader counts in device pixels. At a ratio of 2 the box becomes 1800 × 1160, and the
    // ratio set on the pixmap below brings it back to at most 900 × 580 on the sheet, at full
    // sharpness.
    const qreal ratio = devicePixelRatioF();
    // A kept picture reaches the callback before this call returns, so the label, the notice and
    // its description have to exist by now.
    readCoverPicture(this, m_path, QSize(Look::pictureWidth, Look::pictureHeight) * ratio, Qt::KeepAspectRatio,
                     [this, pages, picture, notice, description, ratio](const Picture& read) {
                         if (read.ok()) {
                             QPixmap pixmap = QPixmap::fromImage(read.image);
                             pixmap.setDevicePixelRatio(ratio);
                             picture->setPixmap(pixmap);
                         } else {
                             description->setText(QStringLiteral("Nubo could not load this cover file: ") +
                                                  read.failure + u'.');
                             pages->setCurrentWidget(notice);
                         }
                         // The sheet grows to what it shows, as it would have opened with it.
                         pages->updateGeometry();
                         // The sheet only grows, keeping a larger size the user gave it. Before it
                         // is shown there is nothing to do, as the first show takes the size hint
                         // into account.
                         if (isVisible()) resize(size().expandedTo(sizeHint()));
                     });
    return pages;
}

void AppCoverPreviewSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_videoPages) startVideo();
}

void AppCoverPreviewSheet::hideEvent(QHideEvent* event) {
    // The player is paused, not deleted; the next appearance replaces it.
    if (m_player) m_player->pause();
    QDialog::hideEvent(event);
}

void AppCoverPreviewSheet::startVideo() {
    // Every appearance starts over with a new player; the cover plays once, with sound.
    delete m_player;
    // Otherwise the last frame of the earlier appearance would stay in the view.
    m_view->clearFrame();
    // The media backend opens the file on this thread: a pipe's open would
    // wait there for a writer, and hold the window, for good.
    if (const QString refused = RegularFile::refusal(m_path); !refused.isEmpty()) {
        m_videoUnavailable->setText(QStringLiteral("Nubo could not load this cover file: ") + refused + u'.');
        m_videoPages->setCurrentWidget(m_videoNotice);
        return;
    }
    // The sheet says the video is opening until the media framework has started.
    m_view->whenSinkReady([this](QVideoSink* sink) {
        // The sink can become ready after the sheet was closed; playing then would give sound
        // without a window.
        if (!isVisible()) return;
        delete m_player;   // of an earlier appearance that also waited
        m_player = new QMediaPlayer(this);
        // The audio output is a child of the player and goes with it, so replacing the player
        // leaves no output behind.
        m_player->setAudioOutput(new QAudioOutput(m_player));
        m_player->setVideoSink(sink);
        // Sink, sound and controls are attached before the source is set, so they are in place
        // when playback begins.
        m_controls->setPlayer(m_player);
        m_player->setSource(QUrl::fromLocalFile(m_path));
        m_player->play();
        m_videoPages->setCurrentIndex(1);
    });
}

}  // namespace nubo
