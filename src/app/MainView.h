#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <optional>

class QFrame;
class QStackedWidget;

namespace nubo {

class AppContext;
class DesktopColorScheme;
class KeyboardPermissionSetupView;
class NoticeCapsule;
class NuboPickerPanel;
class RegularWorkspace;
class Sidebar;
class SidebarModel;
class Theme;
class WexaRegistrationView;

// The application's one main window: the sign-in gate, the sidebar beside the
// regular or the browser layout, the compact browser panel, the floating notice
// and the theme. What it shows comes from the application context and its sections.
class MainView : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 920;
    static constexpr int minimumHeight = 660;
    // The first window's size where the screen has room for it.
    static constexpr QSize comfortableSize{1280, 860};
    static inline const QString widthKey = QStringLiteral("mainWindowWidth");
    static inline const QString heightKey = QStringLiteral("mainWindowHeight");
    static inline const QString xKey = QStringLiteral("mainWindowX");
    static inline const QString yKey = QStringLiteral("mainWindowY");
    static inline const QString quitText = QStringLiteral("Quit Nubo");
    static inline const QString loadingNotice = QStringLiteral("Loading your shortcuts\u2026");

    explicit MainView(AppContext& app, QWidget* parent = nullptr);
    ~MainView() override;

    AppContext& app() const { return m_app; }
    NuboPickerPanel* picker() const { return m_picker; }

    // Comes to the front (a second start, the tray, the picker's manage action);
    // a closed window opens again where it was.
    void bringForward();

    // The size the window opens at: the one the user left it at, else a
    // comfortable one; never larger than `available`, never below the minimum.
    static QSize openingSize(std::optional<QSize> stored, QSize available);
    // Where the window opens: where the user left it, while that point lies on
    // one of the screens' available areas; else nowhere in particular, and the
    // window is centred as any new one.
    static std::optional<QPoint> openingPosition(std::optional<QPoint> stored, const QList<QRect>& available);
    // Takes the opening size and position for the screens the window can show
    // on (or for a screen with `available` room among `screens`).
    void restorePlacement();
    void restorePlacement(QSize available, const QList<QRect>& screens);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    QWidget* buildWorkspace();
    QWidget* browserLayout();
    QWidget* browserPanel();
    void showLayout();
    void slideSidebar();
    void slideBrowserPanel();
    void keepBrowserPanelWhole(bool panel);
    void fitSidebar();
    bool placedByUser() const;
    void storePlacement(const QString& key, int value);
    Theme currentTheme() const;
    void applyTheme();
    void signedInChanged(bool signedIn);
    void showGateOrWorkspace();
    void showPermissionSheet();
    void showLoading();
    void askTakeOver();

    AppContext& m_app;
    SidebarModel& m_navigation;
    NuboPickerPanel* m_picker = nullptr;
    QPointer<KeyboardPermissionSetupView> m_permissionSheet;

    QStackedWidget* m_pages = nullptr;
    WexaRegistrationView* m_registration = nullptr;
    QWidget* m_workspaceRow = nullptr;
    Sidebar* m_sidebar = nullptr;
    QStackedWidget* m_layouts = nullptr;
    RegularWorkspace* m_regular = nullptr;
    QWidget* m_browserLayout = nullptr;
    QFrame* m_panelDivider = nullptr;
    QWidget* m_browserPanel = nullptr;
    DesktopColorScheme* m_desktopScheme = nullptr;
    NoticeCapsule* m_notice = nullptr;
    bool m_appeared = false;
    bool m_sizeRestored = false;   // sizes and positions before that are ours, not the user's
    std::optional<QPoint> m_closedAt;   // where a closed window stood
    // Where the window stood, and in what state, when Qt took it down to make
    // it anew on screen (see event()).
    struct Placement {
        QRect geometry;
        Qt::WindowStates states;
    };
    std::optional<Placement> m_remaking;
};

}  // namespace nubo
