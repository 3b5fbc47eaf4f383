#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace nubo {

class ShortcutListModel;

// The page bar of a shortcut list: "Page n of m · t shortcuts" with Previous
// and Next; shown only while the visible list has two pages or more.
class ShortcutPageBar : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutPageBar(ShortcutListModel& list, QWidget* parent = nullptr);

private:
    void update();

    ShortcutListModel& m_list;
    QLabel* m_text = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
};

}  // namespace nubo
