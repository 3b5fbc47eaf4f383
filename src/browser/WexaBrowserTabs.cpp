/*
 * Holds the browser's workspace in memory and writes it after a change according to the current
 * mode. Most changes edit the members and then call changed(), which persists first and signals
 * second; download lines, zoom, address and messages only signal. Entering incognito or private
 * mode puts the normal workspace in m_suspendedWorkspace and applies another one; leaving puts it
 * back. The mode flags decide where persist() writes, so they must be set before the workspace of
 * the new mode is written. Slow work, such as a bookmark import or a background unlock, returns
 * its result to this object before any member is touched.
 */
#include "browser/WexaBrowserTabs.h"

#include "browser/ChromeBookmarkImport.h"
#include "core/ClipArrayWriter.h"
#include "core/CountText.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "core/SayOnceWritten.h"
#include "core/WhenFinished.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace nubo {

namespace {

// Compared without case in load(), and the collection a link is saved under when none is named.
const QString favoritesTitle = QStringLiteral("Favorites");

QByteArray compact(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }
QByteArray compact(const QJsonArray& array) { return QJsonDocument(array).toJson(QJsonDocument::Compact); }

}  // namespace

WexaBrowserTabs::WexaBrowserTabs(Defaults& defaults, QObject* parent) : QObject(parent), m_defaults(defaults) {
    load();
}

WexaBrowserTabs::~WexaBrowserTabs() { m_privateKey.fill(0); }

bool WexaBrowserTabs::canOpen(const QString& url) {
    return url == homeURL || chromeImport::acceptedAddress(url);
}

// Copies the value to a key of its own, such as "wexaBrowserTabs.unreadable-1700000000" for second
// 1700000000. It must run before the next persist(), which replaces the value under the original
// key.
void WexaBrowserTabs::setAside(const QString& key) {
    const QString aside = key + QStringLiteral(".unreadable-") + QString::number(QDateTime::currentSecsSinceEpoch());
    const QVariant value = m_defaults.value(key);
    // Bytes stay bytes, so a sealed or damaged value is kept exactly; a value of another type is
    // kept as its text.
    if (value.typeId() == QMetaType::QByteArray) m_defaults.setBytes(aside, value.toByteArray());
    else m_defaults.setString(aside, value.toString());
    setBrowserMessage(key == privateWorkspaceKey
                          ? QStringLiteral("The private workspace could not be opened; it was kept aside.")
                          : QStringLiteral("Some saved browser data could not be read; it was kept aside."));
}

