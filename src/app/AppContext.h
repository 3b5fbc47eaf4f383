#pragma once

#include <QFuture>
#include <QString>

#include <memory>

class QWidget;

namespace nubo {

class AppActions;
class BuilderCommandRunner;
class BrowserHandle;
class BrowserViews;
class CsvTransfer;
class DB;
class DesktopAppCatalog;
class DesktopShareMenu;
class Defaults;
class DefaultMediaDownload;
class DialogFileChooser;
class KeyboardAccess;
class MarketplaceActions;
class MarketplaceStore;
class NuboAppDelegate;
class NuboPickerPanel;
class PickerActions;
class ProfileBackup;
class RowImport;
class SectionRegistry;
class SessionWork;
class ShortcutEditorHost;
class ShortcutExpansion;
class ShortcutListModel;
class ShortcutSelection;
class ShortcutSharing;
class ShortcutSheetsHost;
class SidebarModel;
class TourSheetHost;
class TransferActions;
class TriggerSession;
class VoiceSearchActions;
class WexaAccountStore;
class WexaAppLinks;
class WexaBrowserTabs;
class TriggerContext;
struct PlatformServices;

// The composition root: owns the application's long-lived stores and services
// and wires them to each other. Members are declared in construction order, so
// they are destroyed in the reverse order and nothing outlives what it points
// at. main() builds one over the real desktop, tests over fakes.
class AppContext {
public:
    AppContext(PlatformServices& platform, Defaults& defaults);
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    Defaults& defaults() const { return m_defaults; }
    PlatformServices& platform() const { return m_platform; }
    const SectionRegistry& sections() const;

    // The trigger state the key observer drives, and the delegate that installs the observer.
    TriggerSession& session() const { return *m_session; }
    NuboAppDelegate& delegate() const { return *m_delegate; }
    WexaAccountStore& account() const { return *m_account; }
    DB& db() const { return *m_db; }
    TriggerContext& state() const { return *m_state; }
    SidebarModel& navigation() const { return *m_navigation; }
    // The work the user started that runs on after its page goes; a sign-out stops it.
    SessionWork& work() const { return *m_work; }
    WexaBrowserTabs& browser() const { return *m_browser; }
    // The browser's web views and website data, shared by every page that
    // shows web views; the web engine is loaded on the first call.
    BrowserViews& browserViews() const;
    ShortcutExpansion& expansion() const { return *m_expansion; }
    PickerActions& pickerActions() const { return *m_pickerActions; }
    ShortcutListModel& shortcutList() const { return *m_list; }
    ShortcutSelection& selection() const { return *m_selection; }
    ShortcutEditorHost& editor() const { return *m_editor; }
    ShortcutSheetsHost& sheets() const { return *m_sheets; }
    RowImport& rowImport() const { return *m_rowImport; }
    CsvTransfer& csv() const { return *m_csv; }
    ProfileBackup& backup() const { return *m_backup; }
    TransferActions& transfer() const { return *m_transfer; }
    AppActions& actions() const { return *m_actions; }
    VoiceSearchActions& voiceSearch() const { return *m_voiceSearch; }
    ShortcutSharing& sharing() const { return *m_sharing; }
    MarketplaceStore& marketplace() const { return *m_marketplace; }
    MarketplaceActions& marketplaceActions() const { return *m_marketplaceActions; }
    // The installed applications (scanned after each sign-in) and the saved website links.
    DesktopAppCatalog& desktopApps() const { return *m_desktopApps; }
    WexaAppLinks& appLinks() const { return *m_appLinks; }

    // Rescans the installed applications and, when the scan is done, makes or
    // refreshes their shortcuts; dropped while a scan runs.
    void refreshDesktopApps();
    // The guided tour sheet and its `showTour` flag.
    TourSheetHost& tour() const { return *m_tour; }
    BuilderCommandRunner& builderRunner() const { return *m_builderRunner; }

