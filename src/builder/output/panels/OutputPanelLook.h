#pragma once

#include <QColor>
#include <QString>

class QPushButton;
class QWidget;

namespace nubo {

// The prominent button of the review pane and the live preview: `symbol` and
// `text` on a `fill`, greyed while disabled.
QPushButton* prominentOutputButton(const QString& text, const QString& symbol, const QColor& fill, QWidget* parent);

}  // namespace nubo
