#pragma once

#include <QFrame>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;

namespace nubo {

class BrowserWorkspaceModel;

// The magnifier settings popover: page zoom with its reset, the lens switch,
// and the lens width, height and power. Sliders run on integer scales (zoom
// ×100, power ×10) and write their settings on every move.
class BrowserZoomPopover : public QFrame {
    Q_OBJECT
public:
    explicit BrowserZoomPopover(BrowserWorkspaceModel& model, QWidget* parent = nullptr);

    // Opens below `anchor`.
    void popUp(QWidget* anchor);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void sync();

    BrowserWorkspaceModel& m_model;
    QSlider* m_zoom = nullptr;
    QPushButton* m_reset = nullptr;
    QCheckBox* m_lens = nullptr;
    QSlider* m_width = nullptr;
    QSlider* m_height = nullptr;
    QSlider* m_power = nullptr;
    QLabel* m_widthText = nullptr;
    QLabel* m_heightText = nullptr;
    QLabel* m_powerText = nullptr;
};

}  // namespace nubo
