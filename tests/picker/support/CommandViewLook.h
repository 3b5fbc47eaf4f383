#pragma once

// What the picker's command views are checked against: the popup sizes the
// resize menu offers, and how dark a control is drawn.
#include "picker/PickerGeometry.h"

#include <QAbstractButton>
#include <QImage>
#include <QList>
#include <QSize>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace nubo::test {

// The popup at each share the resize menu offers, and the default one, on a
// common laptop screen and a full HD one.
inline QList<QSize> popupSizes() {
    QList<QSize> sizes;
    for (const QRectF screen : {QRectF(0, 0, 1440, 900), QRectF(0, 0, 1920, 1080)}) {
        for (const double share : {0.10, 0.15, 0.20, pickerGeometry::defaultAreaPercent, 0.25})
            sizes << pickerPopupSize(screen, share, pickerGeometry::listAspect).toSize();
    }
    return sizes;
}

// Every button the view shows gets the width its label needs and lies
// wholly inside the view.
inline void expectWholeButtons(QWidget* view, QSize popup) {
    for (QAbstractButton* button : view->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(view))
            continue;
        const std::string name = (button->text().isEmpty() ? button->objectName() : button->text()).toStdString();
        EXPECT_GE(button->width(), button->sizeHint().width()) << name << " at " << popup.width() << "x" << popup.height();
        EXPECT_TRUE(view->rect().contains(QRect(button->mapTo(view, QPoint()), button->size())))
            << name << " at " << popup.width() << "x" << popup.height();
    }
}

// The grey level of the darkest opaque pixel the control draws (0 is black).
inline int darkestInk(QWidget* control) {
    const QImage image = control->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) > 200)
                darkest = std::min(darkest, qGray(pixel));
        }
    }
    return darkest;
}

}  // namespace nubo::test
