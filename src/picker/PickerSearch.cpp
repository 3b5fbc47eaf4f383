/*
 * Runs the picker's search over one list of positions, the store's shortcuts followed by its
 * collection records. restart clears the rows and calls loadMore, which queues scanStep; each step
 * examines groups until the page is full, the lists end or its time is used up, and then finishes
 * or queues the next step. Each examined item passes the collection filters and the query before
 * it is appended to the results. The generation number ties queued steps to the scan that started
 * them, and m_scanIndex carries the position from one page to the next.
 */
#include "picker/PickerSearch.h"

#include <QElapsedTimer>

#include "core/BuiltInCollections.h"
#include "core/CollectionDefinition.h"
#include "core/CollectionRecord.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "core/MathExpression.h"
#include "core/ShortcutBatchRequest.h"
#include "core/TriggerGrammar.h"
#include "picker/PickerSettings.h"

#include <QMetaObject>

#include <string_view>

namespace nubo {

namespace {

// The form in which batch requests compare codes: lower-cased, without one
// leading "/" or "\" and without one type suffix.
QString canonicalKey(const QString& code) {
    QString key = code.toLower();
    if (key.startsWith(u'/') || key.startsWith(u'\\'))
        key.remove(0, 1);
    key.chop(typeSuffixLength(key));
    return key;
}

// The null character keeps the two parts apart: without it, key "ab" in collection "c" and key "a"
// in collection "bc" would give the same entry.
QString keyIndexEntry(const QString& key, const QString& collection) {
    return key.toCaseFolded() + QChar(u'\0') + collection.toCaseFolded();
}

// A clip in several collections gets one entry for each, so a record is matched whichever of them
// it names. The function works on its argument alone, which lets it run away from the main thread.
QSet<QString> makeKeyIndex(const QList<Clip>& clips) {
    QSet<QString> index;
    index.reserve(clips.size());
    for (const Clip& clip : clips) {
        index.insert(keyIndexEntry(clip.key, clip.group));
        if (clip.groups) {
            for (const QString& name : *clip.groups)
                index.insert(keyIndexEntry(clip.key, name));
        }
    }
    return index;
}

template <typename Item>
ShortcutTextIndex makeTextIndex(const QList<Item>& items) {
    return ShortcutTextIndex(items);
}

Clip calculationRow(double value) {
    const QString result = MathExpression::formatted(value);
    // With a text, no files and directMediaPaste false, isMediaFirst is false for this row, so it
    // is treated as text.
    return Clip{.key = QStringLiteral("= ") + result,
                .name = QStringLiteral("Calculation result"),
                .text = result,
                .group = QStringLiteral("Calculator"),
                .files = {},
                .directMediaPaste = false,
                .isMathResult = true};
}

// The field is stored before the signal goes out, so a slot that reads the property sees the new
// value. An equal value emits nothing, which also stops two properties that update each other from
// looping.
template <typename T, typename Signal>
void assign(PickerSearch* search, T& field, const T& value, Signal changed) {
    if (field == value)
        return;
    field = value;
    emit(search->*changed)();
}

}  // namespace

PickerSearch::PickerSearch(QObject* parent) : PickerSearch(Defaults::shared(), parent) {}

PickerSearch::PickerSearch(Defaults& defaults, QObject* parent)
    : QObject(parent), m_defaults(defaults),
      m_keyIndex(makeKeyIndex,
                 [this] {
                     // The wait is cleared before the scan resumes, because scanStep may have to
                     // register a new one if the shortcuts changed again. The token check drops a
                     // wait whose scan has been replaced.
                     if (const auto waiting = std::exchange(m_waitingForKeyIndex, std::nullopt)) {
                         const auto [token, target] = *waiting;
                         if (token == m_generation)
                             scanStep(token, target);
                     }
                 }),
      m_clipTextIndex(makeTextIndex<Clip>, nullptr),
      m_recordTextIndex(makeTextIndex<CollectionRecord>, nullptr) {
    m_showHiddenCollections = pickerSettings::showHiddenCollections.read(m_defaults);
    m_collection = pickerSettings::collection.stored(m_defaults).value_or(allCollections);
    m_reindexTimer.setSingleShot(true);
    m_reindexTimer.setInterval(reindexDelayMs);
    connect(&m_reindexTimer, &QTimer::timeout, this, [this] {
        // m_followedDb is a QPointer and turns null when the store is destroyed, which can happen
        // while the timer is running.
        if (m_followedDb)
            buildIndexes(*m_followedDb);
    });
}

PickerSearch::~PickerSearch() = default;

void PickerSearch::restart(DB& db, const QString& /*collection*/) {
    // Steps still queued for the previous scan carry an older token and return without touching
    // the state reset below.
    ++m_generation;
    m_waitingForKeyIndex.reset();
    // Loading and exhausted must both be false before loadMore is called, since it returns at once
    // if either is set.
    setLoading(false);
    if (!m_results.isEmpty()) {
        m_results.clear();
        emit resultsChanged();
    }
    m_scanIndex = 0;
    setExhausted(false);

    if (MathExpression::looksLikeExpression(m_value)) {
        // A calculation never scans: it is one row or none.
        if (const std::optional<double> result = MathExpression::evaluate(m_value))
            appendResult(calculationRow(*result));
        setExhausted(true);
        return;
    }
    loadMore(db);
}

void PickerSearch::loadMore(DB& db) {
    if (m_isLoading || m_isExhausted)
        return;
    const quint64 token = ++m_generation;
    // The target counts the rows of earlier pages too: with 5 rows listed the scan runs until
    // there are 10, or until the items end.
    const qsizetype target = m_results.size() + pageSize;
    m_scanDb = &db;
    // Definitions may have changed since the last page, so categories are looked up afresh for
    // each scan.
    m_categories.clear();
    followStore(db);
    buildIndexes(db);   // this scan matches field by field until they are ready
    setLoading(true);
    // The first step is queued rather than called, so loadMore returns before it adds a row. With
    // this object as context, Qt drops the call if the search is destroyed first.
    QMetaObject::invokeMethod(this, [this, token, target] { scanStep(token, target); },
                              Qt::QueuedConnection);
}

void PickerSearch::buildIndexes(const DB& db) {
    // The key index serves only to leave out records that a shortcut already stands for, so
    // without records it is not built.
    if (!db.collectionRecords().isEmpty())
        m_keyIndex.build(db.clips());   // ready long before the shortcuts are through
    if (m_textIndexEnabled) {
        m_clipTextIndex.build(db.clips());
        m_recordTextIndex.build(db.collectionRecords());
    }
}

void PickerSearch::followStore(DB& db) {
    if (m_followedDb == &db)
        return;
    // Removes only the old store's connections to the timer, so its later changes no longer
    // trigger a rebuild here.
    if (m_followedDb)
        m_followedDb->disconnect(&m_reindexTimer);
    m_followedDb = &db;
    // Starting a running timer restarts it: changes at 0, 100 and 200 ms lead to one rebuild at
    // 450 ms.
    connect(&db, &DB::clipsChanged, &m_reindexTimer, qOverload<>(&QTimer::start));
    connect(&db, &DB::collectionRecordsChanged, &m_reindexTimer, qOverload<>(&QTimer::start));
}

void PickerSearch::scanStep(quint64 token, qsizetype target) {
    if (token != m_generation)
        return;   // a newer restart or loadMore owns the search now
    DB* db = m_scanDb;
    if (!db) {
        // The store went away: there is nothing left to examine for this scan.
        setLoading(false);
        return;
    }
    // The lists are read again in every step, since the store may change between two of them. If
    // they have shrunk below m_scanIndex, the scan simply finishes.
    const QList<Clip>& clips = db->clips();
    const qsizetype total = clips.size() + db->collectionRecords().size();
    if (m_results.size() >= target || m_scanIndex >= total) {
        finishScan(token);
        return;
    }

    // Groups of items follow each other until the step has used its time
    // budget: one step never holds the main thread for long, and a large
    // profile is not paced by the event queue.
    QElapsedTimer clock;
    clock.start();
    while (m_scanIndex < total) {
        if (m_scanIndex >= clips.size() && !m_keyIndex.readyFor(clips)) {
            // Records need the shortcut key index; resume when it is built.
            m_keyIndex.build(clips);
            // No further step is queued here; the key index's callback continues the scan. Loading
            // stays true meanwhile, so loadMore does nothing, while a restart discards the wait.
            m_waitingForKeyIndex = std::pair{token, target};
            return;
        }
        if (examineGroup(*db, target)) {
            finishScan(token);
            return;
        }
        // The clock is read after a group, so even a budget of 0 examines one group per step and
        // the scan still moves forward.
        if (clock.nsecsElapsed() >= m_stepBudgetNs)
            break;
    }
    // Finishes at once when the last group has been examined, instead of queuing one more step
    // just to find that out.
    if (m_scanIndex >= total) {
        finishScan(token);
        return;
    }
    QMetaObject::invokeMethod(this, [this, token, target] { scanStep(token, target); },
                              Qt::QueuedConnection);
}

// Examines the next group of the shortcuts or of the records: through their
// text index, the rows up to the next match within one window, so rows that
// do not match cost nothing; otherwise stepSize rows matched field by field.
// True once the page is full.
bool PickerSearch::examineGroup(const DB& db, qsizetype target) {
    const qsizetype clipCount = db.clips().size();
    const bool inClips = m_scanIndex < clipCount;
    // Positions run across both lists, while each text index counts from the start of its own.
    // With 100 shortcuts and 20 records, position 105 gives first 100 and end 120, so the search
    // in the record index starts at 5.
    const qsizetype first = inClips ? 0 : clipCount;
    const qsizetype end = inClips ? clipCount : clipCount + db.collectionRecords().size();
    if (const ShortcutTextIndex* index = textIndexAt(db, m_scanIndex)) {
        // Capped at the end of the current list, so a window never reaches from the shortcuts into
        // the records, which have an index of their own.
        const qsizetype to = std::min(end, m_scanIndex + textIndexWindow);
        const QByteArray& needle = query().indexQuery;
        const qsizetype match = index->firstMatch(std::string_view(needle.constData(), size_t(needle.size())),
                                                  m_scanIndex - first, to - first);
        // No row in the window matches, so the scan skips all of it, up to 1024 rows in one group.
        if (match < 0) {
            m_scanIndex = to;
            return false;
        }
        // Moves past the match before it is examined, so a row that the filters reject is not
        // found again. With first 100 and match 7, position 107 is examined and the scan goes on
        // at 108.
        m_scanIndex = first + match + 1;
        return examine(db, first + match, true) && m_results.size() >= target;
    }
    const qsizetype groupEnd = std::min(end, m_scanIndex + stepSize);
    while (m_scanIndex < groupEnd) {
        // The position advances even for the row that fills the page, so the next page starts
        // right after it.
        if (examine(db, m_scanIndex++, false) && m_results.size() >= target)
            return true;
    }
    return false;
}

bool PickerSearch::examine(const DB& db, qsizetype position, bool textMatched) {
    const qsizetype clipCount = db.clips().size();
    return position < clipCount ? examineClip(db.clips().at(position), textMatched)
                                : examineRecord(db.collectionRecords().at(position - clipCount), textMatched);
}

void PickerSearch::finishScan(quint64 token) {
    if (token != m_generation)
        return;
    const DB* db = m_scanDb;
    // Also true when the page was filled by the very last item, which spares a further loadMore
    // that would find nothing. It is set before loading ends, so a slot on isLoadingChanged
    // already reads the final value.
    if (db)
        setExhausted(m_scanIndex >= db->clips().size() + db->collectionRecords().size());
    setLoading(false);
}

// The filters apply even when the text index has found the row, because textMatched only replaces
// the comparison with the query.
bool PickerSearch::examineClip(const Clip& clip, bool textMatched) {
    static const QStringList none;
    if (!passesCollectionFilters(clip.group, clip.groups ? *clip.groups : none, *m_scanDb)
        || !(textMatched || matches(clip.key, clip.name, clip.text)))
        return false;
    appendResult(clip);
    return true;
}

// Relies on scanStep having made sure that the key index is ready for the current shortcuts before
// a group of records is examined; the lookup below uses its result without a null check.
bool PickerSearch::examineRecord(const CollectionRecord& record, bool textMatched) {
    static const QStringList none;
    if (!passesCollectionFilters(record.collection, none, *m_scanDb))
        return false;
    // The row is only built for a record that is listed: every row gets a
    // fresh identity, and most records examined are not listed.
    m_recordKey.resize(0);
    // Index entries hold shortcut keys as saved, apart from case, so the slash must be there:
    // alias "sig" becomes "/sig" and matches a saved "/SIG", but not a saved "sig".
    m_recordKey += u'/';
    m_recordKey += record.alias;
    writeRecordRowText(record, m_recordText);
    if (!textMatched && !matches(m_recordKey, record.name, m_recordText))
        return false;
    // A saved shortcut with the record's code in the record's collection
    // stands for the record.
    if (m_keyIndex.readyFor(m_scanDb->clips())->contains(keyIndexEntry(m_recordKey, record.collection)))
        return false;
    // A record that has files but no values gets directMediaPaste, which makes isMediaFirst true
    // for its row even if it has a text.
    appendResult(Clip{.key = QString(m_recordKey),
                      .name = record.name,
                      .text = QString(m_recordText),
                      .group = record.collection,
                      .files = record.files,
                      .directMediaPaste = record.values.isEmpty() && !record.files.isEmpty()});
    return true;
}

// Runs for every item examined, so it allocates nothing: the scan shares the
// heap with the key index build on the worker thread.
bool PickerSearch::passesCollectionFilters(const QString& primary, const QStringList& further,
                                           const DB& db) {
    const auto anyCollection = [&](auto&& test) {
        return test(primary) || std::any_of(further.cbegin(), further.cend(), test);
    };
    const QStringList& hidden = db.hiddenCollections();
    const auto isHidden = [&](const QString& name) { return hidden.contains(name, Qt::CaseInsensitive); };
    // Showing only hidden collections takes precedence over m_showHiddenCollections. In either
    // branch one fitting collection is enough: a shortcut in hidden "A" and visible "B" is listed
    // both when only hidden ones are shown and when they are left out.
    if (m_showHiddenOnly) {
        if (!anyCollection(isHidden))
            return false;
    } else if (!m_showHiddenCollections && !hidden.isEmpty()) {
        if (!anyCollection([&](const QString& name) { return !isHidden(name); }))
            return false;
    }
    // Category and collection are tested independently, so two different collections of the same
    // shortcut may satisfy them.
    if (m_category != allCategories
        && !anyCollection([&](const QString& name) {
               return categoryOf(name, db).compare(m_category, Qt::CaseInsensitive) == 0;
           }))
        return false;
    if (m_collection != allCollections
        && !anyCollection([&](const QString& name) {
               return name.compare(m_collection, Qt::CaseInsensitive) == 0;
           }))
        return false;
    return true;
}

// The result refers into m_categories and may become invalid with the next insertion, so use it at
// once, as the filter does. Names that differ only in case get separate cache entries but find the
// same definition.
const QString& PickerSearch::categoryOf(const QString& collection, const DB& db) {
    if (const auto it = m_categories.constFind(collection); it != m_categories.cend())
        return *it;
    const CollectionDefinition* definition = nullptr;
    for (const CollectionDefinition& each : db.collectionDefinitions()) {
        if (each.name.compare(collection, Qt::CaseInsensitive) == 0) {
            definition = &each;
            break;
        }
    }
    return *m_categories.insert(collection, collectionCategory(collection, definition));
}

const PickerSearch::Query& PickerSearch::query() {
    // The cache is keyed by the text itself, so setValue need not reset it. The returned reference
    // lasts until query() is called after the value has changed.
    if (m_query && m_query->value == m_value)
        return *m_query;
    auto q = std::make_unique<Query>();
    q->value = m_value;
    const QString trimmed = m_value.trimmed();
    // A blank query lists every row that passes the filters. Here and for a batch request
    // indexQuery stays empty, which makes textIndexAt return null and sends the scan through
    // matches().
    if (trimmed.isEmpty()) {
        q->matchesAll = true;
    } else if (const std::optional<ShortcutBatchRequest> request = parseBatchTrigger(trimmed)) {
        // Codes written differently, such as "/Sig" and "\sig", end up as one entry.
        QSet<QString> keys;
        for (const QString& key : request->keys)
            keys.insert(canonicalKey(key));
        q->batchKeys = std::move(keys);
    } else {
        q->base = parseStyledTrigger(trimmed).base;
        q->matcher = QStringMatcher(q->base, Qt::CaseInsensitive);
        q->indexQuery = ShortcutTextIndex::searchableQuery(q->base);
    }
    m_query = std::move(q);
    return *m_query;
}

bool PickerSearch::matches(const QString& key, const QString& name, const QString& text) {
    const Query& q = query();
    if (q.matchesAll)
        return true;
    // A batch request compares whole codes only; a hit in the name or the text does not count.
    if (q.batchKeys)
        return q.batchKeys->contains(canonicalKey(key));
    // An empty pattern would be found at the start of any string, so a trigger without a base has
    // to be turned away here.
    if (q.base.isEmpty())
        return false;
    return q.matcher.indexIn(key) >= 0 || q.matcher.indexIn(name) >= 0 || q.matcher.indexIn(text) >= 0;
}

// Asked anew for each group, so a scan that began field by field switches to the index as soon as
// it is ready.
const ShortcutTextIndex* PickerSearch::textIndexAt(const DB& db, qsizetype position) {
    if (!m_textIndexEnabled || query().indexQuery.isEmpty())
        return nullptr;
    return position < db.clips().size() ? m_clipTextIndex.readyFor(db.clips())
                                        : m_recordTextIndex.readyFor(db.collectionRecords());
}

bool PickerSearch::textIndexReady(const DB& db) const {
    return m_clipTextIndex.readyFor(db.clips()) && m_recordTextIndex.readyFor(db.collectionRecords());
}

void PickerSearch::appendResult(Clip row) {
    // The signal goes out for each row, so rows can appear before their page is complete.
    m_results.append(std::move(row));
    emit resultsChanged();
}

void PickerSearch::setLoading(bool on) { assign(this, m_isLoading, on, &PickerSearch::isLoadingChanged); }
void PickerSearch::setExhausted(bool on) { assign(this, m_isExhausted, on, &PickerSearch::isExhaustedChanged); }

// The setters for the query and the filters do not start a search; the listed rows stay as they
// are until restart is called.
void PickerSearch::setValue(const QString& value) { assign(this, m_value, value, &PickerSearch::valueChanged); }
void PickerSearch::setCategory(const QString& category) {
    assign(this, m_category, category, &PickerSearch::categoryChanged);
}
void PickerSearch::setImageMode(bool on) { assign(this, m_imageMode, on, &PickerSearch::imageModeChanged); }
void PickerSearch::setImageReferencePaths(const QStringList& paths) {
    assign(this, m_imageReferencePaths, paths, &PickerSearch::imageReferencePathsChanged);
}
void PickerSearch::setImagePromptText(const QString& text) {
    assign(this, m_imagePromptText, text, &PickerSearch::imagePromptTextChanged);
}
void PickerSearch::setShowHiddenCollections(bool on) {
    // Stored before the signal, so a slot that reads the setting finds the new value. The same
    // order is kept in setCollection.
    pickerSettings::showHiddenCollections.write(m_defaults, on);
    assign(this, m_showHiddenCollections, on, &PickerSearch::showHiddenCollectionsChanged);
}
void PickerSearch::forgetFilters() {
    setCategory(allCategories);
    setShowHiddenOnly(false);
}

void PickerSearch::setShowHiddenOnly(bool on) {
    assign(this, m_showHiddenOnly, on, &PickerSearch::showHiddenOnlyChanged);
}
void PickerSearch::setRewriteMode(bool on) { assign(this, m_rewriteMode, on, &PickerSearch::rewriteModeChanged); }
void PickerSearch::setRewriteText(const QString& text) {
    assign(this, m_rewriteText, text, &PickerSearch::rewriteTextChanged);
}
void PickerSearch::setRewriteRemoveCount(int count) {
    assign(this, m_rewriteRemoveCount, count, &PickerSearch::rewriteRemoveCountChanged);
}
void PickerSearch::setPromptMode(bool on) { assign(this, m_promptMode, on, &PickerSearch::promptModeChanged); }
void PickerSearch::setPromptText(const QString& text) {
    assign(this, m_promptText, text, &PickerSearch::promptTextChanged);
}
void PickerSearch::setExpandedPrompt(const std::optional<QString>& source, const QString& expanded) {
    // Source and expansion are set first, so that a slot on promptTextChanged that calls
    // promptOwnText gets the answer for the new prompt.
    m_promptSource = source;
    m_promptExpanded = expanded;
    setPromptText(expanded);
}
std::optional<QString> PickerSearch::promptOwnText() const {
    // After "hi @team" was expanded to "hi all", this returns "hi @team"; once the prompt is
    // edited to "hi all!", it returns that text. The check for an empty expansion makes an empty
    // prompt return empty text, not the stored source.
    if (!m_promptExpanded.isEmpty() && m_promptText == m_promptExpanded) return m_promptSource;
    return m_promptText;
}
void PickerSearch::setPromptSummary(const QString& text) {
    assign(this, m_promptSummary, text, &PickerSearch::promptSummaryChanged);
}
void PickerSearch::setPromptReferencePaths(const QStringList& paths) {
    assign(this, m_promptReferencePaths, paths, &PickerSearch::promptReferencePathsChanged);
}
void PickerSearch::setPromptRemoveCount(int count) {
    assign(this, m_promptRemoveCount, count, &PickerSearch::promptRemoveCountChanged);
}
void PickerSearch::setPromptStatus(const QString& text) {
    assign(this, m_promptStatus, text, &PickerSearch::promptStatusChanged);
}
void PickerSearch::setPromptAutoRewritePending(bool on) {
    assign(this, m_promptAutoRewritePending, on, &PickerSearch::promptAutoRewritePendingChanged);
}
void PickerSearch::setCollection(const QString& collection) {
    pickerSettings::collection.write(m_defaults, collection);
    assign(this, m_collection, collection, &PickerSearch::collectionChanged);
}

}  // namespace nubo
