#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace nubo {

class FlowLayout;
class ShortcutListModel;
class ShortcutSelection;

// Selection mode switch and the bulk actions over the ticked shortcuts.
// Deleting asks first and then acts on the store; rename, share and move open
// sheets of the main window, so they go out as signals.
class ShortcutManagementToolbar : public QWidget {
    Q_OBJECT
public:
    ShortcutManagementToolbar(ShortcutListModel& list, ShortcutSelection& selection, QWidget* parent = nullptr);

    // A control of the page's own at the bar's end, which wraps with the bar's
    // buttons: a bar placed beside it in a row of its own could not wrap.
    void addTrailing(QWidget* control);

    // Asks "Delete selected shortcuts?"; confirming deletes every ticked shortcut.
    void confirmDeleteSelected();

signals:
    void renameSelectedRequested();
    void shareSelectedRequested();
    void moveSelectedRequested();

private:
    void update();

    ShortcutListModel& m_list;
    ShortcutSelection& m_selection;
    FlowLayout* m_row = nullptr;
    QPushButton* m_mode = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_rename = nullptr;
    QPushButton* m_shareSelected = nullptr;
    QPushButton* m_move = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_share = nullptr;
};

}  // namespace nubo
