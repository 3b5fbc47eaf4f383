#pragma once

#include <QPoint>
#include <QWidget>

namespace nubo {

// The floating picker's window: frameless, above other windows, on every
// workspace, shown without taking the keyboard from the application the user
// types in. Dragging its background moves it. makeKey() lets it hold the
// keyboard for the modes that need typing.
class WexaKeyablePickerWindow : public QWidget {
    Q_OBJECT
public:
    // A widget with this property set to true is not background: a press on
    // it never moves the window (the search bar, which only shows the query).
    static constexpr const char* notBackgroundProperty = "nuboNotBackground";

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
    bool isBackground(QPoint position) const;

    bool m_pressed = false;    // the left button went down on the background
    bool m_dragging = false;   // and the pointer has since travelled far enough
    QPoint m_pressPosition;    // global
    QPoint m_dragOffset;
};

}  // namespace nubo
