#pragma once

#include "core/Clip.h"
#include "core/CollectionRecord.h"
#include "picker/PickerSearchIndex.h"
#include "picker/ShortcutTextIndex.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringMatcher>
#include <QTimer>

#include <memory>
#include <optional>

namespace nubo {

class DB;
class Defaults;

// The observable state behind the floating picker: the typed query, the
// filters, the rows found so far and the fields of the picker's command modes.
// The search never scans the whole profile at once: each loadMore() finds up to
// five more rows in small steps queued on the main event loop, so typing and
// drawing stay responsive over a profile of any size. A plain query looks
// rows up in folded text indexes, built once per list off the main thread, so
// rows that do not match cost nothing. Main thread only.
class PickerSearch : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY categoryChanged)
    Q_PROPERTY(bool imageMode READ imageMode WRITE setImageMode NOTIFY imageModeChanged)
    Q_PROPERTY(QStringList imageReferencePaths READ imageReferencePaths WRITE setImageReferencePaths NOTIFY imageReferencePathsChanged)
    Q_PROPERTY(QString imagePromptText READ imagePromptText WRITE setImagePromptText NOTIFY imagePromptTextChanged)
    Q_PROPERTY(bool showHiddenCollections READ showHiddenCollections WRITE setShowHiddenCollections NOTIFY showHiddenCollectionsChanged)
    Q_PROPERTY(bool showHiddenOnly READ showHiddenOnly WRITE setShowHiddenOnly NOTIFY showHiddenOnlyChanged)
    Q_PROPERTY(bool rewriteMode READ rewriteMode WRITE setRewriteMode NOTIFY rewriteModeChanged)
    Q_PROPERTY(QString rewriteText READ rewriteText WRITE setRewriteText NOTIFY rewriteTextChanged)
    Q_PROPERTY(int rewriteRemoveCount READ rewriteRemoveCount WRITE setRewriteRemoveCount NOTIFY rewriteRemoveCountChanged)
    Q_PROPERTY(bool promptMode READ promptMode WRITE setPromptMode NOTIFY promptModeChanged)
    Q_PROPERTY(QString promptText READ promptText WRITE setPromptText NOTIFY promptTextChanged)
    Q_PROPERTY(QString promptSummary READ promptSummary WRITE setPromptSummary NOTIFY promptSummaryChanged)
    Q_PROPERTY(QStringList promptReferencePaths READ promptReferencePaths WRITE setPromptReferencePaths NOTIFY promptReferencePathsChanged)
    Q_PROPERTY(int promptRemoveCount READ promptRemoveCount WRITE setPromptRemoveCount NOTIFY promptRemoveCountChanged)
    Q_PROPERTY(QString promptStatus READ promptStatus WRITE setPromptStatus NOTIFY promptStatusChanged)
    Q_PROPERTY(bool promptAutoRewritePending READ promptAutoRewritePending WRITE setPromptAutoRewritePending NOTIFY promptAutoRewritePendingChanged)
    Q_PROPERTY(QString collection READ collection WRITE setCollection NOTIFY collectionChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isExhausted READ isExhausted NOTIFY isExhaustedChanged)

