#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace nubo {

// The picker's size and placement rules, kept free of screens and windows so
// they can be checked directly. Rectangles are in Qt's screen coordinates
// (origin top-left, y grows downwards); the saved origin is the window's
// top-left corner.
namespace pickerGeometry {
inline constexpr double listAspect = 1.55;    // shortcut list, prompt composer, rewrite
inline constexpr double imageAspect = 1.08;   // image command
inline constexpr double defaultAreaPercent = 0.22;
inline constexpr double minimumAreaPercent = 0.08;
inline constexpr double maximumAreaPercent = 0.25;
inline constexpr double topGap = 20;   // the default position sits this far below the top
// Stand-ins for the visible frame when no screen exists at all.
inline const QRectF noScreenSizeFrame{0, 0, 1200, 800};
inline const QRectF noScreenPositionFrame{0, 0, 1000, 800};
}  // namespace pickerGeometry

// The popup's size: a share (clamped to 0.08...0.25) of the visible area with the
// given width-over-height aspect, never larger than the visible frame.
QSizeF pickerPopupSize(const QRectF& visible, double areaPercent, double aspect);

// Centred horizontally, 20 points below the top of the visible frame.
QPointF defaultPickerOrigin(const QRectF& visible, const QSizeF& size);

// A remembered origin pulled onto the visible frame, so a picker saved on a
// display that is gone opens on the screen under the mouse. When the window is
// taller than the frame its top edge wins.
QPointF clampedPickerOrigin(const QPointF& saved, const QRectF& visible, const QSizeF& size);

// The frame after a resize for another mode: the left and top edges stay where
// they were unless the new size would leave `bounds`; the size is at most the bounds'.
QRectF resizedPickerFrame(const QRectF& current, const QSizeF& size, const QRectF& bounds);

}  // namespace nubo
