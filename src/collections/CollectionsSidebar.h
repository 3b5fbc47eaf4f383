#pragma once

#include <QWidget>

class QCheckBox;
class QListView;
class QPushButton;
class QToolButton;

namespace nubo {

class CollectionLibraryWorkspace;
class CollectionListModel;

// The Collections page's left column: the page's actions, the hidden switch,
// the duplicate analyser, the category filter and the collection list.
class CollectionsSidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 245;

    explicit CollectionsSidebar(CollectionLibraryWorkspace& workspace, QWidget* parent = nullptr);

    QListView* collectionList() const { return m_list; }
    CollectionListModel* collectionModel() const { return m_model; }
    QToolButton* categoryMenuButton() const { return m_categories; }

private:
    void showState();
    void showSelectedRow();
    void fillCategoryMenu();

    CollectionLibraryWorkspace& m_workspace;
    CollectionListModel* m_model = nullptr;
    QListView* m_list = nullptr;
    QCheckBox* m_showHidden = nullptr;
    QToolButton* m_categories = nullptr;
    QPushButton* m_all = nullptr;
    QString m_shownSelection;
    bool m_selectionToShow = false;
};

}  // namespace nubo
