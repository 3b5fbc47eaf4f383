#pragma once

#include <QWidget>

class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace nubo {

// The floating quick-add button of the main window and the column of capsule
// entries it unfolds above itself: the five fastest ways to create content.
// Every entry folds the menu first, then asks for its work.
class QuickAddMenu : public QWidget {
    Q_OBJECT
public:
    enum class Action { FromClipboard, NewShortcut, PasteMany, BulkMedia, CropScreen };
    struct Item {
        Action action;
        QString title;
        QString symbol;
    };
    static const QList<Item>& items();
    static inline const QString buttonToolTip = QStringLiteral("Add shortcuts or crop the screen");

    explicit QuickAddMenu(QWidget* parent = nullptr);

    bool quickAddExpanded() const { return m_expanded; }
    void setQuickAddExpanded(bool expanded);
    QToolButton* button() const { return m_button; }
    // The capsule of `action`; shown only while unfolded.
    QPushButton* entry(Action action) const;

signals:
    void chosen(nubo::QuickAddMenu::Action action);
    void expandedChanged(bool expanded);

private:
    QPushButton* buildEntry(const Item& item);
    void showButtonSymbol();

    QWidget* m_entries = nullptr;
    QList<QPushButton*> m_entryButtons;
    QToolButton* m_button = nullptr;
    bool m_expanded = false;
};

}  // namespace nubo
