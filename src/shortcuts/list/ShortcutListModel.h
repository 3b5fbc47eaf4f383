#pragma once

#include "core/Clip.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

namespace nubo {

class DB;

// The one filtered, paged list of shortcuts that the shortcut pages show, with
// the "My shortcuts" filters. Filtering runs in the background on copies; a
// result is applied only when no newer refresh started meanwhile.
class ShortcutListModel : public QObject {
    Q_OBJECT
public:
    static constexpr int shortcutPageSize = 50;
    // Changes of the shortcut list closer together than this start one refresh.
    static constexpr int clipsSettleMs = 140;
    static inline const QString allCollections = QStringLiteral("All collections");
    static inline const QString allCategories = QStringLiteral("All categories");
    static inline const QString myShortcuts = QStringLiteral("My shortcuts");

    // Everything one refresh filters with, copied on the main thread.
    struct Snapshot {
        QList<Clip> clips = {};
        QStringList hidden = {};
        QString query = {};
        QString section = {};
        QString collection = {};
        QString category = {};
        bool includeHidden = false;
        QHash<QString, QString> categoryByCollection = {};   // lowercased name -> category
        // Positions in `clips` that hold every answer: those of an earlier
        // query this one narrows, so a keystroke scans only what is still listed.
        std::optional<QList<qsizetype>> within = std::nullopt;
    };
    // Pure: run on a background thread. The positions in `snapshot.clips` of the visible shortcuts.
    static QList<qsizetype> filterVisiblePositions(const Snapshot& snapshot);
    static QList<Clip> filterVisibleClips(const Snapshot& snapshot);
    // Starts the background work of one refresh (it gives positions in the
    // snapshot's shortcuts); replaceable so tests decide when and in which
    // order results arrive.
    using FilterRunner = std::function<QFuture<QList<qsizetype>>(Snapshot)>;

    explicit ShortcutListModel(DB& db, QObject* parent = nullptr);

    DB& db() const { return m_db; }
    void setFilterRunner(FilterRunner runner) { m_runner = std::move(runner); }

    QString section() const { return m_section; }
    // A new section starts on page 0; "Collections" also empties the shared search.
    void setSection(const QString& section);
    QString collectionFilter() const { return m_collectionFilter; }
    void setCollectionFilter(const QString& collection);
    // The collection manager saved `names` (or the hidden ones): a filter on a
    // collection that is gone (spelled exactly) or now hidden shows all again.
    void collectionsSaved(const QStringList& names);
    void hiddenCollectionsSaved();

    QString shortcutCollectionFilter() const { return m_shortcutCollectionFilter; }
    QString shortcutsCategoryFilter() const { return m_shortcutsCategoryFilter; }
    bool showHiddenInShortcuts() const { return m_showHiddenInShortcuts; }
    void chooseCategory(const QString& category);
    void chooseCollection(const QString& collection);
    void setShowHiddenInShortcuts(bool show);
    void clearFilters();
    bool filtersActive() const;
    // A sign-out: the next account's pages start with every shortcut listed,
    // on the first page, whatever the last one filtered on.
    void forgetFilters();

    QStringList shortcutsCollectionCategories() const;
    QStringList shortcutsCollectionOptions() const;

    int currentPage() const { return m_currentPage; }
    static int pageCount(int total);
    void previousPage();
    void nextPage();

    qsizetype visibleCount() const { return m_visiblePositions.size(); }
    // A copy of the whole visible list; pages ask for visibleCount() and pagedClips().
    QList<Clip> visibleClips() const;
    QList<Clip> pagedClips() const;
    int listFilterGeneration() const { return m_listFilterGeneration; }

    void refreshVisibleClips();

signals:
    void visibleClipsChanged();
    void currentPageChanged(int page);
    void filtersChanged();
    void sectionChanged(const QString& section);
    void collectionFilterChanged(const QString& collection);

private:
    QString categoryOf(const QString& name) const;
    bool isHidden(const QString& name) const;
    void setPage(int page);
    void resetPageAndRefresh();

    DB& m_db;
    FilterRunner m_runner;
    QTimer m_clipsSettle;
    QString m_section = QStringLiteral("Dashboard");
    QString m_collectionFilter = allCollections;
    QString m_shortcutCollectionFilter = allCollections;
    QString m_shortcutsCategoryFilter = allCategories;
    bool m_showHiddenInShortcuts = false;
    int m_currentPage = 0;
    // The visible list as positions in the shortcuts it was filtered from
    // (shared with the store, never copied), and what it was filtered with.
    QList<Clip> m_visibleSource;
    QList<qsizetype> m_visiblePositions;
    std::optional<Snapshot> m_visibleFilter;
    int m_listFilterGeneration = 0;
};

}  // namespace nubo
