/*
 * Carries out application-wide actions that screens and notifications ask for: capturing the
 * screen, exporting a clip's files and moving between sections. Notifications from the shared bus
 * are turned into calls of the same methods, but only after observeNotifications has run.
 * Navigation goes through the sidebar model, and windowRequested asks for the window to be shown;
 * this class does not touch the window itself.
 */
#include "app/AppActions.h"

#include "app/ScreenCrop.h"
#include "app/SidebarModel.h"
#include "app/StudioExport.h"
#include "core/Clip.h"
#include "browser/WexaBrowserTabs.h"
#include "core/BuilderSettings.h"
#include "core/Defaults.h"
#include "core/NotificationCenter.h"
#include "core/WexaAccountStore.h"
#include "trigger/PickerHandle.h"
#include "trigger/TriggerContext.h"
#include "trigger/TriggerSession.h"

#include <QPointer>

namespace nubo {

AppActions::AppActions(TriggerContext& state, SidebarModel& navigation, WexaAccountStore& account,
                       WexaBrowserTabs& browser, QObject* parent)
    : QObject(parent),
      m_state(state),
      m_navigation(navigation),
      m_account(account),
      m_browser(browser),
      m_crop(std::make_unique<ScreenCrop>(state, navigation)) {
    connect(&m_state, &TriggerContext::activateSelfRequested, this, &AppActions::windowRequested);
}

AppActions::~AppActions() = default;

void AppActions::observeNotifications() {
    auto& bus = NotificationCenter::shared();
    bus.observe(notifications::wexaCaptureRequested, this, [this](const Notification&) { captureRequested(); });
    bus.observe(notifications::wexaOpenAPIConfiguration, this, [this](const Notification& n) {
        // A missing or non-string url becomes a null QString, which openAPIConfiguration tells
        // apart from an empty string that was really sent.
        openAPIConfiguration(n.has(QStringLiteral("url"), QMetaType::QString) ? n.stringValue(QStringLiteral("url"))
                                                                              : QString());
    });
}

void AppActions::captureRequested() {
    // Only a workspace on screen answers; the sign-in screen shows neither.
    if (!m_account.isAuthenticated()) return;
    // The picker and the floating panel are put away first, so that neither is still open when the
    // capture starts.
    m_state.session().closePicker();
    if (m_state.floatingPanel) m_state.floatingPanel->hide();
    captureScreen();
}

void AppActions::captureScreen() {
    if (!m_account.isAuthenticated()) return;
    m_crop->captureScreen();
}

void AppActions::exportStudioOutputToDesktop(const Clip& clip, QObject* context, std::function<void(bool, const QStringList&)> landed) {
    // The notice tells the outcome even when the tool that asked has closed meanwhile.
    exportStudioOutputLater(clip.files, desktopFolder(), this,
                            [this, context = QPointer<QObject>(context), landed = std::move(landed)](const QString& notice, bool complete, const QStringList& names) {
                                m_state.setNotice(notice);
                                // The QPointer turns null when the asking object is destroyed, so
                                // its callback is not run into a dead object. Passing a null
                                // context likewise means `landed` is never called.
                                if (context && landed) landed(complete, names);
                            });
}

void AppActions::openAPIConfiguration(const QString& url) {
    // Null means no address was given and leads to the API section. An empty but non-null string
    // goes on to the browser path below.
    if (url.isNull()) {
        m_navigation.setSection(SidebarModel::apiSection);
        return;
    }
    // Only a web address (or the start page) becomes a tab; any other scheme is not loaded.
    if (WexaBrowserTabs::canOpen(url)) m_browser.newTab(url);
    // The browser section is shown even when the address was turned down, just without a new tab.
    m_navigation.setSection(SidebarModel::browserSection);
    emit windowRequested();
}

void AppActions::openCollectionBuilder() {
    // Written before the section changes, so a builder screen that reads the setting when it
    // appears finds the new value.
    builderSettings::currentApp.write(m_state.defaults(), QStringLiteral("Collection Builder"));
    m_navigation.setSection(SidebarModel::appBuilderSection);
    emit windowRequested();
}

}  // namespace nubo
