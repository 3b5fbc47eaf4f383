/*
 * Holds the state behind the marketplace page: search and category filters, which starter packs
 * are installed, and the publish form. Changes to shortcuts or collections start a background
 * count, whose newest result applyShelf takes over and announces. Visible packs and listings are
 * filtered anew on each call, so the filter setters only store a value and emit changed. Form
 * edits emit formChanged instead.
 */
#include "marketplace/MarketplaceModel.h"

#include "core/BuiltInCollections.h"
#include "core/DB.h"
#include "core/TriggerGrammar.h"
#include "core/WhenFinished.h"
#include "marketplace/MarketplaceStarterPacks.h"
#include "marketplace/MarketplaceStore.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace nubo {

namespace {

bool contains(const QString& text, const QString& part) { return text.contains(part, Qt::CaseInsensitive); }

}  // namespace

const QStringList& MarketplaceModel::categoryOptions() {
    // "All" is the value the filters below treat as no restriction; the other names are compared
    // ignoring case.
    static const QStringList options = {
        "All",        "Finance & Billing", "Sales & CRM",  "HR & People",        "Legal & Agreements",
        "Marketing",  "Creative & Media",  "Operations",   "Productivity",       "Collections & Data",
        "Utilities",  "Emoticons",         "GIFs"};
    return options;
}

const std::array<MarketplaceModel::Pack, 2>& MarketplaceModel::packs() {
    // The order matters: countShelf and isInstalled both take index 0 as the emoticons and index 1
    // as the GIFs.
    static const std::array<Pack, 2> list = {{
        {"emoticons", "Everyday Emoticons",
         "Ten handy reactions as fast text shortcuts. Try \\smile.e or \\laugh.e.",
         int(MarketplaceStarterPacks::emoticons().size()), "Emoticons", "face.smiling",
         QString::fromUtf8("\U0001F60A\U0001F602\U0001F970"), "smile laugh love wink cool"},
        {"gifs", "GIF Reactions", "Eight colorful animated GIF reactions. Try \\laugh.gif or \\smile.gif.",
         int(MarketplaceStarterPacks::gifs().size()), "GIFs", "film", QString::fromUtf8("\U0001F602\U0001F389\U0001F496"),
         "laugh smile heart dance clap wow thumbs up congrats"},
    }};
    return list;
}

MarketplaceModel::MarketplaceModel(DB& db, MarketplaceStore& store, QObject* parent)
    : QObject(parent), m_db(db), m_store(store) {
    connect(&m_db, &DB::clipsChanged, this, &MarketplaceModel::refreshFromStore);
    connect(&m_db, &DB::collectionsChanged, this, &MarketplaceModel::refreshFromStore);
    // Listings do not affect the count, so this only announces the change.
    connect(&m_store, &MarketplaceStore::listingsChanged, this, &MarketplaceModel::changed);
    refreshFromStore();
}

// Runs on a worker thread, so it works from its arguments and the fixed packs and touches no
// member state.
MarketplaceModel::Shelf MarketplaceModel::countShelf(const QList<Clip>& clips, const QStringList& collections) {
    // One pass over the shortcuts: the distinct collection names as spelled,
    // and the codes that could belong to a pack (".e" or ".gif" at the end).
    QSet<QString> spelled;
    QSet<QString> packCodes;
    for (const Clip& clip : clips) {
        spelled.insert(clip.group);
        if (clip.groups)
            for (const QString& group : *clip.groups) spelled.insert(group);
        if (clip.key.endsWith(QLatin1String(".e"), Qt::CaseInsensitive) ||
            clip.key.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive))
            packCodes.insert(clip.key.toLower());
    }
    QSet<QString> groups;
    // Lowercasing after the duplicates are gone handles each spelling once instead of once per
    // shortcut.
    for (const QString& name : std::as_const(spelled)) groups.insert(name.toLower());
    Shelf shelf;
    for (size_t i = 0; i < packs().size(); ++i) {
        const Pack& pack = packs()[i];
        const auto& rows = i == 0 ? MarketplaceStarterPacks::emoticons() : MarketplaceStarterPacks::gifs();
        // A pack counts as installed only when the code of every row is present; one deleted
        // shortcut makes it false. Both sides are lowercased, so "Smile.E" matches "smile.e".
        shelf.installed[i] = std::all_of(rows.begin(), rows.end(), [&](const MarketplaceStarterPacks::Row& row) {
            return packCodes.contains(collectionTrigger(u'/' + row.shortcut, pack.collection).toLower());
        });
    }
    // Keeps the order and spelling of the collection list and leaves out collections that no
    // shortcut is in.
    for (const QString& name : collections)
        if (groups.contains(name.toLower())) shelf.eligible.append(name);
    return shelf;
}

void MarketplaceModel::refreshFromStore() {
    // If a second change arrives while count 5 runs, the number becomes 6 and the result of 5 is
    // dropped on arrival, so an old count cannot overwrite a newer one.
    const quint64 generation = ++m_countGeneration;
    // The shortcuts and collections are read here, on the calling thread, and handed to the worker
    // as its own copies.
    whenFinished(QtConcurrent::run(&MarketplaceModel::countShelf, m_db.clips(), m_db.collections()), this,
                 [this, generation](Shelf shelf) {
                     if (generation != m_countGeneration) return;   // a newer count is coming
                     // Set before applyShelf, which may call applyFormDefaults; that would go on
                     // waiting if it still saw 0 here.
                     m_appliedGeneration = generation;
                     applyShelf(std::move(shelf));
                 });
}