public:
    static inline const QString allCategories = QStringLiteral("All categories");
    static inline const QString allCollections = QStringLiteral("All collections");

    // Rows asked for by one loadMore(); items matched one by one, or looked up
    // in a text index, between two looks at the clock.
    static constexpr qsizetype pageSize = 5;
    static constexpr qsizetype stepSize = 5;
    static constexpr qsizetype textIndexWindow = 1024;
    // A burst of store changes is indexed once, this long after the last.
    static constexpr int reindexDelayMs = 250;
    // The most one queued scan step spends before yielding to the event loop.
    static constexpr qint64 defaultStepBudgetNs = 1'000'000;

    // Reads the two picker settings once, from `defaults` (Defaults::shared()
    // when none is given); later changes of the filters are written back there.
    explicit PickerSearch(QObject* parent = nullptr);
    explicit PickerSearch(Defaults& defaults, QObject* parent = nullptr);
    ~PickerSearch() override;

    // Starts afresh for the current query and filters: any running scan ends,
    // the rows are cleared; a calculation yields its one row, anything else
    // loads the first page. The collection argument is not read: the filter is
    // always `collection()`.
    void restart(DB& db, const QString& collection = {});
    // Finds up to five more rows; does nothing while a scan runs or once
    // everything has been examined.
    void loadMore(DB& db);

    const QString& value() const { return m_value; }
    void setValue(const QString& value);
    const QString& category() const { return m_category; }
    void setCategory(const QString& category);
    bool imageMode() const { return m_imageMode; }
    void setImageMode(bool on);
    const QStringList& imageReferencePaths() const { return m_imageReferencePaths; }
    void setImageReferencePaths(const QStringList& paths);
    const QString& imagePromptText() const { return m_imagePromptText; }
    void setImagePromptText(const QString& text);
    bool showHiddenCollections() const { return m_showHiddenCollections; }
    void setShowHiddenCollections(bool on);   // also stored as a setting
    bool showHiddenOnly() const { return m_showHiddenOnly; }
    void setShowHiddenOnly(bool on);
    // A sign-out: the next account starts on every category, hidden ones left out.
    void forgetFilters();
    bool rewriteMode() const { return m_rewriteMode; }
    void setRewriteMode(bool on);
    const QString& rewriteText() const { return m_rewriteText; }
    void setRewriteText(const QString& text);
    int rewriteRemoveCount() const { return m_rewriteRemoveCount; }
    void setRewriteRemoveCount(int count);
    bool promptMode() const { return m_promptMode; }
    void setPromptMode(bool on);
    const QString& promptText() const { return m_promptText; }
    void setPromptText(const QString& text);
    // Shows `expanded`, made from the user's own `source` by expanding its
    // mentions; no source when nothing in it is left to expand (an AI rewrite
    // of an expanded prompt).
    void setExpandedPrompt(const std::optional<QString>& source, const QString& expanded);
    // What the composer expands: the user's own text, never an expansion of
    // it. While the prompt still reads as the last expansion, that is the text
    // it was made from (none: nothing to expand); once edited, the edited text.
    std::optional<QString> promptOwnText() const;
    const QString& promptSummary() const { return m_promptSummary; }
    void setPromptSummary(const QString& text);
    const QStringList& promptReferencePaths() const { return m_promptReferencePaths; }
    void setPromptReferencePaths(const QStringList& paths);
    int promptRemoveCount() const { return m_promptRemoveCount; }
    void setPromptRemoveCount(int count);
    const QString& promptStatus() const { return m_promptStatus; }
    void setPromptStatus(const QString& text);
    bool promptAutoRewritePending() const { return m_promptAutoRewritePending; }
    void setPromptAutoRewritePending(bool on);
    const QString& collection() const { return m_collection; }
    void setCollection(const QString& collection);   // also stored under collectionKey

    const QList<Clip>& results() const { return m_results; }
    bool isLoading() const { return m_isLoading; }
    bool isExhausted() const { return m_isExhausted; }

    // Position of the next item to examine: the profile's shortcuts first,
    // then its collection records.
    qsizetype scanIndex() const { return m_scanIndex; }

signals:
    void valueChanged();
    void categoryChanged();
    void imageModeChanged();
    void imageReferencePathsChanged();
    void imagePromptTextChanged();
    void showHiddenCollectionsChanged();
    void showHiddenOnlyChanged();
    void rewriteModeChanged();
    void rewriteTextChanged();
    void rewriteRemoveCountChanged();
    void promptModeChanged();
    void promptTextChanged();
    void promptSummaryChanged();
    void promptReferencePathsChanged();
    void promptRemoveCountChanged();
    void promptStatusChanged();
    void promptAutoRewritePendingChanged();
    void collectionChanged();
    void resultsChanged();
    void isLoadingChanged();
    void isExhaustedChanged();

