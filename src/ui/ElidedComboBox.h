#pragma once

#include <QComboBox>

namespace nubo {

// A combo box whose choices are names from outside (collections, categories):
// it asks for room for a few characters only and shows a longer choice cut
// short with "…", so one long name never widens the sheet or page it sits in.
// The items keep the whole names (currentText(), the screen reader's value);
// a cut choice is its tool tip, so the box keeps no tool tip of its own.
class ElidedComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ElidedComboBox(int minimumCharacters, QWidget* parent = nullptr);

    // What the closed box shows: the choice, cut to the box's width.
    QString shownText() const;

protected:
    void initStyleOption(QStyleOptionComboBox* option) const override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The current text cut to the room `option` leaves for it.
    QString cut(const QStyleOptionComboBox& option) const;
    void updateToolTip();
};

}  // namespace nubo
