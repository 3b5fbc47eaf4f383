#pragma once

#include <QPoint>
#include <QWidget>

namespace nubo {

// The floating picker's window: frameless, above other windows, on every
// workspace, shown without taking the keyboard from the application the user
// types in. Dragging any empty area moves it. makeKey() lets it hold the
// keyboard for the modes that need typing.
class WexaKeyablePickerWindow : public QWidget {
    Q_OBJECT
public:
    explicit WexaKeyablePickerWindow(QWidget* parent = nullptr);

    // Drops the no-focus flag, then activates the window and gives it the keyboard.
    void makeKey();
    bool acceptsFocus() const;
    // True when a compositing manager can blend a translucent background.
    static bool compositorRunning();

signals:
    void moved(QPoint topLeft);

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void joinAllWorkspaces();

    bool m_dragging = false;
    QPoint m_dragOffset;
};

}  // namespace nubo