public:
    // 0 makes every step examine one group only (tests watch a scan mid-way).
    void setStepBudgetNs(qint64 budget) { m_stepBudgetNs = budget; }
    // Off makes every row be matched field by field (tests compare both ways).
    void setTextIndexEnabled(bool on) { m_textIndexEnabled = on; }
    // Whether the folded text indexes answer for the store's current
    // shortcuts and records.
    bool textIndexReady(const DB& db) const;

private:
    // The query as matching needs it, prepared once per query text.
    struct Query {
        QString value;
        bool matchesAll = false;
        std::optional<QSet<QString>> batchKeys;   // canonical codes of a batch request
        QString base;                             // the text to look for otherwise
        QStringMatcher matcher;                   // the base, ignoring case
        QByteArray indexQuery;                    // the base as the text indexes hold it; empty: not searchable
    };
    // Keys of saved shortcuts paired with each of their collections (both
    // case-folded): a record whose code and collection appear here is
    // represented by that shortcut and not listed again.
    using ShortcutKeyIndex = QSet<QString>;

    void scanStep(quint64 token, qsizetype target);
    void finishScan(quint64 token);
    bool examineGroup(const DB& db, qsizetype target);
    bool examine(const DB& db, qsizetype position, bool textMatched);
    bool examineClip(const Clip& clip, bool textMatched);
    bool examineRecord(const CollectionRecord& record, bool textMatched);
    bool passesCollectionFilters(const QString& primary, const QStringList& further, const DB& db);
    // Whether a row (its code, name and text) satisfies the query.
    bool matches(const QString& key, const QString& name, const QString& text);
    // The text index that answers for the rows at `position` under the
    // current query, or null when they are matched field by field.
    const ShortcutTextIndex* textIndexAt(const DB& db, qsizetype position);
    const Query& query();
    const QString& categoryOf(const QString& collection, const DB& db);
    // Starts whichever index builds the store's current lists need.
    void buildIndexes(const DB& db);
    void followStore(DB& db);
    void appendResult(Clip row);
    void setLoading(bool on);
    void setExhausted(bool on);

    Defaults& m_defaults;

    QString m_value;
    QString m_category = allCategories;
    bool m_imageMode = false;
    QStringList m_imageReferencePaths;
    QString m_imagePromptText;
    bool m_showHiddenCollections = false;
    bool m_showHiddenOnly = false;
    bool m_rewriteMode = false;
    QString m_rewriteText;
    int m_rewriteRemoveCount = 0;
    bool m_promptMode = false;
    QString m_promptText;
    std::optional<QString> m_promptSource;   // the user's text behind m_promptExpanded
    QString m_promptExpanded;   // the last expansion shown
    QString m_promptSummary;
    QStringList m_promptReferencePaths;
    int m_promptRemoveCount = 0;
    QString m_promptStatus;
    bool m_promptAutoRewritePending = false;
    QString m_collection = allCollections;
    QList<Clip> m_results;
    bool m_isLoading = false;
    bool m_isExhausted = false;

    qsizetype m_scanIndex = 0;
    qint64 m_stepBudgetNs = defaultStepBudgetNs;
    // Every restart and loadMore advances it; a scan step only acts while the
    // generation it was started with is still current.
    quint64 m_generation = 0;
    QPointer<DB> m_scanDb;

    std::unique_ptr<Query> m_query;
    QString m_recordKey;    // scratch buffers for the record being examined
    QString m_recordText;
    QHash<QString, QString> m_categories;   // per scan: collection name as spelt -> category

    // Records wait for the key index; until a text index is ready for its
    // list, those rows are matched field by field.
    PickerSearchIndex<Clip, ShortcutKeyIndex> m_keyIndex;
    std::optional<std::pair<quint64, qsizetype>> m_waitingForKeyIndex;   // token, target
    PickerSearchIndex<Clip, ShortcutTextIndex> m_clipTextIndex;
    PickerSearchIndex<CollectionRecord, ShortcutTextIndex> m_recordTextIndex;
    bool m_textIndexEnabled = true;
    // The store searched last: its changes are indexed at once, so the next
    // query after an edit finds the indexes ready.
    QPointer<DB> m_followedDb;
    QTimer m_reindexTimer;
};

}  // namespace nubo
