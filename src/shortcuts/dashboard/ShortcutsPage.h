#pragma once

#include "core/Clip.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace nubo {

class Pasteboard;
class RowThumbnailCache;
class ShortcutListModel;
class ShortcutManagementToolbar;
class ShortcutSelection;
class StatCard;

// The "My shortcuts" page under its section header: the stat cards, the live-values strip,
// search and actions, filters with the selection toolbar, and the paged list.
// The page keeps no state: filters, page and selection live in the models.
class ShortcutsPage : public QWidget {
    Q_OBJECT
public:
    // `pasteboard` receives a row's "Copy expansion"; may be null.
    ShortcutsPage(ShortcutListModel& list, ShortcutSelection& selection, Pasteboard* pasteboard,
                  QWidget* parent = nullptr);
    ~ShortcutsPage() override;

signals:
    void importCSVRequested();
    void importSharedRequested();
    void exportCSVRequested();
    void pasteManyRequested();
    void bulkMediaRequested();
    void newShortcutRequested(const QString& group);
    void editRequested(const nubo::Clip& clip);
    void deleteRequested(const nubo::Clip& clip);
    void shareRequested(const QList<nubo::Clip>& clips, const QString& title);
    void renameSelectedRequested();
    void shareSelectedRequested();
    void moveSelectedRequested();

private:
    QWidget* buildStats();
    QWidget* buildLiveValues();
    QWidget* buildSearchRow();
    QWidget* buildFilterPanel();
    QWidget* buildListBlock();
    void showFilters();
    void showList();
    void showRows();

    ShortcutListModel& m_list;
    ShortcutSelection& m_selection;
    Pasteboard* m_pasteboard = nullptr;
    RowThumbnailCache* m_thumbnails = nullptr;

    StatCard* m_shortcutCount = nullptr;
    QLineEdit* m_search = nullptr;
    ShortcutManagementToolbar* m_toolbar = nullptr;
    QCheckBox* m_showHidden = nullptr;
    QComboBox* m_category = nullptr;
    QComboBox* m_collection = nullptr;
    QPushButton* m_clear = nullptr;
    QLabel* m_heading = nullptr;
    QWidget* m_pageBar = nullptr;
    QLabel* m_pageText = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    bool m_showingFilters = false;
};

}  // namespace nubo
