#pragma once

#include "ui/VideoFrameView.h"

#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>

namespace nubo {

// A video that repeats endlessly without sound while the view is shown, as
// covers and previews show it. Nothing plays while the view is hidden: the
// player is made when it appears and dropped when it goes, so the next
// appearance starts from the beginning. A URL without a local file shows nothing.
class LoopingVideoCover : public VideoFrameView {
    Q_OBJECT
public:
    explicit LoopingVideoCover(const QUrl& url, Scaling scaling = Scaling::Fill, QWidget* parent = nullptr);
    ~LoopingVideoCover() override;

    QUrl url() const { return m_url; }
    // A different URL drops the old player first.
    void setUrl(const QUrl& url);
    // The player while the view is shown and the file exists, from the media
    // framework's start on; otherwise none.
    QMediaPlayer* player() const { return m_player; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void start();
    void stop();

    QUrl m_url;
    QPointer<QMediaPlayer> m_player;
    bool m_waiting = false;   // for the media framework's start, to start then if still shown
};

}  // namespace nubo
