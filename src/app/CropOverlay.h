#pragma once

#include <QPixmap>
#include <QPoint>
#include <QWidget>

class QRubberBand;

namespace nubo {

// The screen crop's selection: a still picture of the whole screen, shown
// full-screen over every window, on which the user drags a rectangle. It takes
// the keyboard and the pointer without activating the application, so the
// window the user worked in keeps its place. Escape cancels.
class CropOverlay : public QWidget {
    Q_OBJECT
public:
    // `shot` is the screen's picture; `screenGeometry` where it lies on the desktop.
    CropOverlay(const QPixmap& shot, const QRect& screenGeometry);
    ~CropOverlay() override;

    // Shows the overlay and takes the keyboard and the pointer.
    void start();

signals:
    // The dragged rectangle, in the picture's own pixels.
    void chosen(const QRect& pixels);
    void canceled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void takeInput();
    QRect dragged(QPoint to) const;
    void finish();

    QPixmap m_shot;
    QRubberBand* m_band = nullptr;
    QPoint m_origin;
    bool m_dragging = false;
    bool m_done = false;
};

}  // namespace nubo
