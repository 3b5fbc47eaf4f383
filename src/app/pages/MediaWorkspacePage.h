#pragma once

#include "core/Clip.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace nubo {

class EmptyStateView;
class ShortcutListModel;
class ShortcutSelection;

// The "Sound & media" page under its header: every shortcut with attachments
// as a card of previews, with the bulk media and new-shortcut actions, the
// shared search, the selection toolbar and the page bar. The list and the
// selection are the window's; actions go out as signals.
class MediaWorkspacePage : public QWidget {
    Q_OBJECT
public:
    static inline const QString mediaGroup = QStringLiteral("Sound & media");
    MediaWorkspacePage(ShortcutListModel& list, ShortcutSelection& selection, QWidget* parent = nullptr);

    // "<attachments> attachments · <shortcuts> shortcuts" for a visible list.
    static QString countText(const QList<Clip>& visible);

signals:
    void bulkMediaRequested();
    void newShortcutRequested(const QString& group);
    void editRequested(const nubo::Clip& clip);
    void renameSelectedRequested();
    void shareSelectedRequested();
    void moveSelectedRequested();

private:
    QWidget* buildActions();
    QWidget* buildSearchRow();
    void showList();
    void showCards();

    ShortcutListModel& m_list;
    ShortcutSelection& m_selection;
    QLabel* m_count = nullptr;
    EmptyStateView* m_empty = nullptr;
    QVBoxLayout* m_cards = nullptr;
};

}  // namespace nubo
