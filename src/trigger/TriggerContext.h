#pragma once

#include "platform/WindowRef.h"

#include <QObject>
#include <QString>

#include <optional>

namespace nubo {

class DB;
class Delays;
class Defaults;
class KeySender;
class KeyTap;
class Pasteboard;
class PasteBack;
class PickerHandle;
class TriggerSession;
class WexaAccountStore;
class BrowserHandle;
class Workspace;

// What the trigger road works with: fixed references to the desktop services
// and the stores, the picker, the window to paste back into, and a notice sink.
// It asks the application for what it does not own (the window, the browser,
// the keyboard sheet) through its request signals. One instance, owned by the
// application context.
class TriggerContext : public QObject {
    Q_OBJECT
public:
    struct Services {
        Defaults& defaults;
        KeyTap& keyTap;
        KeySender& keys;
        Workspace& workspace;
        Pasteboard& pasteboard;
        TriggerSession& session;
        // The fixed waits of the trigger road; the main loop's timers when unset.
        Delays* delays = nullptr;
    };

    explicit TriggerContext(Services services, QObject* parent = nullptr);
    ~TriggerContext() override;

    Defaults& defaults() const { return m_services.defaults; }
    KeyTap& keyTap() const { return m_services.keyTap; }
    KeySender& keys() const { return m_services.keys; }
    Workspace& workspace() const { return m_services.workspace; }
    Pasteboard& pasteboard() const { return m_services.pasteboard; }
    PasteBack& pasteBack() const { return *m_pasteBack; }
    TriggerSession& session() const { return m_services.session; }
    Delays& delays() const;

    // The stores; set once by the main window when it creates them.
    DB* db = nullptr;
    WexaAccountStore* account = nullptr;
    BrowserHandle* browser = nullptr;
    // The picker controller, once the window has created it.
    PickerHandle* floatingPanel = nullptr;
    // The window the user typed in; replaced each time the picker opens.
    WindowRef returnApp;
    // A finished code the picker was opened to show: a pick replaces all the
    // other application shows of it, its ending key included.
    struct ShownCode {
        QString trigger;
        int length = 0;
    };
    std::optional<ShownCode> codeShownInPicker;

    bool isSignedIn() const;
    // The signed-in profile's media folder; empty before the store exists.
    QString attachmentFolder() const;

    QString notice() const { return m_notice; }
    void setNotice(const QString& notice);
    // A paste's line: a line naming files that are not saved, shown now (alone
    // or at the end of the line shown), stays after it. A paste replaces its
    // own lines quickly; it must not hide that the settings were not saved.
    void setPasteNotice(const QString& notice);

    int metricsRevision() const { return m_metricsRevision; }
    void bumpMetricsRevision();

    // Asks the main window to come to the front (the picker's manage, edit and
    // delete actions, website tabs, a shortcut that names this application).
    void activateSelf() { emit activateSelfRequested(); }

signals:
    void noticeChanged(const QString& notice);
    // The key observer could not be installed: the keyboard sheet should explain why.
    void permissionSetupRequested();
    // A website shortcut opened a browser tab; the browser should come into view.
    void browserRequested();
    void metricsRevisionChanged(int revision);
    void activateSelfRequested();

private:
    Services m_services;
    PasteBack* m_pasteBack = nullptr;
    QString m_notice;
    int m_metricsRevision = 0;
};

}  // namespace nubo
