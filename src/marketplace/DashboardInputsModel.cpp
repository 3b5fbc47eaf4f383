/*
 * Keeps one snapshot, m_inputs, up to date and sends it whole to the listeners of inputsChanged.
 * Store signals lead to countProfile(), which sets the plain totals at once and hands the
 * duplicate searches to a background thread; usage, listing, account and app list signals lead to
 * readCounters(). The two write separate fields and are followed by publish(), so a store change
 * gives one signal straight away and, unless a newer count overtakes it, a second one when the
 * searches end.
 */
#include "marketplace/DashboardInputsModel.h"

#include "collections/ClipGroups.h"
#include "collections/DuplicateDetection.h"
#include "core/DB.h"
#include "core/WhenFinished.h"
#include "core/Defaults.h"
#include "core/WexaAccountStore.h"
#include "marketplace/MarketplaceStore.h"
#include "trigger/TriggerContext.h"
#include "trigger/UsageMetrics.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtConcurrent>

#include <algorithm>

namespace nubo {

DashboardInputsModel::DashboardInputsModel(TriggerContext& window, DB& db, MarketplaceStore& marketplace,
                                           QObject* parent)
    : QObject(parent), m_window(window), m_db(db), m_marketplace(marketplace) {
    const auto recount = [this] {
        countProfile();
        publish();
    };
    const auto reread = [this] {
        readCounters();
        publish();
    };
    for (auto signal : {&DB::clipsChanged, &DB::collectionsChanged, &DB::collectionRecordsChanged,
                        &DB::hiddenCollectionsChanged})
        connect(&m_db, signal, this, recount);
    connect(&m_db, &DB::loadedChanged, this, recount);
    connect(&m_window, &TriggerContext::metricsRevisionChanged, this, reread);
    connect(&m_marketplace, &MarketplaceStore::listingsChanged, this, reread);
    if (m_window.account) connect(m_window.account, &WexaAccountStore::currentUsernameChanged, this, reread);
    connect(&m_window.defaults(), &Defaults::changed, this, [this, reread](const QString& key) {
        if (key == customAppsKey) reread();
    });
    // The first fill goes out without publish(): nothing can be connected during construction.
    // Readers take it from inputs(), where the duplicate counts keep their initial values until
    // the first search lands.
    countProfile();
    readCounters();
}

// All or nothing: ["a","b"] gives 2, but ["a",1] gives 0, as do an object and broken text.
qint64 DashboardInputsModel::customAppCount(const QString& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    if (!document.isArray()) return 0;
    const QJsonArray apps = document.array();
    const bool allNames = std::all_of(apps.begin(), apps.end(), [](const QJsonValue& app) { return app.isString(); });
    return allNames ? apps.size() : 0;
}

namespace {

// Counts extras, not groups: a group of three adds 2.
struct DuplicateCounts {
    qint64 collections = 0;
    qint64 shortcuts = 0;
};

bool isHiddenIn(const QStringList& hidden, const QString& name) { return hidden.contains(name, Qt::CaseInsensitive); }

DuplicateCounts countDuplicates(const QStringList& collections, const QList<Clip>& clips,
                                const QList<CollectionRecord>& records, const QStringList& hidden) {
    // The two searches are independent: the shortcut one runs beside the collection one.
    QFuture<qint64> shortcuts = QtConcurrent::run([&clips, &hidden] {
        // Only shortcuts that show in at least one visible collection take part
        // (all of them while nothing is hidden: the shared list, not a copy).
        QList<Clip> visible = clips;
        if (!hidden.isEmpty()) {
            visible = {};
            for (const Clip& clip : clips) {
                // One visible group is enough: with "Work" hidden, a clip in "Work" and "Home"
                // stays, one in "work" alone drops out.
                bool shown = false;
                forEachGroup(clip, [&](const QString& group) { shown = shown || !isHiddenIn(hidden, group); });
                if (shown) visible.append(clip);
            }
        }
        qint64 extra = 0;
        for (const DuplicateShortcutGroup& group : findDuplicateShortcuts(visible)) extra += group.clips.size() - 1;
        return extra;
    });
    DuplicateCounts counts;
    // Hidden collections do take part here: the lists go in unfiltered.
    for (const DuplicateCollectionGroup& group : findDuplicateCollections(collections, clips, records))
        counts.collections += group.collectionNames.size() - 1;
    // This wait also keeps the references captured by the task valid, so no return may be added
    // before it.
    counts.shortcuts = shortcuts.result();
    return counts;
}

}  // namespace

void DashboardInputsModel::countProfile() {
    const QStringList& hidden = m_db.hiddenCollections();
    m_inputs.shortcutCount = m_db.clips().size();
    m_inputs.collectionCount = std::count_if(m_db.collections().begin(), m_db.collections().end(),
                                             [&](const QString& name) { return !isHiddenIn(hidden, name); });
    // The duplicate searches take a large library hundreds of milliseconds:
    // they run over shared copies in the background, and only the newest counts.
    const quint64 generation = ++m_countGeneration;
    whenFinished(QtConcurrent::run(countDuplicates, m_db.collections(), m_db.clips(), m_db.collectionRecords(), hidden),
                 this, [this, generation](const DuplicateCounts& counts) {
                     // Two quick store changes start searches 4 and 5; whichever ends first, the
                     // result of 4 is dropped because the member already stands at 5.
                     if (generation != m_countGeneration) return;
                     m_inputs.duplicateCollectionCount = counts.collections;
                     m_inputs.duplicateShortcutCount = counts.shortcuts;
                     publish();
                 });
}

void DashboardInputsModel::readCounters() {
    const UsageMetrics metrics(m_window);
    // Has to be set before the listings are counted below, which compare sellers with this name.
    m_inputs.username = m_window.account ? m_window.account->currentUsername() : QString();
    m_inputs.backslashInvocations = metrics.value(UsageMetrics::backslashInvocations);
    m_inputs.shortcutsUsed = metrics.value(UsageMetrics::shortcutsUsed);
    m_inputs.sharePackages = metrics.value(UsageMetrics::sharePackages);
    m_inputs.liveOutputs = metrics.value(UsageMetrics::liveOutputs);
    // A missing key reads as an empty list, so it counts 0 apps.
    m_inputs.appsCreated =
        customAppCount(m_window.defaults().stringValue(customAppsKey).value_or(QStringLiteral("[]")));
    const QList<MarketplaceListing>& listings = m_marketplace.listings();
    m_inputs.collectionsPublished = std::count_if(listings.begin(), listings.end(), [this](const MarketplaceListing& l) {
        return l.seller.compare(m_inputs.username, Qt::CaseInsensitive) == 0;
    });
    m_inputs.revision = m_window.metricsRevision();
}

// Emits without comparing with the last snapshot, so listeners can receive equal values twice.
void DashboardInputsModel::publish() {
    emit inputsChanged(m_inputs);
}

}  // namespace nubo
