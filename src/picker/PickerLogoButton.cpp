/*
 * Builds a flat button whose face is a child label, showing text at first and, once setBrandImage
 * gets a picture, that picture instead.
 */
#include "picker/PickerLogoButton.h"

#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

namespace nubo {

PickerLogoButton::PickerLogoButton(QWidget* parent) : QPushButton(parent) {
    setObjectName(QStringLiteral("logoButton"));
    setToolTip(QStringLiteral("Open the Nubo app"));
    setAccessibleName(QStringLiteral("Open Nubo"));
    setFlat(true);
    // The extra 10 match the layout's left and right margins of 5, which leaves the label exactly
    // logoSize.
    setFixedSize(logoSize.width() + 10, logoSize.height());
    setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 10px; }")
                      .arg(Theme::current().css(Theme::Role::Panel, 0.96)));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 0, 5, 0);
    m_logo = new QLabel(QStringLiteral("Nubo"), this);
    m_logo->setObjectName(QStringLiteral("logoLabel"));
    m_logo->setAlignment(Qt::AlignCenter);
    m_logo->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 900; color: %1;")
                              .arg(Theme::current().css(Theme::Role::PickerHeaderMiddle)));
    layout->addWidget(m_logo);
}

void PickerLogoButton::setBrandImage(const QImage& image) {
    // A null image leaves the label as it was, so the text remains until a real picture arrives.
    if (image.isNull()) return;
    m_logo->setPixmap(QPixmap::fromImage(image.scaled(logoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

}  // namespace nubo
