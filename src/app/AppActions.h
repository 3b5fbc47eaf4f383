#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace nubo {

class ScreenCrop;
class SidebarModel;
struct Clip;
class WexaAccountStore;
class WexaBrowserTabs;
class TriggerContext;

// Application-wide actions that several parts start (the picker, the
// notifications, later the builder): they live here rather than in the window
// class, which only answers the requests to come forward or to capture.
class AppActions : public QObject {
    Q_OBJECT
public:
    AppActions(TriggerContext& state, SidebarModel& navigation, WexaAccountStore& account, WexaBrowserTabs& browser,
               QObject* parent = nullptr);
    ~AppActions() override;

    // Listens to the crop and API-configuration notifications.
    void observeNotifications();

    // The interactive screen crop; only a signed-in workspace starts one.
    void captureScreen();
    // The picker's "Select area": the picker goes first, then the crop starts.
    void captureRequested();
    ScreenCrop& screenCrop() const { return *m_crop; }
    // Copies a studio output's media to the Desktop on the worker pool, never
    // over a file there; once the copies landed the notice line tells the
    // outcome, and `landed` hears whether every file is there, while `context` lives.
    void exportStudioOutputToDesktop(const Clip& clip, QObject* context, std::function<void(bool complete, const QStringList& names)> landed);
    // Opens `url` in a new browser tab, or the API configuration page without one.
    void openAPIConfiguration(const QString& url);
    // The builder home on its collection-builder tab, with the window in front.
    void openCollectionBuilder();

signals:
    // The main window comes to the front.
    void windowRequested();

private:
    TriggerContext& m_state;
    SidebarModel& m_navigation;
    WexaAccountStore& m_account;
    WexaBrowserTabs& m_browser;
    std::unique_ptr<ScreenCrop> m_crop;
};

}  // namespace nubo
