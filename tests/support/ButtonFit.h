#pragma once

// Whether a push button is wide enough for its own text. A button caches its
// size hint, and a style sheet whose box changes with the button's state
// (enabled, checked) does not renew it, so the width the text needs is asked
// of the style afresh, in the button's state of now.

#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace nubo::test {

inline int widthForText(const QPushButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (button->isFlat()) option.features |= QStyleOptionButton::Flat;
    if (button->menu()) option.features |= QStyleOptionButton::HasMenu;
    if (button->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
    if (button->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
    // The contents as QPushButton measures them: icon and gap, then the text.
    int width = 0;
    int height = 0;
    if (!button->icon().isNull()) {
        width += option.iconSize.width() + 4;
        height = option.iconSize.height();
    }
    const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    width += text.width();
    height = qMax(height, text.height());
    option.rect.setSize(QSize(width, height));
    if (button->menu()) width += button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, button);
    return button->style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(width, height), button).width();
}

// A shown push button with text that is narrower than that text needs.
inline bool cutsItsText(const QPushButton* button) {
    return button->isVisible() && !button->text().isEmpty() && button->width() < widthForText(button);
}

}  // namespace nubo::test
