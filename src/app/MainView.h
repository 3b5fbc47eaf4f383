#pragma once

#include <QPointer>
#include <QWidget>

class QStackedWidget;

namespace nubo {

class AppContext;
class DesktopColorScheme;
class KeyboardPermissionSetupView;
class NoticeCapsule;
class NuboPickerPanel;
class Theme;
class WexaRegistrationView;
class WindowPlacement;
class WorkspaceRow;

// The application's one main window: the sign-in gate or the workspace, the
// floating notice and controls, and the theme. What it shows comes from the
// application context and its sections.
class MainView : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 920;
    static constexpr int minimumHeight = 660;
    static inline const QString quitText = QStringLiteral("Quit Nubo");

    explicit MainView(AppContext& app, QWidget* parent = nullptr);
    ~MainView() override;

    AppContext& app() const { return m_app; }
    NuboPickerPanel* picker() const { return m_picker; }

    // Comes to the front (a second start, the tray, the picker's manage action);
    // a closed window opens again where it was.
    void bringForward();
    // Where the window opens, and keeps its user's size and place.
    WindowPlacement& placement() const { return *m_placement; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    Theme currentTheme() const;
    void applyTheme();
    void signedInChanged(bool signedIn);
    void showGateOrWorkspace();
    void focusCurrentPage();
    void showPermissionSheet();

    AppContext& m_app;
    WindowPlacement* m_placement = nullptr;
    NuboPickerPanel* m_picker = nullptr;
    QPointer<KeyboardPermissionSetupView> m_permissionSheet;

    QStackedWidget* m_pages = nullptr;
    WexaRegistrationView* m_registration = nullptr;
    WorkspaceRow* m_workspace = nullptr;
    DesktopColorScheme* m_desktopScheme = nullptr;
    NoticeCapsule* m_notice = nullptr;
    bool m_appeared = false;
};

}  // namespace nubo
