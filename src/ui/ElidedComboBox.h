#pragma once

#include <QComboBox>
#include <QPointer>

class QStandardItemModel;

namespace nubo {

// A combo box whose choices are names from outside (collections, categories):
// it asks for room for a few characters only and shows a longer choice cut
// short with "…", so one long name never widens the sheet or page it sits in.
// The items keep the whole names (currentText(), the screen reader's value);
// a cut choice is its tool tip, in place of any tool tip the box was given.
// Its open list draws and measures a choice, and sizes itself, only as far as
// a line of the screen could show it.
class ElidedComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ElidedComboBox(int minimumCharacters, QWidget* parent = nullptr);

    // What the closed box shows: the choice, cut to the box's width.
    QString shownText() const;

    void showPopup() override;

protected:
    bool event(QEvent* event) override;
    void initStyleOption(QStyleOptionComboBox* option) const override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The current text cut to the room `option` leaves for it.
    QString cut(const QStyleOptionComboBox& option) const;
    void updateToolTip();

    QString m_ownToolTip;   // the one the box was given, shown while its choice is whole
    bool m_showingCut = false;
    QPointer<QStandardItemModel> m_items;   // the items Qt keeps, read cut while it measures the open list
};

}  // namespace nubo
