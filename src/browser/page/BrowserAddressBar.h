#pragma once

#include <QWidget>

#include <functional>

class QComboBox;
class QLineEdit;
class QMenu;
class QToolButton;

namespace nubo {

class BrowserWorkspaceModel;

// The Browser page's address row: back, forward, the address field, go,
// reload, save-link, the zoom capsule, the magnifier settings button, the
// collections and bookmarks menus, import, incognito, private, and in the
// side panel the hide button; the second-tab picker while split view is on.
// It keeps no state: every control reads the store or the page model.
class BrowserAddressBar : public QWidget {
    Q_OBJECT
public:
    BrowserAddressBar(BrowserWorkspaceModel& model, std::function<void()> onHide, QWidget* parent = nullptr);

    QLineEdit* addressField() const { return m_address; }
    // The menus as they read when opened, for the page and its tests.
    void fillCollectionsMenu(QMenu* menu);
    void fillBookmarksMenu(QMenu* menu);
    QMenu* collectionsMenu() const { return m_collectionsMenu; }
    QMenu* bookmarksMenu() const { return m_bookmarksMenu; }

signals:
    void importRequested();
    void settingsButtonPressed(QToolButton* anchor);

private:
    void sync();
    void fillBookmarkItems(QMenu* menu);
    QToolButton* iconButton(const QString& symbol, const QString& help);

    BrowserWorkspaceModel& m_model;
    QToolButton* m_back = nullptr;
    QToolButton* m_forward = nullptr;
    QLineEdit* m_address = nullptr;
    QToolButton* m_zoomText = nullptr;
    QToolButton* m_magnifier = nullptr;
    QToolButton* m_settings = nullptr;
    QToolButton* m_collections = nullptr;
    QMenu* m_collectionsMenu = nullptr;
    QToolButton* m_bookmarks = nullptr;
    QMenu* m_bookmarksMenu = nullptr;
    QLineEdit* m_search = nullptr;
    QToolButton* m_incognito = nullptr;
    QToolButton* m_private = nullptr;
    QComboBox* m_secondTab = nullptr;
};

}  // namespace nubo
