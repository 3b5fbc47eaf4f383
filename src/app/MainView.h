#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QStackedWidget;
class QTimer;

namespace nubo {

class DB;
class DefaultMediaDownload;
class KeyboardPermissionSetupView;
class NuboPickerPanel;
class PickerActions;
class ShortcutExpansion;
class WexaAccountStore;
class WexaBrowserTabs;
class WexaRegistrationView;
class WindowState;
struct PlatformServices;

// The application's one main window: the sign-in gate, the workspace sections
// and the single notice line. It owns the long-lived stores, the picker and
// the trigger road, and wires the keyboard engine's notifications to them.
class MainView : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 920;
    static constexpr int minimumHeight = 660;
    static constexpr int accessRefreshMs = 1000;

    explicit MainView(PlatformServices& platform, QWidget* parent = nullptr);
    ~MainView() override;

    WindowState& state() const { return *m_state; }
    WexaAccountStore& account() const { return *m_account; }
    DB& db() const { return *m_db; }
    NuboPickerPanel* picker() const { return m_picker; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildWorkspace();
    void wireNotifications();
    void appear();
    void signedInChanged(bool signedIn);
    void showGateOrWorkspace();
    void showSection(const QString& section);
    void activateSignedInProfile();
    void showPermissionSheet(bool show);
    void bringForward();

    std::unique_ptr<WexaAccountStore> m_account;
    std::unique_ptr<DB> m_db;
    WindowState* m_state = nullptr;
    WexaBrowserTabs* m_browser = nullptr;
    ShortcutExpansion* m_expansion = nullptr;
    PickerActions* m_actions = nullptr;
    NuboPickerPanel* m_picker = nullptr;
    QPointer<DefaultMediaDownload> m_media;
    QPointer<KeyboardPermissionSetupView> m_permissionSheet;

    QStackedWidget* m_pages = nullptr;
    WexaRegistrationView* m_registration = nullptr;
    QStackedWidget* m_sections = nullptr;
    QHash<QString, QWidget*> m_sectionPages;
    QLabel* m_notice = nullptr;
    QTimer* m_accessTimer = nullptr;
    bool m_appeared = false;
};

}  // namespace nubo
