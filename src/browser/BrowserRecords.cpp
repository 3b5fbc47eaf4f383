/*
 * Turns tabs, saved links, collections and whole workspaces into JSON and back. Writing has two
 * routes: toJson builds Qt objects, while the encode functions produce the bytes of whole lists,
 * which encodeArchive joins into one object. Reading goes from archiveFromJson through the list
 * decoders to the single-record decoders, which return an absent value for a record they cannot
 * accept. Key names are spelled out separately in toJson, encodeSavedSites and the decoders, so a
 * renamed or added field has to be changed in all of them together.
 */
#include "browser/BrowserRecords.h"

#include "core/ClipArrayWriter.h"
#include "core/CollectionDefinition.h"
#include "core/JsonStrings.h"
#include "core/ParallelJsonArray.h"

#include <QJsonDocument>
#include <QUuid>

namespace nubo {

namespace {


// One fixed id serves both the start-page tab and the default favorite, and empty() selects the
// tab by it.
const QString homeID = QStringLiteral("wexa-default-home");

// A key that is absent gives the fallback; one of another type fails the record.
bool optionalString(const QJsonObject& object, const char* key, QString& out) {
    // value() gives Undefined for an absent key. A stored null is a value of another type, so it
    // fails the record instead of keeping what `out` already holds.
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined()) return true;
    if (!value.isString()) return false;
    out = value.toString();
    return true;
}

// Decodes the half-open range [begin, end); an `end` of -1 stands for the array's size. An element
// whose decoder returns absent only raises `skipped`, so items plus skipped add up to the range's
// length.
template <typename T, typename Decode>
DecodedList<T> decodeEach(const QJsonArray& array, Decode decode, qsizetype begin = 0, qsizetype end = -1) {
    if (end < 0) end = array.size();
    DecodedList<T> list;
    list.items.reserve(end - begin);
    for (qsizetype i = begin; i < end; ++i) {
        if (auto item = decode(array.at(i))) list.items.append(std::move(*item));
        else ++list.skipped;
    }
    return list;
}

}  // namespace

QString newBrowserID() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

WexaBrowserTab homeTab() {
    return {homeID, QStringLiteral("Home"), startPageAddress};
}

WexaSavedSite defaultFavorite() {
    return {homeID, QStringLiteral("DuckDuckGo"), browserFallbackAddress, {}, QString(), QStringLiteral("Favorites")};
}

// The default favorite refers to this collection by its title. The id is random at each call, so
// the title has to stay the same text as in defaultFavorite() and in the default of WexaSavedSite.
WexaBrowserCollection favoritesCollection() {
    WexaBrowserCollection collection;
    collection.title = QStringLiteral("Favorites");
    return collection;
}

BrowserWorkspaceArchive BrowserWorkspaceArchive::empty() {
    BrowserWorkspaceArchive archive;
    archive.tabs = {homeTab()};
    archive.saved = {defaultFavorite()};
    archive.selectedID = homeID;
    archive.collections = {favoritesCollection()};
    return archive;
}

QJsonObject toJson(const WexaBrowserTab& tab) {
    return {{QStringLiteral("id"), tab.id}, {QStringLiteral("title"), tab.title}, {QStringLiteral("url"), tab.url}};
}

QJsonObject toJson(const WexaSavedSite& site) {
    return {{QStringLiteral("id"), site.id},
            {QStringLiteral("title"), site.title},
            {QStringLiteral("url"), site.url},
            {QStringLiteral("tags"), QJsonArray::fromStringList(site.tags)},
            {QStringLiteral("note"), site.note},
            {QStringLiteral("collection"), site.collection}};
}

QJsonObject toJson(const WexaBrowserCollection& collection) {
    return {{QStringLiteral("id"), collection.id},
            {QStringLiteral("title"), collection.title},
            {QStringLiteral("createdAt"), referenceDateSeconds(collection.createdAt)}};
}

QJsonObject toJson(const BrowserWorkspaceArchive& archive) {
    QJsonArray tabs, saved, collections;
    for (const auto& tab : archive.tabs) tabs.append(toJson(tab));
    for (const auto& site : archive.saved) saved.append(toJson(site));
    for (const auto& collection : archive.collections) collections.append(toJson(collection));
    QJsonObject groups;
    for (auto it = archive.tabGroups.cbegin(); it != archive.tabGroups.cend(); ++it) groups.insert(it.key(), *it);
    return {{QStringLiteral("tabs"), tabs},
            {QStringLiteral("saved"), saved},
            {QStringLiteral("selectedID"), archive.selectedID},
            {QStringLiteral("collections"), collections},
            {QStringLiteral("tabGroups"), groups},
            {QStringLiteral("collapsedTabGroups"), QJsonArray::fromStringList(archive.collapsedTabGroups)},
            {QStringLiteral("splitEnabled"), archive.splitEnabled},
            {QStringLiteral("secondaryID"), archive.secondaryID}};
}

