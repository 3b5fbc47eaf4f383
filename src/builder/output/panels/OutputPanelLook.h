#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QPushButton;
class QWidget;

namespace nubo {

// The prominent button of the review pane and the live preview: `symbol` and
// `text` on a `fill`, greyed while disabled.
QPushButton* prominentOutputButton(const QString& text, const QString& symbol, const QColor& fill, QWidget* parent);

// `font` at `factor` of its size; captions use `captionScale`.
QFont scaledFont(QFont font, double factor, bool bold = false);
inline constexpr double captionScale = 0.85;

}  // namespace nubo