// Reads each key on its own, so one damaged value does not cost the others. While m_loading is set
// persist() does nothing; the single write at the end stores the repaired workspace, by which time
// unreadable originals have been copied aside.
void WexaBrowserTabs::load() {
    m_loading = true;
    const auto document = [this](const QString& key) -> std::optional<QJsonDocument> {
        // A missing key is a normal first start: defaults are used and no message is shown. A
        // value that is present but is not bytes, or not JSON, is set aside.
        if (!m_defaults.contains(key)) return std::nullopt;
        const auto data = m_defaults.bytesValue(key);
        QJsonParseError error{};
        const QJsonDocument parsed = data ? QJsonDocument::fromJson(*data, &error) : QJsonDocument();
        if (!data || error.error != QJsonParseError::NoError) {
            setAside(key);
            return std::nullopt;
        }
        return parsed;
    };

    QList<WexaBrowserTab> tabs;
    QList<WexaSavedSite> saved;
    if (const auto stored = document(tabsKey)) {
        const QJsonObject object = stored->object();
        const QJsonValue storedTabs = object.value(QLatin1String("tabs"));
        const QJsonValue storedSaved = object.value(QLatin1String("saved"));
        // The selected id must be a string for the record to be accepted, though its value is not
        // used: a start selects the home tab.
        if (stored->isObject() && storedTabs.isArray() && storedSaved.isArray() &&
            object.value(QLatin1String("selectedID")).isString()) {
            auto decodedTabs = tabsFromJson(storedTabs.toArray());
            auto decodedSaved = savedSitesFromJson(storedSaved.toArray());
            // The whole original is kept when even one entry is skipped. With five tabs of which
            // one is unreadable, four are loaded and the copy set aside still holds all five.
            if (decodedTabs.skipped + decodedSaved.skipped > 0) setAside(tabsKey);
            tabs = std::move(decodedTabs.items);
            saved = std::move(decodedSaved.items);
        } else {
            setAside(tabsKey);
        }
    }
    // Stored entries with the home id go before the built-in ones are put in front; otherwise each
    // load and write-back would add another copy.
    tabs.removeIf([](const WexaBrowserTab& tab) { return tab.id == homeTabID; });
    saved.removeIf([](const WexaSavedSite& site) { return site.id == homeTabID; });
    tabs.prepend(homeTab());
    saved.prepend(defaultFavorite());
    m_tabs = std::move(tabs);
    m_saved = std::move(saved);
    m_savedJson.clear();

    m_collections = {favoritesCollection()};
    if (const auto stored = document(collectionsKey)) {
        if (stored->isArray()) {
            auto decoded = collectionsFromJson(stored->array());
            if (decoded.skipped > 0) setAside(collectionsKey);
            m_collections = std::move(decoded.items);
        } else {
            setAside(collectionsKey);
        }
    }
    // Case is ignored, as in addCollectionIfMissing(), so a stored "favorites" counts and no
    // second one is added.
    const bool hasFavorites = std::any_of(m_collections.cbegin(), m_collections.cend(), [](const auto& c) {
        return c.title.compare(favoritesTitle, Qt::CaseInsensitive) == 0;
    });
    if (!hasFavorites) m_collections.prepend(favoritesCollection());

    // A document that is not an object gives an empty one here, and so no groups; entries whose
    // value is not text are passed over.
    if (const auto stored = document(tabGroupsKey)) {
        const QJsonObject groups = stored->object();
        for (auto it = groups.begin(); it != groups.end(); ++it)
            if (it.value().isString()) m_tabGroups.insert(it.key(), it.value().toString());
    }
    if (const auto stored = document(collapsedGroupsKey)) {
        for (const QJsonValue& name : stored->array())
            if (name.isString()) m_collapsedTabGroups.insert(name.toString());
    }
    m_splitEnabled = m_defaults.boolValue(splitEnabledKey).value_or(false);
    m_secondaryID = m_defaults.stringValue(splitSecondaryKey).value_or(QString());
    m_selectedID = homeTabID;
    m_address = homeURL;
    m_loading = false;
    persist();
}

// Counts a call even in incognito, where nothing is written; only calls made during load() go
// uncounted. Changing the order of the mode checks would let one mode's tabs reach another's
// storage.
void WexaBrowserTabs::persist() {
    if (m_loading) return;
    ++m_persistCount;
    if (m_isIncognito) return;
    if (m_isPrivateMode) {
        // Without the key nothing is written; the workspace lives in memory until a write succeeds.
        BrowserWorkspaceArchive current = archive();
        // The links are handed over as the cached JSON from savedJson(), so the copied list is not
        // needed.
        current.saved.clear();
        // When sealing gives nothing, the value stored earlier stays as it was.
        if (const auto sealed = BrowserPrivateVault::seal(encodeArchive(current, savedJson()), m_privateKey))
            m_defaults.setBytes(privateWorkspaceKey, *sealed);
        return;
    }
    QJsonArray collapsed;
    for (const auto& name : m_collapsedTabGroups) collapsed.append(name);
    QJsonObject groups;
    for (auto it = m_tabGroups.cbegin(); it != m_tabGroups.cend(); ++it) groups.insert(it.key(), *it);
    // The object is put together as text so that the cached links JSON can be inserted as it is.
    // Its names "saved", "selectedID" and "tabs" are the ones load() requires; renaming one here
    // would make the next start set the record aside.
    QByteArray stored = "{\"saved\":" + savedJson() + ",\"selectedID\":";
    appendJsonString(stored, m_selectedID);
    m_defaults.setBytes(tabsKey, stored + ",\"tabs\":" + encodeTabs(m_tabs) + '}');
    m_defaults.setBytes(collectionsKey, encodeCollections(m_collections));
    m_defaults.setBytes(tabGroupsKey, compact(groups));
    m_defaults.setBytes(collapsedGroupsKey, compact(collapsed));
    m_defaults.setBool(splitEnabledKey, m_splitEnabled);
    m_defaults.setString(splitSecondaryKey, m_secondaryID);
}

// Empty means "not encoded yet"; a list without links still encodes to a JSON array and is not
// mistaken for it. Code that changes m_saved must clear m_savedJson, or persist() goes on writing
// the old links.
const QByteArray& WexaBrowserTabs::savedJson() {
    if (m_savedJson.isEmpty()) m_savedJson = encodeSavedSites(m_saved);
    return m_savedJson;
}

