#pragma once

#include <QColor>
#include <QToolButton>

namespace nubo {

// The round close button at the end of a command view's header.
class PickerCloseButton : public QToolButton {
    Q_OBJECT
public:
    PickerCloseButton(const QString& objectName, const QColor& color, QWidget* parent = nullptr);
};

}  // namespace nubo
