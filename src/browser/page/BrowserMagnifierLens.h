#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace nubo {

class BrowserWorkspaceModel;

// A movable lens over the selected tab's web view: it shows the page region
// under it enlarged by the magnifier power. The picture comes from snapshots
// of the view, taken every 550 ms while the lens is on screen only.
class BrowserMagnifierLens : public QWidget {
    Q_OBJECT
public:
    static constexpr int refreshMs = 550;
    static constexpr int dragThreshold = 10;

    BrowserMagnifierLens(BrowserWorkspaceModel& model, const QString& tabID, QWidget* parent);

    // The snapshot pixels under a lens centred at `center` on a canvas of
    // `canvas` points, moved inward so that it never leaves the image; none
    // for an empty image or canvas.
    static std::optional<QRectF> cropRect(QSize pixels, QSizeF canvas, QPointF center, double lensWidth,
                                          double lensHeight, double power);
    // A lens centre kept half a lens from every edge, or in the middle of an
    // axis shorter than the lens.
    static QPointF clamped(QPointF point, QSizeF canvas, double lensWidth, double lensHeight);

    QPointF center() const { return m_center; }
    void setCenter(QPointF center);
    // Takes one snapshot of the tab's view unless one is under way.
    void capture();
    bool hasSnapshot() const { return !m_snapshot.isNull(); }
    int captureCount() const { return m_captures; }
    bool refreshing() const { return m_timer.isActive(); }
    QRectF lensRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    BrowserWorkspaceModel& m_model;
    QString m_tabID;
    QImage m_snapshot;
    QPointF m_center;
    bool m_positioned = false;
    bool m_capturing = false;
    int m_captures = 0;
    std::optional<QPointF> m_pressAt;
    bool m_dragging = false;
    QTimer m_timer;
};

}  // namespace nubo
