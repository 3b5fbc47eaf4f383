#pragma once

#include "core/Clip.h"

#include <QList>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace nubo {

class Pasteboard;
class RowThumbnailCache;
class ShortcutListModel;
class ShortcutSelection;

// The "Live & dynamic" page under its header: the shortcuts whose expansion
// changes at paste time, the live values they can use, the shared search, the
// selection toolbar and the paged rows. The list and selection are the
// window's; the page only shows them and sends the user's actions out.
class LiveWorkspacePage : public QWidget {
    Q_OBJECT
public:
    static inline const QString liveGroup = QStringLiteral("Live & dynamic");
    static inline const QString liveValues = QStringLiteral(
        "{{date}}  {{time}}  {{datetime}}  {{weekday}}  {{month}}  {{year}}  {{unix}}  {{uuid}}  {{clipboard}}  "
        "{{worldclock:Asia/Kolkata}}  {{worldclock:London}}  {{worldclock:New York}}  {{worldclock:Tokyo}}");

    // `pasteboard` receives a row's "Copy expansion"; may be null.
    LiveWorkspacePage(ShortcutListModel& list, ShortcutSelection& selection, Pasteboard* pasteboard,
                      QWidget* parent = nullptr);

signals:
    void newShortcutRequested(const QString& group);
    void editRequested(const nubo::Clip& clip);
    void deleteRequested(const nubo::Clip& clip);
    void shareRequested(const QList<nubo::Clip>& clips, const QString& title);
    void renameSelectedRequested();
    void shareSelectedRequested();
    void moveSelectedRequested();

private:
    QWidget* buildValues();
    QWidget* buildSearchRow();
    void showList();
    void showRows();

    ShortcutListModel& m_list;
    ShortcutSelection& m_selection;
    Pasteboard* m_pasteboard = nullptr;
    RowThumbnailCache* m_thumbnails = nullptr;
    QLabel* m_count = nullptr;
    QVBoxLayout* m_rows = nullptr;
};

}  // namespace nubo
