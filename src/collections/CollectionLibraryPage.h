#pragma once

#include "collections/CollectionLibraryWorkspace.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>


namespace nubo {

class CollectionContentPane;
class CollectionsSidebar;

// The Collections page: the sidebar beside the content pane, and the sheets
// its workspace asks for. Built anew on every showing of the section, so its
// state starts afresh each time.
class CollectionLibraryPage : public QWidget {
    Q_OBJECT
public:
    CollectionLibraryPage(DB& db, Defaults& defaults, CollectionLibraryCallbacks callbacks, QWidget* parent = nullptr);

    CollectionLibraryWorkspace& workspace() const { return *m_workspace; }
    CollectionsSidebar* sidebar() const { return m_sidebar; }
    CollectionContentPane* contentPane() const { return m_content; }
    // The sheet or confirmation on screen, if any.
    QDialog* openSheet() const { return m_sheet; }

private:
    void presentSheets();
    QDialog* makeSheet(bool CollectionLibraryWorkspace::*flag);

    CollectionLibraryWorkspace* m_workspace = nullptr;
    CollectionsSidebar* m_sidebar = nullptr;
    CollectionContentPane* m_content = nullptr;
    QPointer<QDialog> m_sheet;
};

}  // namespace nubo
