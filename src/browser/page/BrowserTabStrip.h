#pragma once

#include "browser/BrowserRecords.h"

#include <QIcon>
#include <QScrollArea>

class QMenu;

namespace nubo {

class BrowserWorkspaceModel;

// The top row of the Browser page: the tabs as capsules in runs by tab group,
// each named run under a coloured header that collapses it, then the new-tab
// button. Rebuilt from the store whenever its workspace changes.
class BrowserTabStrip : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int titleWidth = 130;
    static constexpr int compactTitleWidth = 78;

    explicit BrowserTabStrip(BrowserWorkspaceModel& model, QWidget* parent = nullptr);

    void rebuild();
    // A tab's and a group header's menus as they read when opened.
    void fillTabMenu(QMenu* menu, const QString& tabID);
    void fillGroupMenu(QMenu* menu, const QString& group);

private:
    QWidget* header(const QString& group, bool collapsed);
    QWidget* cell(const WexaBrowserTab& tab, const QString& group);

    BrowserWorkspaceModel& m_model;
    struct Icons {
        QIcon home, more, close;
    } m_icons;
};

}  // namespace nubo