// Writes before it signals, so a listener that reads the defaults in normal mode finds the new
// values.
void WexaBrowserTabs::changed() {
    persist();
    emit workspaceChanged();
}

// Takes the eight workspace properties only: address, zoom, download lines and web views are left
// out. The collapsed groups come from a set, so their order may differ between calls.
BrowserWorkspaceArchive WexaBrowserTabs::archive() const {
    BrowserWorkspaceArchive archive;
    archive.tabs = m_tabs;
    archive.saved = m_saved;
    archive.selectedID = m_selectedID;
    archive.collections = m_collections;
    archive.tabGroups = m_tabGroups;
    archive.collapsedTabGroups = QStringList(m_collapsedTabGroups.cbegin(), m_collapsedTabGroups.cend());
    archive.splitEnabled = m_splitEnabled;
    archive.secondaryID = m_secondaryID;
    return archive;
}

// Neither writes nor signals. Callers set the mode flags first and follow with changed() and
// setAddress(), since the address is not part of the archive.
void WexaBrowserTabs::apply(const BrowserWorkspaceArchive& archive) {
    // Another mode's tabs: the home tab's id is the same in every mode.
    m_downloadLines.clear();
    m_tabs = archive.tabs;
    m_saved = archive.saved;
    m_savedJson.clear();
    m_selectedID = archive.selectedID;
    m_collections = archive.collections;
    m_tabGroups = archive.tabGroups;
    m_collapsedTabGroups = QSet<QString>(archive.collapsedTabGroups.cbegin(), archive.collapsedTabGroups.cend());
    m_splitEnabled = archive.splitEnabled;
    m_secondaryID = archive.secondaryID;
}

void WexaBrowserTabs::setSplitEnabled(bool enabled) {
    m_splitEnabled = enabled;
    changed();
}

void WexaBrowserTabs::setSecondaryID(const QString& id) {
    m_secondaryID = id;
    changed();
}

void WexaBrowserTabs::setAddress(const QString& address) {
    if (m_address == address) return;
    m_address = address;
    emit addressChanged();
}

// With a refusal and the outcome "Saved a.pdf" the text has two lines, the refusal first; with the
// outcome alone it is that one line, and with neither it is absent.
std::optional<QString> WexaBrowserTabs::downloadStatus() const {
    const auto line = m_downloadLines.constFind(m_selectedID);
    if (line == m_downloadLines.constEnd()) return std::nullopt;
    // The refusal goes first: what a click downloaded beside it must not hide it.
    if (line->refused) return line->outcome ? refusedDownloadStatus + u'\n' + *line->outcome : refusedDownloadStatus;
    return line->outcome;
}

void WexaBrowserTabs::changeDownloadLine(const QString& tabID, const std::function<void(DownloadLine&)>& change) {
    // A download may finish after its tab closed or its mode was left.
    if (!hasTab(tabID)) return;
    // The subscript makes the entry on first use, which is why the tab is checked before it: a
    // late result would otherwise leave a line for a tab that close() has already dealt with.
    change(m_downloadLines[tabID]);
    emit statusChanged();
}

// An absent status clears the outcome only; a refusal and the last path stay.
void WexaBrowserTabs::setDownloadStatus(const QString& tabID, const std::optional<QString>& status) {
    changeDownloadLine(tabID, [&](DownloadLine& line) { line.outcome = status; });
}

void WexaBrowserTabs::refuseDownload(const QString& tabID) {
    changeDownloadLine(tabID, [](DownloadLine& line) { line.refused = true; });
}

void WexaBrowserTabs::setLastDownloadPath(const QString& tabID, const QString& path) {
    changeDownloadLine(tabID, [&](DownloadLine& line) { line.lastPath = path; });
}

// Looks the line up without creating one and signals only when a refusal was showing, so ordinary
// clicks and key presses cause no updates.
void WexaBrowserTabs::personActed(const QString& tabID) {
    const auto line = m_downloadLines.find(tabID);
    if (line == m_downloadLines.end() || !line->refused) return;
    line->refused = false;
    emit statusChanged();
}

void WexaBrowserTabs::setBrowserMessage(const std::optional<QString>& message) {
    m_browserMessage = message;
    emit statusChanged();
}

