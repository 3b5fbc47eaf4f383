#include "app/AppContext.h"

#include "ai/AIModelProfileStore.h"
#include "ai/APIKeyText.h"
#include "ai/SharedAIClient.h"
#include "app/AppActions.h"
#include "app/ScreenCrop.h"
#include "app/KeyboardAccess.h"
#include "app/BuilderCommandRunner.h"
#include "app/BuilderCommandSteps.h"
#include "studio/PickerImageCommand.h"
#include "app/SidebarModel.h"
#include "app/VoiceSearchActions.h"
#include "app/sections/SectionRegistry.h"
#include "app/NoticeExpiry.h"
#include "apps/desktop/DesktopAppCatalog.h"
#include "apps/desktop/DesktopAppShortcuts.h"
#include "apps/links/WexaAppLinks.h"
#include "browser/BrowserRecords.h"
#include "browser/BrowserViews.h"
#include "browser/PrivateSiteData.h"
#include "browser/WebEngineModule.h"
#include "browser/WexaBrowserTabs.h"
#include "core/DB.h"
#include "core/DefaultShortcuts.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "core/SessionWork.h"
#include "core/UnsavedFiles.h"
#include "core/WexaAccountStore.h"
#include "marketplace/MarketplaceActions.h"
#include "marketplace/MarketplaceGIF.h"
#include "marketplace/MarketplaceStore.h"
#include "marketplace/SharePackageFolder.h"
#include "marketplace/ShortcutSharing.h"
#include "marketplace/TourSheetHost.h"
#include "picker/NuboPickerPanel.h"
#include "picker/PickerSearch.h"
#include "platform/KeyTap.h"
#include "platform/PlatformServices.h"
#include "shortcuts/editor/ShortcutEditorHost.h"
#include "shortcuts/list/ShortcutListModel.h"
#include "shortcuts/list/ShortcutSelection.h"
#include "shortcuts/sheets/ShortcutSheetsHost.h"
#include "transfer/CsvTransfer.h"
#include "transfer/ProfileBackup.h"
#include "transfer/RowImport.h"
#include "transfer/TransferActions.h"
#include "trigger/BrowserHandle.h"
#include "trigger/DefaultMediaDownload.h"
#include "trigger/DesktopEntry.h"
#include "trigger/InlineAICommands.h"
#include "trigger/NuboAppDelegate.h"
#include "trigger/TriggerSession.h"
#include "trigger/UsageMetrics.h"
#include "trigger/PickerHandle.h"
#include "trigger/PickerActions.h"
#include "trigger/ShortcutExpansion.h"
#include "trigger/TriggerContext.h"
#include "ui/EmptyStateView.h"
#include "ui/FileChooser.h"
#include "ui/ShareMenu.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <malloc.h>

