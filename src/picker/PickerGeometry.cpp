#include "picker/PickerGeometry.h"

#include <algorithm>
#include <cmath>

namespace nubo {

using namespace pickerGeometry;

QSizeF pickerPopupSize(const QRectF& visible, double areaPercent, double aspect) {
    double share = areaPercent;
    if (!(share > minimumAreaPercent)) share = minimumAreaPercent;   // also catches NaN
    else if (share > maximumAreaPercent) share = maximumAreaPercent;
    const double area = std::max(share * visible.width() * visible.height(), 1.0);
    double width = std::sqrt(area * aspect);
    width = std::min(width, visible.width());
    width = std::min(width, visible.height() * aspect);
    const double height = std::min(width / aspect, visible.height());
    return {width, height};
}

QPointF defaultPickerOrigin(const QRectF& visible, const QSizeF& size) {
    return {visible.center().x() - size.width() / 2, visible.top() + topGap};
}

// The rules were written for a bottom-left origin; mirrored into top-left
// coordinates the vertical clamp applies its bounds in the opposite order, which
// keeps the same outcome: the top edge stays on the frame.
QPointF clampedPickerOrigin(const QPointF& saved, const QRectF& visible, const QSizeF& size) {
    const double x = std::min(visible.right() - size.width(), std::max(visible.left(), saved.x()));
    const double y = std::max(visible.top(), std::min(visible.bottom() - size.height(), saved.y()));
    return {x, y};
}

QRectF resizedPickerFrame(const QRectF& current, const QSizeF& size, const QRectF& bounds) {
    const QPointF origin = clampedPickerOrigin(current.topLeft(), bounds, size);
    return {origin, QSizeF(std::min(bounds.width(), size.width()), std::min(bounds.height(), size.height()))};
}

}  // namespace nubo