void MarketplaceModel::applyShelf(Shelf shelf) {
    m_installed = shelf.installed;
    m_eligible = std::move(shelf.eligible);
    emit changed();
    // The flag is cleared as it is read, so the postponed defaults run once. applyFormDefaults
    // emits formChanged itself, hence the else.
    if (std::exchange(m_defaultsWaiting, false)) applyFormDefaults();
    else emit formChanged();
}

void MarketplaceModel::setSearch(const QString& search) {
    if (search == m_search) return;
    m_search = search;
    emit changed();
}

void MarketplaceModel::setCategory(const QString& category) {
    if (category == m_category) return;
    m_category = category;
    emit changed();
}

bool MarketplaceModel::isInstalled(const QString& pack) const { return m_installed[pack == u"emoticons" ? 0 : 1]; }

QList<MarketplaceModel::Pack> MarketplaceModel::visiblePacks() const {
    QList<Pack> visible;
    for (const Pack& pack : packs()) {
        const bool inCategory = m_category == u"All" || m_category.compare(pack.collection, Qt::CaseInsensitive) == 0;
        // Matches the collection name or the keywords: "love" finds only the emoticons, "smile"
        // finds both packs. An empty search matches everything.
        const bool found = m_search.isEmpty() || contains(pack.collection, m_search) || contains(pack.keywords, m_search);
        if (inCategory && found) visible.append(pack);
    }
    return visible;
}

QList<MarketplaceListing> MarketplaceModel::visibleListings() const {
    QList<MarketplaceListing> visible;
    for (const MarketplaceListing& listing : m_store.listings()) {
        // The category is derived from the listing's current title and collection, so it needs no
        // stored value to filter by.
        const bool inCategory = m_category == u"All" || m_category.compare(listing.category(), Qt::CaseInsensitive) == 0;
        const bool found = m_search.isEmpty() || contains(listing.title, m_search) ||
                           contains(listing.collection, m_search) || contains(listing.seller, m_search);
        if (inCategory && found) visible.append(listing);
    }
    return visible;
}

qsizetype MarketplaceModel::listingCount() const { return m_store.listings().size(); }

void MarketplaceModel::chooseCollection(const QString& collection) {
    if (collection == m_selectedCollection) return;
    m_selectedCollection = collection;
    // A title already present stays, whether it was typed or filled in by an earlier choice.
    if (m_listingTitle.isEmpty()) m_listingTitle = collection + QStringLiteral(" collection");
    emit formChanged();
}

void MarketplaceModel::setListingTitle(const QString& title) {
    if (title == m_listingTitle) return;
    m_listingTitle = title;
    emit formChanged();
}

void MarketplaceModel::setPrice(const QString& price) {
    if (price == m_price) return;
    m_price = price;
    emit formChanged();
}

void MarketplaceModel::applyFormDefaults() {
    // Until a first count has landed the eligible list says nothing about the profile, so the
    // request is remembered and applyShelf carries it out.
    if (m_appliedGeneration == 0) {
        m_defaultsWaiting = true;
        return;
    }
    // A chosen collection that is still eligible is kept; otherwise the first eligible one is
    // taken, or an empty name when there is none.
    if (m_selectedCollection.isEmpty() || !m_eligible.contains(m_selectedCollection))
        m_selectedCollection = m_eligible.value(0);
    if (m_listingTitle.isEmpty()) m_listingTitle = m_selectedCollection + QStringLiteral(" collection");
    emit formChanged();
}

QString MarketplaceModel::suggestedCategory() const { return suggestedWexaCategory(m_listingTitle, m_selectedCollection); }

// The price is tested for being readable, not for its value, so 0 passes. A title of spaces alone
// does not.
bool MarketplaceModel::publishAllowed() const { return parsePrice(m_price) && !m_listingTitle.trimmed().isEmpty(); }

std::optional<double> MarketplaceModel::parsePrice(const QString& text) {
    // Only plain decimal notation: no "inf", "nan" or hexadecimal, and a
    // number too large for a double (1e999) is no price either.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    // Commas are taken as grouping and dropped wherever they stand: "1,250.50" reads as 1250.5.
    QString plain = text;
    plain.remove(u',');
    if (!decimal.match(plain).hasMatch()) return std::nullopt;
    bool ok = false;
    // The C locale keeps the point as the decimal sign whatever the user's language settings are.
    const double value = QLocale::c().toDouble(plain, &ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

QString MarketplaceModel::priceText(double priceINR) {
    // Tested before rounding, so only an exact zero reads as free.
    if (priceINR == 0) return QStringLiteral("FREE");
    // Rounds to two decimals, 4.256 to 4.26; the shortest form then drops trailing zeros, and the
    // default locale supplies the separators.
    const double rounded = std::round(priceINR * 100) / 100;
    return QStringLiteral("\u20B9") + QLocale().toString(rounded, 'f', QLocale::FloatingPointShortest);
}

}  // namespace nubo
