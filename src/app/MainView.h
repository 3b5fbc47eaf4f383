#pragma once

#include <QPalette>
#include <QPointer>
#include <QWidget>

#include <memory>

class QFrame;
class QLabel;
class QStackedWidget;
class QTimer;

namespace nubo {

class DB;
class DefaultMediaDownload;
class KeyboardPermissionSetupView;
class NuboPickerPanel;
class PickerActions;
class CsvTransfer;
class ProfileBackup;
class RowImport;
class ShortcutEditorHost;
class ShortcutSheetsHost;
class ShortcutListModel;
class ShortcutSelection;
class RegularWorkspace;
class Sidebar;
class SidebarModel;
class ShortcutExpansion;
class WexaAccountStore;
class WexaBrowserTabs;
class WexaRegistrationView;
class NuboAppDelegate;
class TriggerSession;
class WindowState;
struct PlatformServices;

// The application's one main window: the sign-in gate, the sidebar beside the
// regular or the browser layout, the compact browser panel and the notice line. It owns the long-lived stores, the picker and
// the trigger road, and wires the keyboard engine's notifications to them.
class MainView : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 920;
    static constexpr int minimumHeight = 660;
    static constexpr int accessRefreshMs = 1000;
    static constexpr int browserPanelWidth = 440;

    // `session` is the trigger state the key observer drives; `delegate` installs that observer.
    MainView(PlatformServices& platform, TriggerSession& session, NuboAppDelegate& delegate,
             QWidget* parent = nullptr);
    ~MainView() override;

    WindowState& state() const { return *m_state; }
    WexaAccountStore& account() const { return *m_account; }
    DB& db() const { return *m_db; }
    NuboPickerPanel* picker() const { return m_picker; }
    SidebarModel& navigation() const { return *m_navigation; }

    // Starts the interactive screen crop; the crop overlay answers captureScreenRequested.
    void captureScreen();

signals:
    void captureScreenRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildWorkspace();
    QWidget* buildBrowserLayout();
    QWidget* buildBrowserPanel();
    QWidget* pageFor(const QString& section, QWidget* parent);
    void showLayout();
    void slideSidebar();
    void slideBrowserPanel();
    void showNotice(const QString& text);
    void placeNotice();
    void applyTheme();
    void captureRequested();
    void wireNotifications();
    void appear();
    void signedInChanged(bool signedIn);
    void showGateOrWorkspace();
    void activateSignedInProfile();
    void showPermissionSheet(bool show);
    void bringForward();
    void exportCSV();
    void importCSV();
    void openBulkImport();
    void exportProfileBackup();
    void importProfileBackup();

    NuboAppDelegate& m_delegate;
    std::unique_ptr<WexaAccountStore> m_account;
    std::unique_ptr<DB> m_db;
    WindowState* m_state = nullptr;
    WexaBrowserTabs* m_browser = nullptr;
    ShortcutExpansion* m_expansion = nullptr;
    PickerActions* m_actions = nullptr;
    ShortcutListModel* m_list = nullptr;
    ShortcutSelection* m_selection = nullptr;
    ShortcutEditorHost* m_editorHost = nullptr;
    ShortcutSheetsHost* m_sheets = nullptr;
    RowImport* m_rowImport = nullptr;
    CsvTransfer* m_csv = nullptr;
    ProfileBackup* m_backup = nullptr;
    QString m_bulkText;   // the rows typed into "Paste many", kept across showings
    NuboPickerPanel* m_picker = nullptr;
    QPointer<DefaultMediaDownload> m_media;
    QPointer<KeyboardPermissionSetupView> m_permissionSheet;

    QStackedWidget* m_pages = nullptr;
    WexaRegistrationView* m_registration = nullptr;
    SidebarModel* m_navigation = nullptr;
    QWidget* m_workspaceRow = nullptr;
    Sidebar* m_sidebar = nullptr;
    QStackedWidget* m_layouts = nullptr;
    RegularWorkspace* m_regular = nullptr;
    QWidget* m_browserLayout = nullptr;
    QFrame* m_panelDivider = nullptr;
    QWidget* m_browserPanel = nullptr;
    QPalette m_desktopPalette;
    QLabel* m_notice = nullptr;
    QTimer* m_accessTimer = nullptr;
    bool m_appeared = false;
};

}  // namespace nubo
