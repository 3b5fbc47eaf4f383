/*
 * Paints a sidebar row by hand: a rounded background, an icon at the left, a count at the right
 * and a name over a category between them. What the row shows is read through the model's roles on
 * each paint, so the delegate keeps no state of its own. The order of layout matters: the icon
 * fixes the left edge of the text, the measured count fixes its right edge, and both text lines
 * are elided to the width that remains.
 */
#include "collections/CollectionListDelegate.h"

#include "collections/CollectionListModel.h"
#include "collections/CollectionLook.h"
#include "ui/ElidedLabel.h"
#include "ui/RowChoice.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace nubo {

namespace {

// Lengths are in pixels, font sizes in points, and fills and borders are opacities from 0 to 1 for
// tinted().
struct Look {
    static constexpr int iconWidth = 22;
    static constexpr int iconPixels = 16;
    static constexpr int gap = 8;
    static constexpr int inset = 6;
    static constexpr int radius = 8;
    static constexpr double nameSize = 10.5;     // the 14-point name at the desktop's scale
    static constexpr double categorySize = 7;    // 9 points
    static constexpr double countSize = 8.5;
    static constexpr double builtInFill = 0.14;
    static constexpr double otherFill = 0.10;
    static constexpr double builtInBorder = 0.16;
};

}  // namespace

// The height does not depend on the index, so laying out a long list asks the model for no row
// data.
QSize CollectionListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), rowHeight};
}

void CollectionListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const Theme theme = Theme::of(option.widget);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Two pixels off the top and the bottom leave a 4-pixel gap between neighbouring rows: of a
    // 40-pixel row, 36 are painted.
    const QRect rect = option.rect.adjusted(0, 2, 0, -2);
    const QColor accent = index.data(CollectionListModel::AccentRole).value<QColor>();
    const bool builtIn = index.data(CollectionListModel::BuiltInRole).toBool();
    QPainterPath shape;
    // Half a pixel in on each side centres the 1-pixel border on whole pixels; on the pixel edges
    // it would blur across two.
    shape.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), Look::radius, Look::radius);
    if (index.data(CollectionListModel::SelectedRole).toBool())
        painter->fillPath(shape, tinted(accent, builtIn ? Look::builtInFill : Look::otherFill));
    // A built-in row has its border whether or not it is selected; any other row shows the shape
    // only when selected.
    if (builtIn) {
        painter->setPen(QPen(tinted(accent, Look::builtInBorder), 1));
        painter->drawPath(shape);
    }

    int x = rect.left() + Look::inset;
    const QIcon icon = cachedSymbolIcon(index.data(CollectionListModel::SymbolRole).toString(), accent, Look::iconPixels);
    icon.paint(painter, QRect(x, rect.top(), Look::iconWidth, rect.height()));
    x += Look::iconWidth + Look::gap;

    const QString count = QString::number(index.data(CollectionListModel::CountRole).toInt());
    const QFont countFont = collectionFont(Look::countSize, QFont::DemiBold);
    // Rounded up: the count is drawn whole, never clipped by the fraction of a pixel rounding left out.
    const int countWidth = paintedWidth(painter, countFont, count);
    const int right = rect.right() - Look::inset;
    painter->setFont(countFont);
    painter->setPen(theme.color(Theme::Role::SecondaryText));
    painter->drawText(QRect(right - countWidth, rect.top(), countWidth, rect.height()), Qt::AlignVCenter | Qt::AlignRight,
                      count);

    // For a row 200 pixels wide starting at 0 and a count 14 wide: x is 36, right is 199 - 6 =
    // 193, so the text gets 193 - 14 - 8 - 36 = 135 pixels.
    const int textWidth = right - countWidth - Look::gap - x;
    const QFont nameFont = collectionFont(Look::nameSize, QFont::DemiBold);
    const QFont categoryFont = collectionFont(Look::categorySize, builtIn ? QFont::Bold : QFont::Medium);
    const int nameHeight = QFontMetrics(nameFont).height();
    const int categoryHeight = QFontMetrics(categoryFont).height();
    // Centres the two lines and the 2 pixels between them as one block: with heights 17 and 11 in
    // a 36-pixel rect, the name starts (36 - 17 - 11 - 2) / 2 = 3 pixels down.
    const int top = rect.top() + (rect.height() - nameHeight - categoryHeight - 2) / 2;
    painter->setFont(nameFont);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(QRect(x, top, textWidth, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      ElidedLabel::elidedText(index.data().toString(), nameFont, textWidth, 1));
    painter->setFont(categoryFont);
    painter->setPen(builtIn ? accent : theme.color(Theme::Role::SecondaryText));
    painter->drawText(QRect(x, top + nameHeight + 2, textWidth, categoryHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      ElidedLabel::elidedText(index.data(CollectionListModel::CategoryRole).toString(), categoryFont,
                                              textWidth, 1));
    paintRowFocus(painter, option, QRectF(rect), Look::radius);
    painter->restore();
}

}  // namespace nubo
