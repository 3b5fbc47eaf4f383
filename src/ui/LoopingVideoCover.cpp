/*
 * Ties a media player's life to the widget's visibility: showing builds one, hiding deletes it and
 * clears the frame. Both start() and stop() return early when there is nothing to do, so the
 * events, setUrl() and the destructor need not check first.
 */
#include "ui/LoopingVideoCover.h"

#include <QFileInfo>
#include <QMediaPlayer>

namespace nubo {

LoopingVideoCover::LoopingVideoCover(const QUrl& url, Scaling scaling, QWidget* parent)
    : VideoFrameView(scaling, parent), m_url(url) {}

LoopingVideoCover::~LoopingVideoCover() { stop(); }

void LoopingVideoCover::setUrl(const QUrl& url) {
    if (url == m_url) return;
    stop();
    m_url = url;
    if (isVisible()) start();
}

void LoopingVideoCover::showEvent(QShowEvent* event) {
    VideoFrameView::showEvent(event);
    start();
}

void LoopingVideoCover::hideEvent(QHideEvent* event) {
    stop();
    VideoFrameView::hideEvent(event);
}

void LoopingVideoCover::start() {
    if (m_player || !m_url.isLocalFile() || !QFileInfo(m_url.toLocalFile()).isFile()) return;
    if (!videoSink()) {
        if (m_waiting) return;
        m_waiting = true;
        whenSinkReady([this](QVideoSink*) {
            m_waiting = false;
            // The view may have been hidden during the wait; start() then reads m_url as it is
            // now.
            if (isVisible()) start();
        });
        return;
    }
    // No audio output is attached, which is what keeps the cover silent.
    m_player = new QMediaPlayer(this);
    m_player->setVideoSink(videoSink());
    m_player->setLoops(QMediaPlayer::Infinite);
    m_player->setSource(m_url);
    m_player->play();
}

void LoopingVideoCover::stop() {
    if (!m_player) return;
    m_player->pause();
    // Deleting nulls the QPointer, which lets start() build a new player.
    delete m_player;
    clearFrame();
}

}  // namespace nubo
