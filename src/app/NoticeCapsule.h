#pragma once

#include <QLabel>
#include <QPointer>

namespace nubo {

// The window's notice: a dark capsule floating over the content, 18 points
// above the window's bottom edge and centred over the content area. It takes
// no room from the layout and the mouse only where it is drawn; a long notice
// wraps to as many lines as it takes, so it is read whole at every window
// size, and a screen reader hears each new notice as it shows.
class NoticeCapsule : public QLabel {
    Q_OBJECT
public:
    static constexpr int bottomGap = 18;

    // A child of `window`, centred over `content` while that is shown (over
    // the whole window otherwise).
    NoticeCapsule(QWidget* window, QWidget* content);

    // Shows `text`, or hides the capsule for an empty one.
    void showNotice(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();
    QString wrappedText(int width) const;

    QPointer<QWidget> m_content;
};

}  // namespace nubo