QByteArray encodeTabs(const QList<WexaBrowserTab>& tabs) {
    return ParallelJsonArray::encode(tabs, [](const WexaBrowserTab& tab) { return toJson(tab); });
}

// Written straight from the records: a workspace of 10,000 saved links is
// rewritten on every change, and QJsonObjects made that the slowest part.
QByteArray encodeSavedSites(const QList<WexaSavedSite>& saved) {
    QByteArray out;
    // An estimate of 160 bytes a link plus the two brackets: 10,000 links reserve 1,600,002 bytes
    // at once. Longer records still fit, as the array grows when needed.
    out.reserve(saved.size() * 160 + 2);
    out.append('[');
    for (qsizetype i = 0; i < saved.size(); ++i) {
        const WexaSavedSite& site = saved[i];
        // The comma goes before a record, except the first, so none trails the last. String values
        // get no quotes here: appendJsonString has to write them.
        out.append(i ? ",{\"id\":" : "{\"id\":");
        appendJsonString(out, site.id);
        out.append(",\"title\":");
        appendJsonString(out, site.title);
        out.append(",\"url\":");
        appendJsonString(out, site.url);
        out.append(",\"tags\":[");
        for (qsizetype t = 0; t < site.tags.size(); ++t) {
            if (t) out.append(',');
            appendJsonString(out, site.tags[t]);
        }
        out.append("],\"note\":");
        appendJsonString(out, site.note);
        out.append(",\"collection\":");
        appendJsonString(out, site.collection);
        out.append('}');
    }
    out.append(']');
    return out;
}

QByteArray encodeCollections(const QList<WexaBrowserCollection>& collections) {
    return ParallelJsonArray::encode(collections, [](const WexaBrowserCollection& c) { return toJson(c); });
}

// An empty `savedJson` means "not given", and archive.saved is encoded; a caller whose own list is
// empty passes "[]". Given bytes are spliced in without parsing, so they have to be one complete
// JSON array.
QByteArray encodeArchive(const BrowserWorkspaceArchive& archive, const QByteArray& savedJson) {
    // The small members through one document; the lists, which can be long, spliced in.
    QJsonObject rest = toJson(BrowserWorkspaceArchive{{}, {}, archive.selectedID, {}, archive.tabGroups,
                                                      archive.collapsedTabGroups, archive.splitEnabled,
                                                      archive.secondaryID});
    // toJson wrote these three as empty arrays. Left in, they would appear twice in the object
    // once the real lists are added below.
    rest.remove(QStringLiteral("tabs"));
    rest.remove(QStringLiteral("saved"));
    rest.remove(QStringLiteral("collections"));
    QByteArray out = QJsonDocument(rest).toJson(QJsonDocument::Compact);
    // Drops the closing brace so that more members can follow: "tabGroups":{}} becomes
    // "tabGroups":{},"collections":[...]. Five keys always remain in `rest`, so the comma that
    // starts the next piece has a member before it.
    out.chop(1);
    out += ",\"collections\":" + encodeCollections(archive.collections) + ",\"saved\":" +
           (savedJson.isEmpty() ? encodeSavedSites(archive.saved) : savedJson) + ",\"tabs\":" + encodeTabs(archive.tabs) +
           '}';
    return out;
}

// toObject() on a value that is no object gives an empty one, so the lookups can run before the
// type is tested.
std::optional<WexaBrowserTab> tabFromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue title = object.value(QLatin1String("title"));
    const QJsonValue url = object.value(QLatin1String("url"));
    if (!value.isObject() || !id.isString() || !title.isString() || !url.isString()) return std::nullopt;
    // Tabs saved while the start page had its former address still open it.
    const QString address = url.toString() == QLatin1String("wexa://home") ? startPageAddress : url.toString();
    return WexaBrowserTab{id.toString(), title.toString(), address};
}