namespace nubo {

namespace {

// The trigger road's way into the browser store, which it does not know.
class StoreBrowserHandle final : public BrowserHandle {
public:
    explicit StoreBrowserHandle(WexaBrowserTabs& store) : m_store(store) {}
    void newTab(const QString& url) override { m_store.newTab(url); }

private:
    WexaBrowserTabs& m_store;
};

// The profile the clipboard rewrites use. Loading the list through the store
// completes it with the built-in profiles and writes it back; `stored` false
// only reads, for the read at start: opening the application changes no setting.
std::optional<CollectionAIModelProfile> rewriteProfileOnly(bool stored = true) {
    const QList<CollectionAIModelProfile> profiles =
        stored ? AIModelProfileStore::load() : AIModelProfileStore::read(Defaults::shared());
    QStringList ids;
    for (const auto& profile : profiles) ids << profile.id;
    const auto index =
        InlineAICommands::rewriteProfileIndex(ids, Defaults::shared(), CollectionAIModelProfile::starter().id);
    if (!index) return std::nullopt;
    return profiles[*index];
}

// The key the keyring already gave for `profile`, if any, or the error of its
// last read. The main thread never waits for the keyring: an unknown key is
// read in the background for the next ask.
std::optional<KeyStore::Lookup> knownRewriteKey(const CollectionAIModelProfile& profile) {
    const auto known = KeyStore::cached(profile.keyAccount);
    static QSet<QString> asking;   // one read per account while the keyring is locked
    if (!known && !asking.contains(profile.keyAccount)) {
        asking.insert(profile.keyAccount);
        KeyStore::lookupLater(profile.keyAccount, nullptr,
                              [account = profile.keyAccount](const KeyStore::Lookup&) { asking.remove(account); });
    }
    if (!known && KeyStore::readFailed(profile.keyAccount)) return KeyStore::Lookup{SecretStore::Status::Error, {}};
    return known;
}

// The rewrite profile with what is known of its key (nothing while it is not known yet).
std::optional<std::pair<CollectionAIModelProfile, std::optional<KeyStore::Lookup>>> rewriteProfile() {
    const auto profile = rewriteProfileOnly();
    if (!profile) return std::nullopt;
    return std::make_pair(*profile, knownRewriteKey(*profile));
}

// The own launch shortcut names this application's desktop entry when it has
// one, and the running program otherwise.
OwnApplication ownApplication() {
    QString id = QGuiApplication::desktopFileName();
    if (!id.isEmpty() && !id.endsWith(QStringLiteral(".desktop"))) id += QStringLiteral(".desktop");
    const QString entry = id.isEmpty() ? QString() : DesktopEntry::locate(id);
    return {id.isEmpty() ? std::nullopt : std::optional(id),
            entry.isEmpty() ? QCoreApplication::applicationFilePath() : entry};
}

RewriteModel rewriteModel() {
    return RewriteModel{
        .currentKey = [] {
            const auto chosen = rewriteProfile();
            return chosen && chosen->second ? chosen->second->value : QString();
        },
        .generate = [](const QString& prompt, int maxTokens, QObject* context,
                       std::function<void(Result<QString>)> done) {
            const auto chosen = rewriteProfileOnly();
            const auto withKey = [chosen, prompt, maxTokens, context, done](const KeyStore::Lookup& found) {
                if (!chosen || found.value.isEmpty()) {
                    // A key the keyring could not give is no reason to ask for one.
                    done(Failure{SharedAIClient::errorDomain, 1,
                                 found.status == SecretStore::Status::Error
                                     ? keyUnreadableText
                                     : QStringLiteral("No API key for the chosen model.")});
                    return;
                }
                SharedAIClient::generate(*chosen, found.value, prompt, {}, maxTokens, context, done);
            };
            if (!chosen) return withKey({SecretStore::Status::NotFound, {}});
            // The request starts once the keyring has answered.
            KeyStore::lookupCachedOrLater(chosen->keyAccount, context, withKey);
        },
        .currentProfileName = [] {
            const auto chosen = rewriteProfile();
            return chosen ? chosen->first.name : QString();
        },
        .unreadableKeyText = [] {
            const auto chosen = rewriteProfile();
            const bool unreadable = chosen && chosen->second && chosen->second->status == SecretStore::Status::Error;
            return unreadable ? keyUnreadableText : QString();
        },
        .whenKeyRead = [](QObject* context, std::function<void()> then) {
            const auto chosen = rewriteProfile();   // starts the read when the key is not known yet
            if (!chosen || chosen->second) {
                then();
                return true;
            }
            KeyStore::afterQueuedCalls(context, std::move(then));
            return false;
        }};
}

// Reading a large library leaves the reading threads' heaps full of freed
// parse buffers between the shortcuts that stay; the allocator keeps those
// pages resident until asked to give them back. Trimming walks every heap, so
// it runs beside the main thread.
void returnFreedMemory() {
    QThreadPool::globalInstance()->start([] { malloc_trim(0); });
}

// Without the web engine, each tab shows why instead of its page.
class UnavailableBrowserViews final : public BrowserViews {
public:
    explicit UnavailableBrowserViews(QString reason) : m_reason(std::move(reason)) {}
    BrowserWebView* makeView(const WexaBrowserTab& tab, QWidget* parent) override {
        return new UnavailableWebView(tab.id, m_reason, parent);
    }

private:
    class UnavailableWebView final : public EmptyStateView, public BrowserWebView {
    public:
        UnavailableWebView(QString tabID, const QString& reason, QWidget* parent)
            : EmptyStateView(QStringLiteral("globe"), parent), m_tabID(std::move(tabID)) {
            setTexts(QStringLiteral("Web pages cannot be shown"), reason);
        }
        QWidget* widget() override { return this; }
        QString tabID() const override { return m_tabID; }
        void refresh(const WexaBrowserTab&) override {}
        void back() override {}
        void forward() override {}
        void reload() override {}
        QImage snapshot() override { return grab().toImage(); }

