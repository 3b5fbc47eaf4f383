#pragma once

#include "browser/BrowserRecords.h"

#include <QHash>
#include <QIcon>
#include <QScrollArea>

#include <functional>

class QHBoxLayout;
class QMenu;
class QToolButton;

namespace nubo {

class BrowserWorkspaceModel;

// The top row of the Browser page: the tabs as capsules in runs by tab group,
// each named run under a coloured header that collapses it, then the new-tab
// button. Rebuilt from the store whenever its workspace changes, remaking
// only the cells whose look changed. A row wider than the strip scrolls
// sideways, by either wheel, and keeps the selected tab in view (with the
// new-tab button after a tab was added).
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

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Scrolls the selected tab into view, the new-tab button first when `added`.
    void reveal(bool added);
    QWidget* header(const QString& group, bool collapsed);
    QWidget* cell(const WexaBrowserTab& tab, const QString& group);

    // A header or tab cell with the look it was made for.
    struct Part {
        QWidget* widget = nullptr;
        QString look;
    };
    QWidget* reuse(QHash<QString, Part>& kept, const QString& id, const QString& look,
                   const std::function<QWidget*()>& make);
    static void retire(QWidget* widget);

    BrowserWorkspaceModel& m_model;
    QHBoxLayout* m_row = nullptr;
    QToolButton* m_add = nullptr;
    QHash<QString, Part> m_parts;   // by "tab:" id or "group:" name
    QString m_revealedID;   // the selected tab when the strip last scrolled to it
    qsizetype m_tabCount = -1;
    bool m_revealAdded = false;   // a tab came while the strip was hidden
    QString m_iconColor;
    struct Icons {
        QIcon home, more, close;
    } m_icons;
};

}  // namespace nubo
