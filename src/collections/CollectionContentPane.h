/*
 * Declares a widget that keeps a reference to its workspace and plain pointers to the parts it
 * shows. The private build methods each return one section as a QWidget, while showState takes no
 * arguments, so whatever it displays has to come from the members. The four accessors let outside
 * code reach the row list, its delegate, the tiles and the pager.
 */
#pragma once

#include <QWidget>

// Names alone are enough for the pointer members below; a source file that calls into these
// classes needs their full headers.
class QButtonGroup;
class QComboBox;
class QLabel;
class QTimer;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace nubo {

class CollectionLibraryWorkspace;
class CollectionPager;
class CollectionRowDelegate;
class CollectionRowsModel;
class ElidedLabel;
class CollectionMediaTiles;

// The Collections page's right-hand side: the selected collection's header
// and category, the mode switch, search and selection controls, the
// selection toolbar, the rows of the current page and the pager.
class CollectionContentPane : public QWidget {
    Q_OBJECT
public:
    explicit CollectionContentPane(CollectionLibraryWorkspace& workspace, QWidget* parent = nullptr);

    QListView* rowList() const { return m_list; }
    CollectionRowDelegate* rowDelegate() const { return m_delegate; }
    CollectionMediaTiles* mediaTiles() const { return m_mediaTiles; }
    CollectionPager* pager() const { return m_pager; }

private:
    QWidget* buildHeader();
    QWidget* buildCategoryRow();
    QWidget* buildControls();
    QWidget* buildSelectionToolbar();
    QWidget* buildContent();
    void showState();

    // A reference has no null state and cannot be pointed elsewhere, so the workspace must outlive
    // the pane.
    CollectionLibraryWorkspace& m_workspace;
    CollectionMediaTiles* m_mediaTiles = nullptr;
    CollectionRowsModel* m_rows = nullptr;
    CollectionRowDelegate* m_delegate = nullptr;

    ElidedLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QPushButton* m_rename = nullptr;
    QPushButton* m_share = nullptr;
    QPushButton* m_newShortcut = nullptr;
    QPushButton* m_addRecord = nullptr;
    QWidget* m_categoryRow = nullptr;
    QLabel* m_categoryIcon = nullptr;
    ElidedLabel* m_categoryLabel = nullptr;
    QComboBox* m_categoryPicker = nullptr;
    QPushButton* m_recordsMode = nullptr;
    QPushButton* m_shortcutsMode = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_plainNewShortcut = nullptr;
    QPushButton* m_selectSwitch = nullptr;
    QWidget* m_toolbar = nullptr;
    QPushButton* m_pageSwitch = nullptr;
    QLabel* m_selectedCount = nullptr;
    // Holds plain pointers, so clearing or copying this list neither deletes nor duplicates the
    // widgets.
    QList<QWidget*> m_selectionActions;
    QPushButton* m_move = nullptr;
    QStackedWidget* m_content = nullptr;
    QLabel* m_loading = nullptr;
    QTimer* m_loadingDelay = nullptr;
    QLabel* m_emptyIcon = nullptr;
    QLabel* m_emptyTitle = nullptr;
    QLabel* m_emptyText = nullptr;
    QListView* m_list = nullptr;
    CollectionPager* m_pager = nullptr;
};

}  // namespace nubo
