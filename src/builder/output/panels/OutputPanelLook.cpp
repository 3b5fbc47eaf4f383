/*
 * Builds the filled button shared by the output panels and derives scaled fonts from a widget's
 * own.
 */
#include "builder/output/panels/OutputPanelLook.h"

#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QPushButton>

namespace nubo {

QPushButton* prominentOutputButton(const QString& text, const QString& symbol, const QColor& fill, QWidget* parent) {
    const auto theme = Theme::of(parent);
    auto* button = new QPushButton(text, parent);
    button->setAccessibleName(text);
    button->setIcon(symbolIcon(symbol, theme.color(Theme::Role::OnAccent), 16));
    button->setCursor(Qt::PointingHandCursor);
    // The disabled rule replaces only the background; text colour, radius and padding still come
    // from the first rule.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px; padding: 5px 12px; "
                                         "font-weight: 600; } QPushButton:disabled { background: %3; }")
                              .arg(Theme::css(fill), theme.css(Theme::Role::OnAccent), theme.css(Theme::Role::Separator)));
    return button;
}

QFont scaledFont(QFont font, double factor, bool bold) {
    // Scaling compounds: 10 points at 0.85 gives 8.5, and a second pass 7.225. Leaving bold false
    // also resets a bold font to normal weight.
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setBold(bold);
    return font;
}

}  // namespace nubo