bool WexaBrowserTabs::hasTab(const QString& id) const {
    return std::any_of(m_tabs.cbegin(), m_tabs.cend(), [&](const WexaBrowserTab& tab) { return tab.id == id; });
}

// Returns a copy: changing it does not change the tab, which is why open() and navigate() go
// through m_tabs themselves. Absent when the selected id matches no tab.
std::optional<WexaBrowserTab> WexaBrowserTabs::current() const {
    for (const auto& tab : m_tabs)
        if (tab.id == m_selectedID) return tab;
    return std::nullopt;
}

// An unknown id leaves the selection, the address and the stored workspace untouched.
void WexaBrowserTabs::select(const QString& id) {
    for (const auto& tab : m_tabs) {
        if (tab.id != id) continue;
        m_selectedID = id;
        changed();
        setAddress(tab.url);
        return;
    }
}

void WexaBrowserTabs::newTab(const QString& url) {
    WexaBrowserTab tab;
    tab.title = url == homeURL ? QStringLiteral("Home") : QStringLiteral("New tab");
    tab.url = url;
    m_tabs.append(tab);
    m_selectedID = tab.id;
    changed();
    setAddress(url);
}

// Refuses an address silently if canOpen() does. The title is a placeholder until update() brings
// the page's own.
void WexaBrowserTabs::open(const QString& url) {
    if (!canOpen(url)) return;
    for (auto& tab : m_tabs) {
        if (tab.id != m_selectedID) continue;
        tab.url = url;
        tab.title = url == homeURL ? QStringLiteral("Home") : QStringLiteral("Web page");
        personActed(tab.id);
        changed();
        setAddress(url);
        return;
    }
}

// The home tab cannot be closed. What is kept under the tab's id in the groups, web views and
// download lines goes with it, so late calls for the tab find nothing to change.
void WexaBrowserTabs::close(const QString& id) {
    if (id == homeTabID) return;
    m_tabs.removeIf([&](const WexaBrowserTab& tab) { return tab.id == id; });
    m_tabGroups.remove(id);
    m_webViews.remove(id);
    m_downloadLines.remove(id);
    if (m_tabs.isEmpty()) {
        WexaBrowserTab home;
        home.title = QStringLiteral("Home");
        home.url = homeURL;
        m_tabs.append(home);
        m_selectedID = home.id;
        setAddress(homeURL);
    }
    // Only closing the selected tab moves the selection. With home, A and B open and B selected,
    // closing A leaves B selected, while closing B selects home.
    if (!current()) {
        m_selectedID = m_tabs.first().id;
        setAddress(m_tabs.first().url);
    }
    changed();
}

// Changes the tab only after the text has passed all checks; text that fails stays in the address
// field and nothing is written.
void WexaBrowserTabs::navigate() {
    if (!current()) return;
    QString text = m_address.trimmed();
    if (!text.contains(QLatin1String("://"))) text.prepend(QLatin1String("https://"));
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https") return;
    const QString absolute = url.toString(QUrl::FullyEncoded);
    for (auto& tab : m_tabs)
        if (tab.id == m_selectedID) tab.url = absolute;
    personActed(m_selectedID);
    changed();
    setAddress(absolute);
}

void WexaBrowserTabs::update(const QString& id, const QString& title, const QString& url) {
    for (auto& tab : m_tabs) {
        if (tab.id != id) continue;
        tab.title = title.isEmpty() ? QStringLiteral("Web page") : title;
        tab.url = url;
        changed();
        // A page that finishes in a background tab must not replace the address shown for the
        // selected one.
        if (m_selectedID == id) setAddress(url);
        return;
    }
}

// An absent and an empty name both ungroup the tab, so no empty name is stored here;
// orderedGroups() uses the empty name for ungrouped tabs.
void WexaBrowserTabs::assignGroup(const QString& tabID, const std::optional<QString>& group) {
    if (group && !group->isEmpty()) m_tabGroups.insert(tabID, *group);
    else m_tabGroups.remove(tabID);
    changed();
}

// Renaming to a name already in use merges the two groups, since a group is nothing but the name
// its tabs share. A blank new name is ignored.
void WexaBrowserTabs::renameGroup(const QString& oldName, const QString& newName) {
    const QString name = newName.trimmed();
    if (name.isEmpty()) return;
    for (auto it = m_tabGroups.begin(); it != m_tabGroups.end(); ++it)
        if (*it == oldName) *it = name;
    // The collapsed state is kept by name too and has to move along, or a collapsed group would
    // open when renamed.
    if (m_collapsedTabGroups.remove(oldName)) m_collapsedTabGroups.insert(name);
    changed();
}