    private:
        QString m_tabID;
    };
    QString m_reason;
};

}  // namespace

AppContext::AppContext(PlatformServices& platform, Defaults& defaults)
    : m_defaults(defaults),
      m_platform(platform),
      m_session(std::make_unique<TriggerSession>(*platform.keyTap)),
      m_delegate(std::make_unique<NuboAppDelegate>(*platform.keyTap, *m_session)),
      m_account(std::make_unique<WexaAccountStore>(defaults)),
      m_db(std::make_unique<DB>(defaults, DB::defaultDataFolder(), DB::Loading::Background)),
      m_state(std::make_unique<TriggerContext>(TriggerContext::Services{defaults, *platform.keyTap, *platform.keySender,
                                                                  *platform.workspace, *platform.pasteboard,
                                                                  *m_session})),
      m_navigation(std::make_unique<SidebarModel>(defaults)),
      m_work(std::make_unique<SessionWork>()),
      m_browser(std::make_unique<WexaBrowserTabs>(defaults)),
      m_browserHandle(std::make_unique<StoreBrowserHandle>(*m_browser)),
      m_privateSiteDataCleanup(removeStoredPrivateSiteData(DB::defaultDataFolder())) {
    // Backups, package exports and Desktop copies are written where the user
    // chose: each unfinished one is noted so the next start (DB) can clear what a kill left.
    AtomicFile::noteUnfinishedIn(QDir(DB::defaultDataFolder()).filePath(DB::unfinishedWritesFile));
    // Share packages a killed process left in the temporary folder.
    m_sharePackageCleanup = QtConcurrent::run([temporary = QDir::tempPath()] { SharePackageFolder::removeAbandoned(temporary); });
    m_delegate->setOwnWindowActive(NuboAppDelegate::activeWindowIsOurs(*platform.workspace));
    m_state->account = m_account.get();
    m_state->db = m_db.get();
    m_state->browser = m_browserHandle.get();
    QObject::connect(m_work.get(), &SessionWork::notice, m_state.get(), &TriggerContext::setNotice);

    m_expansion = std::make_unique<ShortcutExpansion>(*m_state);
    m_media = std::make_unique<DefaultMediaDownload>(*m_state);
    m_expansion->setDefaultMediaDownloader(
        [media = QPointer<DefaultMediaDownload>(m_media.get())](const Clip& clip, std::function<void()> done) {
            if (media) media->downloadDefaultMedia(clip, std::move(done));
            else if (done) done();
        });
    m_expansion->inlineCommands().setRewriteModel(rewriteModel());
    // The rewrite key is read in the background, ready for the first rewrite.
    if (const auto profile = rewriteProfileOnly(false)) knownRewriteKey(*profile);
    m_pickerActions = std::make_unique<PickerActions>(*m_state, *m_expansion);

    m_list = std::make_unique<ShortcutListModel>(*m_db);
    m_list->setSection(m_navigation->section());
    QObject::connect(m_navigation.get(), &SidebarModel::sectionChanged, m_list.get(), &ShortcutListModel::setSection);
    m_selection = std::make_unique<ShortcutSelection>(*m_db);
    m_editor = std::make_unique<ShortcutEditorHost>(*m_state);
    m_editor->setSessionWork(m_work.get());
    m_sheets = std::make_unique<ShortcutSheetsHost>(*m_db, *m_selection);

    const auto notice = [this](const QString& text) { setNotice(text); };
    m_rowImport = std::make_unique<RowImport>(*m_db, notice);
    m_csv = std::make_unique<CsvTransfer>(*m_db, *m_rowImport, notice);
    m_backup = std::make_unique<ProfileBackup>(*m_db, notice);
    m_files = std::make_unique<DialogFileChooser>();
    m_transfer = std::make_unique<TransferActions>(TransferActions::Parts{
        *m_db, *m_csv, *m_backup, *m_rowImport, *m_files, [this] { return m_account->currentUsername(); }, notice});
    QObject::connect(m_db.get(), &DB::takeOverOffered, m_transfer.get(), &TransferActions::askTakeOver);
    m_actions = std::make_unique<AppActions>(*m_state, *m_navigation, *m_account, *m_browser);
    // A website shortcut opened its tab: the browser comes into view.
    QObject::connect(m_state.get(), &TriggerContext::browserRequested, m_navigation.get(),
                     [this] { m_navigation->setSection(SidebarModel::browserSection); });
    m_voiceSearch = std::make_unique<VoiceSearchActions>(
        VoiceSearchActions::Parts{*m_state, *m_navigation, *m_list, *m_db, *m_account, sections().names()});
    m_shareMenu = std::make_unique<DesktopShareMenu>(
        [this](QMimeData* data) { m_platform.pasteboard->write(data); }, *m_files);
    m_shareMenu->setNotice(notice, [this] { return m_state->notice(); });
    m_sharing = std::make_unique<ShortcutSharing>(ShortcutSharing::Parts{
        *m_db, *m_selection, *m_shareMenu, *m_files, notice,
        [this](const QString& counter, qint64 amount) { UsageMetrics(*m_state).recordMetric(counter, amount); }});
    m_marketplace = std::make_unique<MarketplaceStore>(true);
    m_marketplaceActions = std::make_unique<MarketplaceActions>(MarketplaceActions::Parts{
        *m_db, *m_marketplace, *m_shareMenu, [this] { return m_account->currentUsername(); }, notice,
        [this](const QString& section) { m_navigation->setSection(section); },
        [this](const QString& collection) { m_list->setCollectionFilter(collection); },
        [](const QString& emoji, const QString& path) { return createMarketplaceGIF(emoji, path); }});
    // Each profile has its own listings.
    QObject::connect(m_db.get(), &DB::dirChanged, m_marketplace.get(), [this] {
        if (m_db->dir().isEmpty()) m_marketplace->unload();
        else m_marketplace->load(m_db->dir());
    });
    QObject::connect(m_marketplace.get(), &MarketplaceStore::notice, m_state.get(), &TriggerContext::setNotice);
    m_tour = std::make_unique<TourSheetHost>(defaults);

    QObject::connect(m_sheets.get(), &ShortcutSheetsHost::notice, m_state.get(), &TriggerContext::setNotice);
    QObject::connect(m_sheets.get(), &ShortcutSheetsHost::collectionsSaved, m_list.get(),
                     &ShortcutListModel::collectionsSaved);
    QObject::connect(m_sheets.get(), &ShortcutSheetsHost::hiddenCollectionsSaved, m_list.get(),
                     &ShortcutListModel::hiddenCollectionsSaved);
    QObject::connect(m_selection.get(), &ShortcutSelection::notice, m_state.get(), &TriggerContext::setNotice);
    // Loading is a state, not a report: it stays while the user looks around.
    new NoticeExpiry(*m_state, *m_navigation, *m_selection, {loadingNotice}, m_state.get());
    // The store's own reports (a data file set aside) reach the notice line.
    const auto storeNotice = [this] {
        if (!m_db->notice().isEmpty()) setNotice(m_db->notice());
    };
    QObject::connect(m_db.get(), &DB::noticeChanged, m_state.get(), storeNotice);
    storeNotice();
    // A file that could not be written is named: the user knows what is not saved,
    // and one more file failing for the reason the line gives joins the files it
    // names (UnsavedFiles keeps them; an action waiting for the write says the
    // same), whatever the line says around them ("The listing was not
    // published."). Another failure the line already gives the reason of, in a
    // line naming no file (a full disk refusing a package, then the counter
    // counted beside it), stays: the first one says what the user was doing.
    const auto notSaved = [this, said = std::make_shared<QString>()](const QString& fileName, const QString& reason) {
        const QString shown = m_state->notice();
        const QString why = reason.trimmed();
        QString joined = why.isEmpty() || !shown.contains(why) ? QString() : UnsavedFiles::withFileNamed(shown, reason, fileName);
        if (joined.isEmpty() && shown != *said && !why.isEmpty() && shown.contains(why)) return;
        *said = joined.isEmpty() ? UnsavedFiles::notice(reason, fileName) : std::move(joined);
        setNotice(*said);
    };
    QObject::connect(m_db.get(), &DB::writeFailed, m_state.get(), notSaved);
    QObject::connect(&m_defaults, &Defaults::writeFailed, m_state.get(), notSaved);
    QObject::connect(m_marketplace.get(), &MarketplaceStore::writeFailed, m_state.get(), notSaved);

    // The picker's actions that need the window's sheets.
    QObject::connect(m_pickerActions.get(), &PickerActions::manageRequested, m_actions.get(),
                     &AppActions::windowRequested);
    QObject::connect(m_pickerActions.get(), &PickerActions::bulkImportRequested, m_transfer.get(),
                     &TransferActions::openBulkImport);
    QObject::connect(m_pickerActions.get(), &PickerActions::bulkMediaRequested, m_transfer.get(),
                     &TransferActions::openBulkMedia);
    QObject::connect(m_pickerActions.get(), &PickerActions::editRequested, m_editor.get(),
                     &ShortcutEditorHost::editShortcut);
    QObject::connect(m_pickerActions.get(), &PickerActions::deleteRequested, m_editor.get(),
                     &ShortcutEditorHost::askToDelete);
    QObject::connect(m_pickerActions.get(), &PickerActions::newShortcutRequested, m_editor.get(),
                     &ShortcutEditorHost::newShortcut);
    QObject::connect(m_pickerActions.get(), &PickerActions::clipboardShortcutRequested, m_editor.get(),
                     &ShortcutEditorHost::addClipboardShortcutFromSystem);
    QObject::connect(m_editor.get(), &ShortcutEditorHost::openCollectionBuilderRequested, m_actions.get(),
                     &AppActions::openCollectionBuilder);
    QObject::connect(m_account.get(), &WexaAccountStore::isAuthenticatedChanged, m_state.get(), [this](bool signedIn) {
        if (!signedIn) unloadAccount();
    });
    // The defaults join a profile only once its own shortcuts are in.
    QObject::connect(m_db.get(), &DB::loadedChanged, m_state.get(), [this](bool loaded) {
        if (loaded) {
            if (m_seedWhenLoaded) {
                m_seedWhenLoaded = false;
                seedDefaultShortcuts();
            }
            returnFreedMemory();
        }
        showLoading();
    });
    m_pickerActions->observeNotifications();
    m_actions->observeNotifications();

    m_desktopApps = std::make_unique<DesktopAppCatalog>();
    m_appLinks = std::make_unique<WexaAppLinks>(defaults);
    if (!m_appLinks->notice().isEmpty()) setNotice(m_appLinks->notice());
    m_keyboardAccess = std::make_unique<KeyboardAccess>(*platform.keyTap);
    // Builder commands: the runner, and their readings of a typed code through its candidate index.
    m_builderRunner = std::make_unique<BuilderCommandRunner>(
        *m_db, defaults, BuilderCommandRunner::desktopServices([this](const QString& counter, qint64 amount) {
            UsageMetrics(*m_state).recordMetric(counter, amount);
        }));
    m_builderRunner->observeNotifications();
    addBuilderCommandSteps(*m_expansion, m_builderRunner->candidates(), defaults);
    addImageCommandStep(*m_expansion, *m_state);
}

AppContext::~AppContext() {
    m_privateSiteDataCleanup.waitForFinished();
    m_sharePackageCleanup.waitForFinished();
}

BrowserViews& AppContext::browserViews() const {
    if (!m_browserViews) {
        if (const WebEngineModule* engine = webEngineModule())
            m_browserViews = engine->browserViews(*m_browser, DB::defaultDataFolder());
        else
            m_browserViews = std::make_unique<UnavailableBrowserViews>(webEngineModuleError());
    }
    return *m_browserViews;
}

const SectionRegistry& AppContext::sections() const { return SectionRegistry::shared(); }

void AppContext::setNotice(const QString& text) { m_state->setNotice(text); }

void AppContext::setDialogParent(QWidget* window) {
    m_editor->setDialogParent(window);
    m_sheets->setDialogParent(window);
    m_transfer->setDialogParent(window);
    m_files->setParent(window);
    m_voiceSearch->setWindow(window);
    m_shareMenu->setWindow(window);
    m_tour->setDialogParent(window);
}

void AppContext::setPageArea(QWidget* area) { m_shareMenu->setPage(area); }

void AppContext::setPicker(NuboPickerPanel* picker) {
    m_picker = picker;
    m_state->floatingPanel = picker;
    if (!picker) return;
    picker->setRewriteModel(rewriteModel());
    picker->setImageStudioFactory([this](NuboPickerPanel& panel, QWidget* parent) {
        return pickerImageStudio(panel, *m_session, StudioShortcuts(*m_db, *m_state), m_defaults, *m_work,
                                 *m_platform.pasteboard, parent);
    });
}

bool AppContext::slashReady() const {
    m_keyboardAccess->refreshAccess();
    return m_keyboardAccess->slashReady();
}

void AppContext::activateSignedInProfile() {
    m_seedWhenLoaded = true;
    m_db->activateProfile(m_account->currentUsername(), m_account->legacyEmailToMigrate());
    // Each sign-in (and a start with a user signed in) rescans the installed
    // applications; their shortcuts follow once the scan and the profile are in.
    refreshDesktopApps();
}

void AppContext::openStartingProfile() {
    if (m_account->isAuthenticated()) activateSignedInProfile();
    showLoading();
}

// The window is up before a large library has loaded; the notice line says so
// until it is ready.
void AppContext::showLoading() {
    if (!m_db->isLoaded() && m_account->isAuthenticated()) m_state->setNotice(loadingNotice);
    else if (m_state->notice() == loadingNotice) m_state->setNotice(QString());
}

void AppContext::refreshDesktopApps() {
    m_desktopApps->refresh([db = QPointer<DB>(m_db.get())](const QList<DesktopApp>& apps) {
        if (db) desktopAppShortcuts::sync(*db, apps);
    });
}

void AppContext::seedDefaultShortcuts() {
    DB& db = *m_db;
    if (!db.isLoaded() || db.dir().isEmpty()) return;
    const QStringList collections = withDefaultShortcutCollections(db.collections());
    if (collections != db.collections()) db.setCollections(collections);
    // An unchanged list is not written again: with a large library that would
    // rewrite the whole file at every start for nothing.
    QList<Clip> clips = db.clips();
    if (mergeDefaultShortcuts(clips, ownApplication())) db.setClips(std::move(clips));
    for (const Clip& portrait : portraitsWithoutPicture(db.clips())) m_media->downloadDefaultMedia(portrait, {});
}

void AppContext::unloadAccount() {
    // Nothing started for this account may save into the next one: what it
    // leaves unsaved is named on the sign-in screen, after "Signed out.".
    if (const QStringList unsaved = m_work->stopAll(); !unsaved.isEmpty())
        m_account->setMessage(m_account->message() + u' ' + unsaved.join(u' '));
    if (m_state->floatingPanel) m_state->floatingPanel->hide();
    m_session->reset();
    m_editor->reset();
    m_selection->finish();
    m_transfer->clearBulkText();
    m_state->returnApp = WindowRef();
    m_state->setNotice(QString());
    // What this account captured or filtered on is not handed to the next one's pages.
    m_actions->screenCrop().forget();
    m_list->forgetFilters();
    if (m_picker) m_picker->search().forgetFilters();
    m_seedWhenLoaded = false;
    m_db->unloadProfile();
}

}  // namespace nubo
