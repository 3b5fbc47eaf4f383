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

#include <QMetaObject>
#include <QtConcurrent/QtConcurrentRun>

namespace nubo {

namespace {

// Shortcuts looked through by one search of the text index: a few tens of
// microseconds, so a step still yields on time, and a page that fills early
// does not pay for searching far ahead.
constexpr qsizetype textIndexWindow = 256;

// The form in which batch requests compare codes: lower-cased, without one
// leading "/" or "\" and without one type suffix.
QString canonicalKey(const QString& code) {
    QString key = code.toLower();
    if (key.startsWith(u'/') || key.startsWith(u'\\'))
        key.remove(0, 1);
    key.chop(typeSuffixLength(key));
    return key;
}

QString keyIndexEntry(const QString& key, const QString& collection) {
    return key.toCaseFolded() + QChar(u'\0') + collection.toCaseFolded();
}

// A record's row text: its name, then one "field: value" line per field.
void writeRecordText(const CollectionRecord& record, QString& text) {
    text.resize(0);   // keeps the buffer: the scan reuses it for every record
    text += record.name;
    // QMap keeps the field names in ascending order of their UTF-16 units.
    for (auto it = record.values.cbegin(); it != record.values.cend(); ++it) {
        text += u'\n';
        text += it.key();
        text += QLatin1StringView(": ");
        text += it.value();
    }
}

Clip calculationRow(double value) {
    const QString result = MathExpression::formatted(value);
    return Clip{.key = QStringLiteral("= ") + result,
                .name = QStringLiteral("Calculation result"),
                .text = result,
                .group = QStringLiteral("Calculator"),
                .files = {},
                .directMediaPaste = false,
                .isMathResult = true};
}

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
    : QObject(parent), m_defaults(defaults) {
    m_showHiddenCollections = m_defaults.boolValue(showHiddenCollectionsKey).value_or(false);
    m_collection = m_defaults.stringValue(collectionKey).value_or(allCollections);
    m_keyIndexWatcher = new QFutureWatcher<std::shared_ptr<const ShortcutKeyIndex>>(this);
    connect(m_keyIndexWatcher, &QFutureWatcherBase::finished, this, [this] {
        if (m_keyIndexWatcher->future().isCanceled() || m_keyIndexWatcher->future().resultCount() == 0)
            return;
        m_keyIndex = m_keyIndexWatcher->result();
        m_keyIndexBuilding = false;
        if (const auto waiting = std::exchange(m_waitingForKeyIndex, std::nullopt)) {
            const auto [token, target] = *waiting;
            if (token == m_generation)
                scanStep(token, target);
        }
    });
    m_textIndexWatcher = new QFutureWatcher<std::shared_ptr<const ShortcutTextIndex>>(this);
    connect(m_textIndexWatcher, &QFutureWatcherBase::finished, this, [this] {
        if (m_textIndexWatcher->future().isCanceled() || m_textIndexWatcher->future().resultCount() == 0)
            return;
        m_textIndex = m_textIndexWatcher->result();
        ++m_textIndexGeneration;
        m_textIndexBuilding = false;
    });
}

PickerSearch::~PickerSearch() {
    // The index build only reads its own snapshot; let it finish rather than
    // leave a thread running into a destroyed watcher.
    m_keyIndexWatcher->waitForFinished();
    m_textIndexWatcher->waitForFinished();
}

void PickerSearch::restart(DB& db, const QString& /*collection*/) {
    ++m_generation;
    m_waitingForKeyIndex.reset();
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
    const qsizetype target = m_results.size() + pageSize;
    m_scanDb = &db;
    m_categories.clear();
    if (!db.collectionRecords().isEmpty() && !keyIndexReady(db))
        buildKeyIndex(db);   // ready long before the shortcuts are through
    if (m_textIndexEnabled && !shortcutTextIndexReady(db))
        buildTextIndex(db);   // this scan matches field by field; later ones use it
    setLoading(true);
    QMetaObject::invokeMethod(this, [this, token, target] { scanStep(token, target); },
                              Qt::QueuedConnection);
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
    const QList<Clip>& clips = db->clips();
    const QList<CollectionRecord>& records = db->collectionRecords();
    const qsizetype total = clips.size() + records.size();
    if (m_results.size() >= target || m_scanIndex >= total) {
        finishScan(token);
        return;
    }

    // Items are examined in groups of stepSize, and groups follow each other
    // until the step has used its time budget: one step never holds the main
    // thread for long, and a large profile is not paced by the event queue.
    QElapsedTimer clock;
    clock.start();
    while (m_scanIndex < total) {
        const qsizetype end = std::min(total, m_scanIndex + stepSize);
        while (m_scanIndex < end) {
            const qsizetype position = m_scanIndex;
            if (position >= clips.size() && !keyIndexReady(*db)) {
                // Records need the shortcut key index; resume when it is built.
                buildKeyIndex(*db);
                m_waitingForKeyIndex = std::pair{token, target};
                return;
            }
            ++m_scanIndex;
            const bool found = position < clips.size() ? examineClip(position, clips.at(position))
                                                        : examineRecord(records.at(position - clips.size()));
            if (found && m_results.size() >= target) {
                finishScan(token);
                return;
            }
        }
        if (clock.nsecsElapsed() >= m_stepBudgetNs)
            break;
    }
    if (m_scanIndex >= total) {
        finishScan(token);
        return;
    }
    QMetaObject::invokeMethod(this, [this, token, target] { scanStep(token, target); },
                              Qt::QueuedConnection);
}

void PickerSearch::finishScan(quint64 token) {
    if (token != m_generation)
        return;
    const DB* db = m_scanDb;
    if (db)
        setExhausted(m_scanIndex >= db->clips().size() + db->collectionRecords().size());
    setLoading(false);
}

bool PickerSearch::examineClip(qsizetype position, const Clip& clip) {
    static const QStringList none;
    if (!passesCollectionFilters(clip.group, clip.groups ? *clip.groups : none, *m_scanDb)
        || !matchesClip(position, clip))
        return false;
    appendResult(clip);
    return true;
}

bool PickerSearch::examineRecord(const CollectionRecord& record) {
    static const QStringList none;
    if (!passesCollectionFilters(record.collection, none, *m_scanDb))
        return false;
    // The row is only built for a record that is listed: every row gets a
    // fresh identity, and most records examined are not listed.
    m_recordKey.resize(0);
    m_recordKey += u'/';
    m_recordKey += record.alias;
    writeRecordText(record, m_recordText);
    if (!matches(m_recordKey, record.name, m_recordText))
        return false;
    // A saved shortcut with the record's code in the record's collection
    // stands for the record.
    if (m_keyIndex->contains(keyIndexEntry(m_recordKey, record.collection)))
        return false;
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
    if (m_showHiddenOnly) {
        if (!anyCollection(isHidden))
            return false;
    } else if (!m_showHiddenCollections && !hidden.isEmpty()) {
        if (!anyCollection([&](const QString& name) { return !isHidden(name); }))
            return false;
    }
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
    if (m_query && m_query->value == m_value)
        return *m_query;
    auto q = std::make_unique<Query>();
    q->value = m_value;
    const QString trimmed = m_value.trimmed();
    if (trimmed.isEmpty()) {
        q->matchesAll = true;
    } else if (const std::optional<ShortcutBatchRequest> request = parseBatchTrigger(trimmed)) {
        QSet<QString> keys;
        for (const QString& key : request->keys)
            keys.insert(canonicalKey(key));
        q->batchKeys = std::move(keys);
    } else {
        q->base = parseStyledTrigger(trimmed).base;
        q->matcher = QStringMatcher(q->base, Qt::CaseInsensitive);
        const QString folded = ShortcutTextIndex::folded(q->base);
        q->searchesTextIndex = ShortcutTextIndex::canSearch(folded);
        if (q->searchesTextIndex)
            q->foldedMatcher = QStringMatcher(folded, Qt::CaseSensitive);
    }
    m_query = std::move(q);
    m_textCursor = {};
    return *m_query;
}

bool PickerSearch::matches(const QString& key, const QString& name, const QString& text) {
    const Query& q = query();
    if (q.matchesAll)
        return true;
    if (q.batchKeys)
        return q.batchKeys->contains(canonicalKey(key));
    if (q.base.isEmpty())
        return false;
    return q.matcher.indexIn(key) >= 0 || q.matcher.indexIn(name) >= 0 || q.matcher.indexIn(text) >= 0;
}

// The shortcut at `position` of the scanned list, matched through the text
// index when it is ready for that list: shortcuts between two matches then
// cost nothing, where each would cost three case-insensitive searches.
bool PickerSearch::matchesClip(qsizetype position, const Clip& clip) {
    const Query& q = query();
    if (!q.searchesTextIndex || !m_textIndexEnabled || !shortcutTextIndexReady(*m_scanDb))
        return matches(clip.key, clip.name, clip.text);
    TextIndexCursor& cursor = m_textCursor;
    if (cursor.indexGeneration != m_textIndexGeneration || position < cursor.from || position >= cursor.to) {
        cursor.indexGeneration = m_textIndexGeneration;
        cursor.from = position;
        cursor.to = std::min(m_textIndex->size(), position + textIndexWindow);
        cursor.match = m_textIndex->firstMatch(q.foldedMatcher, cursor.from, cursor.to);
    } else if (cursor.match >= 0 && cursor.match < position) {
        // Past the last match found: look on from here within the same stretch.
        cursor.from = position;
        cursor.match = m_textIndex->firstMatch(q.foldedMatcher, cursor.from, cursor.to);
    }
    return cursor.match == position;
}

bool PickerSearch::shortcutTextIndexReady(const DB& db) const {
    return m_textIndex && m_textIndexClips.isSharedWith(db.clips());
}

bool PickerSearch::keyIndexReady(const DB& db) const {
    return m_keyIndex && m_keyIndexClips.isSharedWith(db.clips());
}

void PickerSearch::buildKeyIndex(const DB& db) {
    if (m_keyIndexClips.isSharedWith(db.clips()) && (m_keyIndex || m_keyIndexBuilding))
        return;
    // The outgoing index, its future and the old snapshot may be the last
    // owners of a whole profile's worth of strings: the worker releases them,
    // so the main thread never pays for freeing them.
    struct Outgoing {
        QList<Clip> clips;
        std::shared_ptr<const ShortcutKeyIndex> index;
        QFuture<std::shared_ptr<const ShortcutKeyIndex>> future;
    };
    auto outgoing = std::make_shared<Outgoing>(Outgoing{std::exchange(m_keyIndexClips, db.clips()),
                                                        std::exchange(m_keyIndex, nullptr),
                                                        m_keyIndexWatcher->future()});
    m_keyIndexWatcher->setFuture(QFuture<std::shared_ptr<const ShortcutKeyIndex>>());
    m_keyIndexBuilding = true;
    auto build = [clips = m_keyIndexClips, outgoing = std::move(outgoing)]() mutable {
        outgoing.reset();
        auto index = std::make_shared<ShortcutKeyIndex>();
        index->reserve(clips.size());
        for (const Clip& clip : clips) {
            index->insert(keyIndexEntry(clip.key, clip.group));
            if (clip.groups) {
                for (const QString& name : *clip.groups)
                    index->insert(keyIndexEntry(clip.key, name));
            }
        }
        return std::shared_ptr<const ShortcutKeyIndex>(std::move(index));
    };
    m_keyIndexWatcher->setFuture(QtConcurrent::run(std::move(build)));
}

void PickerSearch::buildTextIndex(const DB& db) {
    if (m_textIndexClips.isSharedWith(db.clips()) && (m_textIndex || m_textIndexBuilding))
        return;
    // As for the key index: the worker releases what it replaces.
    struct Outgoing {
        QList<Clip> clips;
        std::shared_ptr<const ShortcutTextIndex> index;
        QFuture<std::shared_ptr<const ShortcutTextIndex>> future;
    };
    auto outgoing = std::make_shared<Outgoing>(Outgoing{std::exchange(m_textIndexClips, db.clips()),
                                                        std::exchange(m_textIndex, nullptr),
                                                        m_textIndexWatcher->future()});
    m_textIndexWatcher->setFuture(QFuture<std::shared_ptr<const ShortcutTextIndex>>());
    m_textIndexBuilding = true;
    auto build = [clips = m_textIndexClips, outgoing = std::move(outgoing)]() mutable {
        outgoing.reset();
        return std::make_shared<const ShortcutTextIndex>(clips);
    };
    m_textIndexWatcher->setFuture(QtConcurrent::run(std::move(build)));
}

void PickerSearch::appendResult(Clip row) {
    m_results.append(std::move(row));
    emit resultsChanged();
}

void PickerSearch::setLoading(bool on) { assign(this, m_isLoading, on, &PickerSearch::isLoadingChanged); }
void PickerSearch::setExhausted(bool on) { assign(this, m_isExhausted, on, &PickerSearch::isExhaustedChanged); }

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
    m_defaults.setBool(showHiddenCollectionsKey, on);
    assign(this, m_showHiddenCollections, on, &PickerSearch::showHiddenCollectionsChanged);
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
    m_defaults.setString(collectionKey, collection);
    assign(this, m_collection, collection, &PickerSearch::collectionChanged);
}

}  // namespace nubo
