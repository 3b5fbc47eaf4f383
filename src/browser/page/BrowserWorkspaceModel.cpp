/*
 * Works out what the Browser page shows by combining the browser store's tabs, groups and saved
 * sites with a few flags and strings of its own, and turns the page's requests into store calls.
 * The list and pane queries compute their result afresh on each call, so there is no cache to
 * invalidate. The flag, filter and search setters emit changed() only on a real difference. Both
 * alerts run as begin, then a name put in through a silent setter, then confirm or cancel. A call
 * that alters only the store, such as toggleSplit(), emits nothing from here.
 */
#include "browser/page/BrowserWorkspaceModel.h"

#include "browser/WexaBrowserTabs.h"

#include <QHash>
#include <QStringMatcher>

#include <cmath>

namespace nubo {

BrowserWorkspaceModel::BrowserWorkspaceModel(WexaBrowserTabs& state, Defaults& settings, bool compact, QObject* parent)
    : QObject(parent), m_state(state), m_settings(settings), m_compact(compact) {}

// The early return matters beyond saving work: a widget refreshed by changed() may write the same
// value back, and the signal would otherwise go round in a loop. The field is assigned before the
// signal, so slots already read the new value.
void BrowserWorkspaceModel::set(bool& field, bool value) {
    if (field == value) return;
    field = value;
    emit changed();
}

void BrowserWorkspaceModel::setShowControls(bool show) { set(m_showControls, show); }
void BrowserWorkspaceModel::setAddressBarVisible(bool visible) { set(m_addressBarVisible, visible); }
void BrowserWorkspaceModel::setShowBookmarkEditor(bool show) { set(m_showBookmarkEditor, show); }
void BrowserWorkspaceModel::setShowPrivateGate(bool show) { set(m_showPrivateGate, show); }
void BrowserWorkspaceModel::setShowZoomPopover(bool show) { set(m_showZoomPopover, show); }
void BrowserWorkspaceModel::setMagnifierEnabled(bool enabled) { set(m_magnifierEnabled, enabled); }

// --- Web area

BrowserWorkspaceModel::WebArea BrowserWorkspaceModel::webArea() const {
    WebArea area;
    area.left = m_state.current();
    // A secondary tab equal to the selected one would show the same tab twice, so it counts as no
    // split.
    if (!m_state.splitEnabled() || m_state.secondaryID() == m_state.selectedID()) return area;
    // The secondary id is looked up among the open tabs rather than trusted. With tabs a and b, a
    // selected and b secondary, right becomes b and split true; if no tab has that id, split stays
    // false even though the store has split view on.
    for (const auto& tab : m_state.tabs()) {
        if (tab.id != m_state.secondaryID()) continue;
        area.right = tab;
        area.split = true;
        break;
    }
    return area;
}

BrowserWorkspaceModel::Pane BrowserWorkspaceModel::paneFor(const std::optional<WexaBrowserTab>& tab) {
    if (!tab) return Pane::Placeholder;
    // The start page is known by its address only, whatever the tab's id.
    return tab->url == WexaBrowserTabs::homeURL ? Pane::StartPage : Pane::WebView;
}

QString BrowserWorkspaceModel::viewIdentity(const QString& tabID) const {
    // Incognito is tested first, so it decides the suffix if both modes are on. Tab "t1" gives
    // "t1-private" in private mode and "t1-normal" in the ordinary one, which keeps a view made in
    // one mode from being taken for the other's.
    const char* mode = m_state.isIncognito() ? "-incognito" : m_state.isPrivateMode() ? "-private" : "-normal";
    return tabID + QLatin1String(mode);
}

void BrowserWorkspaceModel::toggleSplit() {
    if (m_state.splitEnabled()) {
        m_state.setSplitEnabled(false);
        return;
    }
    // Split view needs two different tabs, so a lone tab gets a start page beside it. The loop
    // below reads tabs() again and therefore sees the new one.
    if (m_state.tabs().size() < 2) m_state.newTab(WexaBrowserTabs::homeURL);
    for (const auto& tab : m_state.tabs()) {
        if (tab.id == m_state.selectedID()) continue;
        // Takes the first tab in store order that is not selected. The secondary id is set before
        // split view goes on, so the split never starts with an earlier secondary tab.
        m_state.setSecondaryID(tab.id);
        m_state.setSplitEnabled(true);
        return;
    }
}

QList<WexaBrowserTab> BrowserWorkspaceModel::secondTabChoices() const {
    QList<WexaBrowserTab> choices;
    for (const auto& tab : m_state.tabs())
        if (tab.id != m_state.selectedID()) choices.append(tab);
    return choices;
}

// --- Tab strip

QList<BrowserWorkspaceModel::TabRun> BrowserWorkspaceModel::tabRuns() const {
    // orderedGroups() sets the order of the runs and has to name each group in use, with an empty
    // string for ungrouped tabs, because a name missing from runOf would look up as index 0. With
    // groups "Work" and "", and tabs a (Work), b (none), c (Work), the runs are Work: a, c and
    // then "": b. The ungrouped run can't be collapsed.
    const QStringList groups = m_state.orderedGroups();
    QList<TabRun> runs;
    runs.reserve(groups.size());
    QHash<QString, qsizetype> runOf;
    for (const auto& group : groups) {
        runOf.insert(group, runs.size());
        runs.append({group, {}, !group.isEmpty() && m_state.collapsedTabGroups().contains(group)});
    }
    for (const auto& tab : m_state.tabs()) runs[runOf.value(m_state.tabGroups().value(tab.id))].tabs.append(tab);
    return runs;
}

// Maps a name to 0 to 5, so a group needs no stored colour: a hash of 20 gives 20 % 6 = 2. Two
// groups may share an index.
int BrowserWorkspaceModel::groupColorIndex(const QString& group) {
    // Unsigned, so no hash value has a magnitude that does not fit.
    return int(quint64(qHash(group)) % 6);
}

QString BrowserWorkspaceModel::groupOf(const QString& tabID) const { return m_state.tabGroups().value(tabID); }

void BrowserWorkspaceModel::removeFromGroup(const QString& tabID) { m_state.assignGroup(tabID, std::nullopt); }

void BrowserWorkspaceModel::ungroup(const QString& group) {
    if (group.isEmpty()) return;
    // The ids are gathered first because removing a tab from its group changes the store that the
    // loop reads.
    QStringList members;
    for (const auto& tab : m_state.tabs())
        if (groupOf(tab.id) == group) members.append(tab.id);
    for (const auto& id : members) removeFromGroup(id);
}

// An empty m_groupBeingRenamed is what marks the alert as creating rather than renaming; the
// title, the button text and confirmGroupAlert() all go by it. The signal is sent even if the
// alert is already up, since the target tab may differ.
void BrowserWorkspaceModel::beginNewGroup(const QString& tabID) {
    m_groupTargetTab = tabID;
    m_newTabGroupName.clear();
    m_groupBeingRenamed.clear();
    m_createTabGroup = true;
    emit changed();
}

void BrowserWorkspaceModel::beginRenameGroup(const QString& group) {
    m_newTabGroupName = group;
    m_groupBeingRenamed = group;
    // The target becomes the group's first tab, or stays empty if the group has none. Confirming a
    // rename goes by the old group name, not by this tab.
    m_groupTargetTab.clear();
    for (const auto& tab : m_state.tabs()) {
        if (groupOf(tab.id) != group) continue;
        m_groupTargetTab = tab.id;
        break;
    }
    m_createTabGroup = true;
    emit changed();
}

QString BrowserWorkspaceModel::groupAlertTitle() const {
    return m_groupBeingRenamed.isEmpty() ? QStringLiteral("Create tab group") : QStringLiteral("Rename tab group");
}

QString BrowserWorkspaceModel::groupAlertConfirmText() const {
    return m_groupBeingRenamed.isEmpty() ? QStringLiteral("Create group") : QStringLiteral("Save name");
}

void BrowserWorkspaceModel::confirmGroupAlert() {
    // The alert's state is copied and closed before the store is touched, so code that reacts to
    // the store change no longer finds the alert open. Typing " Work " while renaming "Job" calls
    // renameGroup("Job", "Work").
    const QString name = m_newTabGroupName.trimmed();
    const QString renamed = m_groupBeingRenamed;
    m_groupBeingRenamed.clear();
    m_createTabGroup = false;
    // A blank name takes the tab out of its group rather than making a nameless one.
    if (!renamed.isEmpty()) m_state.renameGroup(renamed, name);
    else m_state.assignGroup(m_groupTargetTab, name);
    emit changed();
}

// The typed name and target tab are left behind; both begin methods overwrite them.
void BrowserWorkspaceModel::cancelGroupAlert() {
    m_groupBeingRenamed.clear();
    m_createTabGroup = false;
    emit changed();
}

// --- Bookmarks and collections

void BrowserWorkspaceModel::setCollectionFilter(const QString& filter) {
    if (m_collectionFilter == filter) return;
    m_collectionFilter = filter;
    emit changed();
}

void BrowserWorkspaceModel::setBookmarkSearch(const QString& search) {
    if (m_bookmarkSearch == search) return;
    m_bookmarkSearch = search;
    emit changed();
}

QList<WexaSavedSite> BrowserWorkspaceModel::visibleBookmarks() const {
    return visibleBookmarks(m_state.saved(), m_collectionFilter, m_bookmarkSearch);
}

// A site must pass both tests: its collection equals the filter exactly, case included, and the
// search occurs in its title, URL, tags or note. An empty search passes every site, and the order
// of `saved` is kept.
QList<WexaSavedSite> BrowserWorkspaceModel::visibleBookmarks(const QList<WexaSavedSite>& saved, const QString& filter,
                                                             const QString& search) {
    const bool everyCollection = filter == allCollections;
    // Case folded as it goes, without a lowered copy of every field; the
    // matcher prepares the search once for the thousands of fields it reads.
    const QStringMatcher matcher(search, Qt::CaseInsensitive);
    const auto contains = [&](const QString& text) { return matcher.indexIn(text) >= 0; };
    // Tags are tried one by one first. Joining them costs a new string, so it is done only when a
    // space in the search could span two tags: "news da" matches the tags "news" and "daily".
    const auto tagsContain = [&](const QStringList& tags) {
        for (const auto& tag : tags)
            if (contains(tag)) return true;
        // A search across tags, as they read joined by spaces.
        return tags.size() > 1 && search.contains(QLatin1Char(' ')) && contains(tags.join(QLatin1Char(' ')));
    };
    QList<WexaSavedSite> visible;
    for (const auto& site : saved) {
        if (!everyCollection && site.collection != filter) continue;
        if (!search.isEmpty() && !contains(site.title) && !contains(site.url) && !tagsContain(site.tags) &&
            !contains(site.note))
            continue;
        visible.append(site);
    }
    return visible;
}

QList<WexaSavedSite> BrowserWorkspaceModel::collectionLinks(const QString& title) const {
    // Unlike the exact collection filter, "news" also finds links saved under "News" here.
    QList<WexaSavedSite> links;
    for (const auto& site : m_state.saved())
        if (site.collection.compare(title, Qt::CaseInsensitive) == 0) links.append(site);
    return links;
}

QList<WexaSavedSite> BrowserWorkspaceModel::favorites() const {
    QList<WexaSavedSite> links;
    for (const auto& site : m_state.saved())
        if (site.collection == u"Favorites" && site.id != WexaBrowserTabs::homeTabID) links.append(site);
    return links;
}

void BrowserWorkspaceModel::beginNewCollection() {
    m_newCollectionName.clear();
    m_createCollection = true;
    emit changed();
}

void BrowserWorkspaceModel::confirmNewCollection() {
    m_createCollection = false;
    m_state.ensureCollection(m_newCollectionName);
    // Switches the bookmarks list to the new collection. The filter is compared exactly, so "
    // Recipes " has to become "Recipes".
    m_collectionFilter = m_newCollectionName.trimmed();
    emit changed();
}

void BrowserWorkspaceModel::cancelNewCollection() { set(m_createCollection, false); }

// --- Sheets

QString BrowserWorkspaceModel::editorInitialTitle() const {
    const auto tab = m_state.current();
    return tab ? tab->title : QStringLiteral("Saved page");
}

QString BrowserWorkspaceModel::editorInitialURL() const {
    const auto tab = m_state.current();
    return tab ? tab->url : m_state.address();
}

void BrowserWorkspaceModel::privatePressed() {
    // Locking happens at once, while opening only raises the flag for the gate.
    if (m_state.isPrivateMode()) m_state.lockPrivateMode();
    else setShowPrivateGate(true);
}

// --- Zoom

QString BrowserWorkspaceModel::zoomText(double zoom) {
    // Rounds rather than cuts, because 1.15 * 100 falls just below 115 in a double and would read
    // 114%.
    return QString::number(qint64(std::round(zoom * 100))) + QLatin1Char('%');
}

// Read from the settings on each call, so a value written through another instance is seen at the
// next read.
double BrowserWorkspaceModel::magnifierWidth() const { return magnifierWidthSetting.read(m_settings); }
double BrowserWorkspaceModel::magnifierHeight() const { return magnifierHeightSetting.read(m_settings); }
double BrowserWorkspaceModel::magnifierPower() const { return magnifierPowerSetting.read(m_settings); }

void BrowserWorkspaceModel::write(const Setting<double>& setting, double value) {
    // An unchanged value is neither written nor announced. changed() comes from this instance
    // only.
    if (setting.stored(m_settings) == value) return;
    setting.write(m_settings, value);
    emit changed();
}

void BrowserWorkspaceModel::setMagnifierWidth(double width) { write(magnifierWidthSetting, width); }
void BrowserWorkspaceModel::setMagnifierHeight(double height) { write(magnifierHeightSetting, height); }
void BrowserWorkspaceModel::setMagnifierPower(double power) { write(magnifierPowerSetting, power); }

QString BrowserWorkspaceModel::sizeText(double value) { return QString::number(qint64(std::trunc(value))); }

// One decimal is kept for whole powers too: 2 reads "2.0×".
QString BrowserWorkspaceModel::powerText(double power) { return QString::number(power, 'f', 1) + QChar(0x00D7); }

}  // namespace nubo
