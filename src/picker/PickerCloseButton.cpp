/*
 * Sets up an icon-only tool button, so the tooltip and the accessible name carry its meaning; the
 * caller supplies object name and icon colour.
 */
#include "picker/PickerCloseButton.h"

#include "ui/SymbolIcons.h"

namespace nubo {

PickerCloseButton::PickerCloseButton(const QString& objectName, const QColor& color, QWidget* parent)
    : QToolButton(parent) {
    setObjectName(objectName);
    setIcon(symbolIcon(QStringLiteral("xmark.circle.fill"), color, 20));
    setToolTip(QStringLiteral("Close popup"));
    setAccessibleName(QStringLiteral("Close popup"));
    setAutoRaise(true);
}

}  // namespace nubo