// Starts from a record filled with fallbacks and overwrites what the object holds, so {} decodes
// to a link titled "Saved link" at the fallback address in "Favorites". The fallback id comes from
// newBrowserID(), so a stored link without an id gets a different one each time it is read.
std::optional<WexaSavedSite> savedSiteFromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    WexaSavedSite site;
    site.title = QStringLiteral("Saved link");
    site.url = browserFallbackAddress;
    if (!optionalString(object, "id", site.id) || !optionalString(object, "title", site.title) ||
        !optionalString(object, "url", site.url) || !optionalString(object, "note", site.note) ||
        !optionalString(object, "collection", site.collection))
        return std::nullopt;
    // No tags key leaves the list empty; a value that jsonStrings() does not accept costs the
    // whole link, not just its tags.
    const QJsonValue tags = object.value(QLatin1String("tags"));
    if (!tags.isUndefined()) {
        auto list = jsonStrings(tags);
        if (!list) return std::nullopt;
        site.tags = *list;
    }
    return site;
}

std::optional<WexaBrowserCollection> collectionFromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue title = object.value(QLatin1String("title"));
    const auto created = dateFromReferenceSeconds(object.value(QLatin1String("createdAt")));
    if (!value.isObject() || !id.isString() || !title.isString() || !created) return std::nullopt;
    return WexaBrowserCollection{id.toString(), title.toString(), *created};
}

DecodedList<WexaBrowserTab> tabsFromJson(const QJsonArray& array) {
    return decodeEach<WexaBrowserTab>(array, tabFromJson);
}

DecodedList<WexaSavedSite> savedSitesFromJson(const QJsonArray& array) {
    // Long lists are decoded in parallel runs; the order stays as stored.
    const int parts = ParallelJsonArray::partsFor(array.size());
    // One slot per run, made before the work starts: a run writes only to its own slot, so no lock
    // is needed. The list must not be resized or copied while the runs are working.
    QList<DecodedList<WexaSavedSite>> runs(parts);
    ParallelJsonArray::run(parts, [&](int part) {
        // Multiplying before dividing makes a run end exactly where the next begins, and the last
        // one at the array's size: 10 links in 3 parts give 0 to 3, 3 to 6 and 6 to 10, upper
        // bounds excluded.
        const qsizetype begin = array.size() * part / parts;
        const qsizetype end = array.size() * (part + 1) / parts;
        runs[part] = decodeEach<WexaSavedSite>(array, savedSiteFromJson, begin, end);
    });
    DecodedList<WexaSavedSite> list;
    list.items.reserve(array.size());
    // Joining by part number, not by which run finished first, is what keeps the stored order.
    for (auto& run : runs) {
        list.items.append(std::move(run.items));
        list.skipped += run.skipped;
    }
    return list;
}

DecodedList<WexaBrowserCollection> collectionsFromJson(const QJsonArray& array) {
    return decodeEach<WexaBrowserCollection>(array, collectionFromJson);
}

// Strict about the frame, lenient about the contents: text that does not parse, or a key that is
// missing or of the wrong type, gives no archive at all, while a damaged list element is just left
// out.
std::optional<BrowserWorkspaceArchive> archiveFromJson(const QByteArray& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue tabs = object.value(QLatin1String("tabs"));
    const QJsonValue saved = object.value(QLatin1String("saved"));
    const QJsonValue selected = object.value(QLatin1String("selectedID"));
    const QJsonValue collections = object.value(QLatin1String("collections"));
    const QJsonValue groups = object.value(QLatin1String("tabGroups"));
    const auto collapsed = jsonStrings(object.value(QLatin1String("collapsedTabGroups")));
    const QJsonValue split = object.value(QLatin1String("splitEnabled"));
    const QJsonValue secondary = object.value(QLatin1String("secondaryID"));
    if (!tabs.isArray() || !saved.isArray() || !selected.isString() || !collections.isArray() || !groups.isObject() ||
        !collapsed || !split.isBool() || !secondary.isString())
        return std::nullopt;
    BrowserWorkspaceArchive archive;
    // Only the items are kept; a caller that needs the skipped counts has to use the list decoders
    // itself.
    archive.tabs = tabsFromJson(tabs.toArray()).items;
    archive.saved = savedSitesFromJson(saved.toArray()).items;
    archive.selectedID = selected.toString();
    archive.collections = collectionsFromJson(collections.toArray()).items;
    const QJsonObject groupObject = groups.toObject();
    for (auto it = groupObject.begin(); it != groupObject.end(); ++it)
        if (it.value().isString()) archive.tabGroups.insert(it.key(), it.value().toString());
    archive.collapsedTabGroups = *collapsed;
    archive.splitEnabled = split.toBool();
    archive.secondaryID = secondary.toString();
    return archive;
}

}  // namespace nubo