    // The notice line's single writer for parts that only report.
    void setNotice(const QString& text);

    // Sheets and dialogs open over this window, and voice search floats in
    // its corner (null while it is gone).
    void setDialogParent(QWidget* window);
    // The part of the window that shows the sections' pages, where share menus open.
    void setPageArea(QWidget* area);

    // The floating picker, created once the window first appears; the window
    // owns its widget and hands it back (null) before it goes.
    void setPicker(NuboPickerPanel* picker);
    NuboPickerPanel* picker() const { return m_picker; }

    // The key observer is installed and the desktop still offers what it needs
    // (checked now).
    bool slashReady() const;
    // The same, kept current every second for what shows it.
    KeyboardAccess& keyboardAccess() const { return *m_keyboardAccess; }

    // What the notice line says while the signed-in library loads.
    static inline const QString loadingNotice = QStringLiteral("Loading your shortcuts\u2026");

    // Loads the signed-in account's profile; once it has loaded, the missing
    // default shortcuts are added.
    void activateSignedInProfile();
    // A start with an account signed in reads its library while the window is
    // still being built and shown, rather than only once it is on screen; the
    // notice line says so until it is in.
    void openStartingProfile();
    // Adds the default shortcuts and collections the loaded profile lacks and
    // starts the downloads of the portraits that still have no picture.
    void seedDefaultShortcuts();
    // After a sign-out: the picker goes, every per-account state is forgotten and
    // the store is emptied until the next activation.
    void unloadAccount();

private:
    void showLoading();

    Defaults& m_defaults;
    PlatformServices& m_platform;
    std::unique_ptr<TriggerSession> m_session;
    std::unique_ptr<NuboAppDelegate> m_delegate;
    std::unique_ptr<WexaAccountStore> m_account;
    std::unique_ptr<DB> m_db;
    std::unique_ptr<TriggerContext> m_state;
    std::unique_ptr<SidebarModel> m_navigation;
    std::unique_ptr<SessionWork> m_work;
    std::unique_ptr<WexaBrowserTabs> m_browser;
    std::unique_ptr<BrowserHandle> m_browserHandle;
    mutable std::unique_ptr<BrowserViews> m_browserViews;
    QFuture<void> m_privateSiteDataCleanup;
    QFuture<void> m_sharePackageCleanup;
    std::unique_ptr<ShortcutExpansion> m_expansion;
    std::unique_ptr<DefaultMediaDownload> m_media;
    std::unique_ptr<PickerActions> m_pickerActions;
    std::unique_ptr<ShortcutListModel> m_list;
    std::unique_ptr<ShortcutSelection> m_selection;
    std::unique_ptr<ShortcutEditorHost> m_editor;
    std::unique_ptr<ShortcutSheetsHost> m_sheets;
    std::unique_ptr<RowImport> m_rowImport;
    std::unique_ptr<CsvTransfer> m_csv;
    std::unique_ptr<ProfileBackup> m_backup;
    std::unique_ptr<DialogFileChooser> m_files;
    std::unique_ptr<TransferActions> m_transfer;
    std::unique_ptr<AppActions> m_actions;
    std::unique_ptr<VoiceSearchActions> m_voiceSearch;
    std::unique_ptr<DesktopShareMenu> m_shareMenu;
    std::unique_ptr<ShortcutSharing> m_sharing;
    std::unique_ptr<MarketplaceStore> m_marketplace;
    std::unique_ptr<MarketplaceActions> m_marketplaceActions;
    std::unique_ptr<DesktopAppCatalog> m_desktopApps;
    std::unique_ptr<WexaAppLinks> m_appLinks;
    std::unique_ptr<TourSheetHost> m_tour;
    std::unique_ptr<KeyboardAccess> m_keyboardAccess;
    std::unique_ptr<BuilderCommandRunner> m_builderRunner;
    NuboPickerPanel* m_picker = nullptr;
    bool m_seedWhenLoaded = false;
};

}  // namespace nubo