// Groups come in the order their first tab stands. Tabs with the groups none, "Work", "Mail",
// "Work" give "", "Work", "Mail"; the empty name stands for the ungrouped tabs.
QStringList WexaBrowserTabs::orderedGroups() const {
    QStringList groups;
    for (const auto& tab : m_tabs) {
        const QString group = m_tabGroups.value(tab.id);
        if (!groups.contains(group)) groups.append(group);
    }
    return groups;
}

void WexaBrowserTabs::toggleGroup(const QString& name) {
    // remove() tells whether the name was there: if so the group is now open, if not it is
    // collapsed.
    if (!m_collapsedTabGroups.remove(name)) m_collapsedTabGroups.insert(name);
    changed();
}

void WexaBrowserTabs::setZoom(double value) {
    if (m_selectedID.isEmpty()) return;
    // Kept between 50% and 250%: adjustZoom(0.25) at 2.4 gives 2.5, not 2.65.
    m_zoomLevels.insert(m_selectedID, std::clamp(value, 0.5, 2.5));
    emit zoomChanged();
}

namespace {

// True when a collection was added.
bool addCollectionIfMissing(QList<WexaBrowserCollection>& collections, const QString& name) {
    // Titles are compared trimmed and without case, so " work " adds nothing beside "Work"; a
    // blank name is never added.
    const QString title = name.trimmed();
    if (title.isEmpty()) return false;
    for (const auto& collection : collections)
        if (collection.title.compare(title, Qt::CaseInsensitive) == 0) return false;
    WexaBrowserCollection collection;
    collection.title = title;
    collections.append(collection);
    return true;
}

}  // namespace

// A link is identified by its exact address. Saving a known address again changes that entry in
// place, keeping its id and position; a new address is appended with a new id.
void WexaBrowserTabs::saveCurrent(const QString& title, const QString& url, const QStringList& tags,
                                  const QString& note, const QString& collection) {
    QString name = collection.trimmed();
    if (name.isEmpty()) name = favoritesTitle;
    addCollectionIfMissing(m_collections, name);
    QString chosen = title;
    // Without a title the current tab's is taken, and the address when there is no current tab.
    if (chosen.isEmpty()) {
        const auto tab = current();
        chosen = tab ? tab->title : url;
    }
    const auto found = std::find_if(m_saved.begin(), m_saved.end(), [&](const auto& site) { return site.url == url; });
    if (found != m_saved.end()) {
        found->title = chosen;
        found->tags = tags;
        found->note = note;
        found->collection = name;
    } else {
        m_saved.append({newBrowserID(), chosen, url, tags, note, name});
    }
    m_savedJson.clear();
    changed();
}

void WexaBrowserTabs::ensureCollection(const QString& name) {
    if (addCollectionIfMissing(m_collections, name)) changed();
}

void WexaBrowserTabs::removeBookmark(const QString& id) {
    if (id == homeTabID) return;
    m_saved.removeIf([&](const WexaSavedSite& site) { return site.id == id; });
    m_savedJson.clear();
    changed();
}

void WexaBrowserTabs::importChromeFile(const QString& path) {
    // Only the latest import counts. If import 1 finishes after import 2 was started, its
    // generation 1 no longer equals 2, and both its links and its error are dropped.
    const int generation = ++m_importGeneration;
    whenFinished(QtConcurrent::run([path] { return chromeImport::readChromeFile(path); }), this,
                 [this, generation](const Result<QList<WexaSavedSite>>& result) {
                     if (generation != m_importGeneration) return;
                     if (!result) setBrowserMessage(result.error());
                     else mergeImported(*result);
                 });
}

