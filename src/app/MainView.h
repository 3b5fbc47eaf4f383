#pragma once

#include <QWidget>

#include <memory>

class QLabel;
class QStackedWidget;
class QTimer;

namespace nubo {

class DB;
class WexaAccountStore;
class WexaRegistrationView;
class WindowState;
struct PlatformServices;

// The application's one main window: the sign-in gate, the workspace and the
// single notice line. It owns the long-lived stores and wires the keyboard
// engine's notifications to them.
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

protected:
    void showEvent(QShowEvent* event) override;

private:
    void wireNotifications();
    void appear();
    void signedInChanged(bool signedIn);
    void showGateOrWorkspace();
    void activateSignedInProfile();

    std::unique_ptr<WexaAccountStore> m_account;
    std::unique_ptr<DB> m_db;
    WindowState* m_state = nullptr;
    QStackedWidget* m_pages = nullptr;
    WexaRegistrationView* m_registration = nullptr;
    QWidget* m_workspace = nullptr;
    QLabel* m_notice = nullptr;
    QTimer* m_accessTimer = nullptr;
    bool m_appeared = false;
};

}  // namespace nubo
