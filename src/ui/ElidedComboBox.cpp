#include "ui/ElidedComboBox.h"

#include "ui/ElidedLabel.h"
#include "ui/IsolatedText.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QStyleOptionComboBox>

namespace nubo {

ElidedComboBox::ElidedComboBox(int minimumCharacters, QWidget* parent) : QComboBox(parent) {
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(minimumCharacters);
    view()->setTextElideMode(Qt::ElideRight);
    connect(this, &QComboBox::currentTextChanged, this, &ElidedComboBox::updateToolTip);
}

QString ElidedComboBox::shownText() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return option.currentText;
}

void ElidedComboBox::initStyleOption(QStyleOptionComboBox* option) const {
    QComboBox::initStyleOption(option);
    if (isEditable() || option->currentText.isEmpty()) return;
    // Set apart, so a direction mark in the name turns neither the "…" nor the arrow.
    option->currentText = isolatedText(cut(*option));
}

QString ElidedComboBox::cut(const QStyleOptionComboBox& option) const {
    // The styles draw the label one pixel in from each side of the edit field, after the icon.
    int room = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width() - 2;
    if (!option.currentIcon.isNull()) room -= option.iconSize.width() + 4;
    // Only what could fit is measured: a stranger's name may run to a million characters.
    return ElidedLabel::elidedText(currentText(), font(), std::max(0, room), 1);
}

void ElidedComboBox::resizeEvent(QResizeEvent* event) {
    QComboBox::resizeEvent(event);
    updateToolTip();
}

void ElidedComboBox::changeEvent(QEvent* event) {
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) updateToolTip();
}

void ElidedComboBox::updateToolTip() {
    QStyleOptionComboBox option;
    QComboBox::initStyleOption(&option);
    const QString full = currentText();
    setToolTip(isEditable() || cut(option) == full ? QString() : ElidedLabel::toolTipText(full));
}

}  // namespace nubo
