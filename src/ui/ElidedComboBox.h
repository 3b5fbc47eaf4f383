#pragma once

#include <QComboBox>
#include <QPointer>

#include <memory>

class QStandardItemModel;

namespace nubo {

class ChoiceCuts;

// A combo box whose choices are names from outside (collections, categories,
// models): it asks for room for a few characters only and shows a longer
// choice cut short with "…", so one long name never widens the sheet or page
// it sits in. The items keep the whole names (currentText(), what a click
// chooses); a cut choice is its tool tip, in place of any tool tip the box was
// given. Its open list is never wider than the part of the box's window that
// lies on the screen, and lies within it; each choice there is cut to what the
// list's width shows, its whole text in its tool tip. What is shown and read
// (the box, the list, a choice's accessible name) is set apart by isolatedText,
// so a name's own direction turns neither the "…" nor the text around it.
class ElidedComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ElidedComboBox(int minimumCharacters, QWidget* parent = nullptr);
    ~ElidedComboBox() override;

    // What the closed box shows: the choice, cut to the box's width.
    QString shownText() const;
    // What the open list shows of the choice at `index`: cut to the list's
    // width, or to the widest the list may grow while it is closed.
    QString shownChoice(int index) const;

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
    // The screen's columns the open list may take: those of the box's window
    // that lie on its screen, left edge and width.
    std::pair<int, int> listColumns() const;
    // What the list puts around a choice's text, as Qt sizes the list for it.
    int choicePadding() const;

    QString m_ownToolTip;   // the one the box was given, shown while its choice is whole
    bool m_showingCut = false;
    QPointer<QStandardItemModel> m_items;   // the items Qt keeps, read cut while it measures the open list
    std::shared_ptr<ChoiceCuts> m_cuts;
};

}  // namespace nubo