// Merges the links in one pass and writes once at the end, however many there are. An empty list
// changes nothing but the message.
void WexaBrowserTabs::mergeImported(const QList<WexaSavedSite>& links) {
    if (links.isEmpty()) {
        setBrowserMessage(QStringLiteral("No bookmarks found. Export Chrome bookmarks as HTML or choose a Chrome "
                                         "profile’s Bookmarks file."));
        return;
    }
    QHash<QString, qsizetype> positions;
    positions.reserve(m_saved.size() + links.size());
    // Filled from the back so that the first of several entries with one address wins: for
    // positions 2 and 5, 5 is inserted and then replaced by 2. saveCurrent() picks the same one.
    for (qsizetype i = m_saved.size() - 1; i >= 0; --i) positions.insert(m_saved[i].url, i);
    // Saves searching the collections again for each link; the keys are trimmed and case-folded to
    // agree with addCollectionIfMissing().
    QHash<QString, bool> known;
    for (const auto& collection : m_collections) known.insert(collection.title.toCaseFolded(), true);
    for (const WexaSavedSite& link : links) {
        if (!known.contains(link.collection.trimmed().toCaseFolded()) &&
            addCollectionIfMissing(m_collections, link.collection))
            known.insert(link.collection.trimmed().toCaseFolded(), true);
        const auto at = positions.constFind(link.url);
        if (at != positions.constEnd()) {
            // Replaces the entry whole, id, tags and note included; when the import itself repeats
            // an address, the later link wins.
            m_saved[*at] = link;
        } else {
            // The size before the append is the index the link is about to get: with 3 entries it
            // becomes number 3.
            positions.insert(link.url, m_saved.size());
            m_saved.append(link);
        }
    }
    m_savedJson.clear();
    // Taken before changed(), so that the writes of this import come after the mark.
    const quint64 before = m_defaults.writeMark();
    changed();
    const QString imported = QStringLiteral("Imported %1, with folders saved as Nubo collections.")
                                 .arg(countText(links.size(), QStringLiteral("Chrome bookmark")));
    sayOnceWritten(m_defaults, before, this, imported, [this](const QString& text) { setBrowserMessage(text); });
}

// Does nothing in private mode. The flag is cleared before the normal workspace is restored, so
// that the write in changed() reaches the normal keys again.
void WexaBrowserTabs::toggleIncognito() {
    if (m_isPrivateMode) return;
    if (m_isIncognito) {
        m_isIncognito = false;
        restoreSuspendedWorkspace();
        emit modeChanged();
        return;
    }
    // The archive must be taken before apply() replaces the tabs, and the flag set before
    // changed(), or the empty workspace would overwrite the stored normal one.
    m_suspendedWorkspace = archive();
    m_isIncognito = true;
    clearWebViews();
    apply(BrowserWorkspaceArchive::empty());
    changed();
    setAddress(homeURL);
    emit modeChanged();
}

// The caller must have cleared the flag of the mode it leaves, because this ends in a write. With
// nothing suspended it starts an empty workspace that keeps the present split settings.
void WexaBrowserTabs::restoreSuspendedWorkspace() {
    if (m_suspendedWorkspace) {
        apply(*m_suspendedWorkspace);
        m_suspendedWorkspace.reset();
        const auto tab = current();
        setAddress(tab ? tab->url : homeURL);
    } else {
        BrowserWorkspaceArchive fresh = BrowserWorkspaceArchive::empty();
        fresh.splitEnabled = m_splitEnabled;
        fresh.secondaryID = m_secondaryID;
        apply(fresh);
        setAddress(homeURL);
    }
    changed();
}

// Three answers: true for a passcode found, absent for a lookup error, and false for any other
// status.
void WexaBrowserTabs::readPrivatePasscode(QObject* context, std::function<void(std::optional<bool>)> done) const {
    const auto answer = [done = std::move(done)](const KeyStore::Lookup& pin) {
        if (pin.status == SecretStore::Status::Error) return done(std::nullopt);
        done(pin.status == SecretStore::Status::Ok);
    };
    KeyStore::lookupCachedOrLater(BrowserPrivateVault::pinAccount, context, answer);
}

// Opens the vault on the calling thread, which waits for it. While private mode is open or a
// background unlock runs, it returns a default result without trying the passcode.
BrowserPrivateVault::Opened WexaBrowserTabs::unlockPrivateMode(const QString& passcode,
                                                                const std::optional<QString>& confirmation) {
    if (m_isPrivateMode || m_unlocking) return BrowserPrivateVault::Opened{};
    return enterPrivateMode(m_vault->open(passcode, confirmation));
}

void WexaBrowserTabs::unlockPrivateModeInBackground(const QString& passcode, const std::optional<QString>& confirmation,
                                                     QObject* context,
                                                     std::function<void(BrowserPrivateVault::Opened)> done) {
    if (m_isPrivateMode || m_unlocking) {
        done(BrowserPrivateVault::Opened{});
        return;
    }
    m_unlocking = true;
    // The worker shares ownership of the vault, which therefore lives until the work ends even if
    // this object goes first.
    auto vault = m_vault;
    QPointer<QObject> alive(context);
    // In the keyring's turn, as one action: one unlock prompt at most, and the
    // quit can dismiss it. Its answer is dropped with this object.
    KeyStore::runLater<BrowserPrivateVault::Opened>(
        this, [vault, passcode, confirmation] { return vault->open(passcode, confirmation); },
        [this, alive, done = std::move(done)](BrowserPrivateVault::Opened opened) {
            // Runs whether or not `context` still exists: the unlock takes effect all the same,
            // and only the call of `done` is left out.
            m_unlocking = false;
            const auto result = m_isPrivateMode ? BrowserPrivateVault::Opened{} : enterPrivateMode(std::move(opened));
            if (alive) done(result);
        });
}

BrowserPrivateVault::Opened WexaBrowserTabs::enterPrivateMode(BrowserPrivateVault::Opened opened) {
    if (opened.outcome != BrowserPrivateVault::Outcome::Unlocked) return opened;
    // The normal workspace has to come back first; otherwise the incognito tabs would be suspended
    // as if they were the normal ones, and written to the normal keys on locking.
    if (m_isIncognito) {
        m_isIncognito = false;
        restoreSuspendedWorkspace();
    }
    m_suspendedWorkspace = archive();
    m_privateKey = opened.key;
    // The result goes back to the caller with its outcome but without the key.
    opened.key.fill(0);
    opened.key.clear();
    // Needs m_privateKey, so it follows the assignment above. An absent result opens an empty
    // workspace.
    const auto stored = loadPrivateArchive();
    // The mode is set before the private workspace arrives, so not one write
    // of it can reach the normal keys.
    m_isPrivateMode = true;
    clearWebViews();
    apply(stored.value_or(BrowserWorkspaceArchive::empty()));
    changed();
    const auto tab = current();
    setAddress(tab ? tab->url : homeURL);
    emit modeChanged();
    return opened;
}

void WexaBrowserTabs::lockPrivateMode() {
    if (!m_isPrivateMode) return;
    // The last sealed write, made while the flag and the key are still there. Once the flag is
    // off, the write in restoreSuspendedWorkspace() goes to the normal keys.
    persist();
    m_isPrivateMode = false;
    m_privateKey.fill(0);
    m_privateKey.clear();
    clearWebViews();
    restoreSuspendedWorkspace();
    emit modeChanged();
}

// Absent both when nothing is stored and when the value cannot be unsealed or decoded. The second
// case is set aside here, because enterPrivateMode() then writes a new workspace over the key.
std::optional<BrowserWorkspaceArchive> WexaBrowserTabs::loadPrivateArchive() {
    if (!m_defaults.contains(privateWorkspaceKey)) return std::nullopt;
    const auto sealed = m_defaults.bytesValue(privateWorkspaceKey);
    const auto plain = sealed ? BrowserPrivateVault::unseal(*sealed, m_privateKey) : std::nullopt;
    auto archive = plain ? archiveFromJson(*plain) : std::nullopt;
    if (!archive) setAside(privateWorkspaceKey);
    return archive;
}

QString WexaBrowserTabs::privateWebsiteDataStoreID() {
    const QString stored = m_defaults.stringValue(privateDataStoreKey).value_or(QString());
    // Missing or damaged text parses to a null UUID, so both lead to a new id, which is stored
    // before it is returned.
    if (!QUuid::fromString(stored).isNull()) return stored;
    const QString fresh = newBrowserID();
    m_defaults.setString(privateDataStoreKey, fresh);
    return fresh;
}

void WexaBrowserTabs::registerWebView(const QString& tabID, WebViewHandle* view) { m_webViews.insert(tabID, view); }

void WexaBrowserTabs::unregisterWebView(const QString& tabID, WebViewHandle* view) {
    const auto it = m_webViews.constFind(tabID);
    // The pointer is compared because a tab's new view may register before the old one leaves; the
    // old view's late call must not remove its successor.
    if (it != m_webViews.constEnd() && *it == view) m_webViews.erase(it);
}

// Forgets the pointers without deleting the views. The map is emptied before the signal, so views
// that unregister in response find no entry and change nothing.
void WexaBrowserTabs::clearWebViews() {
    m_webViews.clear();
    emit webViewsCleared();
}

}  // namespace nubo
