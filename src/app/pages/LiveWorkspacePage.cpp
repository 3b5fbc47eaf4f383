/*
 * Builds the page's fixed controls once in the constructor, then redraws only the count line and
 * the rows as the list or the selection changes. A change of the visible clips or the page runs
 * showList, which sets the count and goes on to showRows; a selection change runs showRows alone.
 * The toolbar works on the same list and selection objects, so its effects come back to the page
 * through their signals.
 */
#include "app/pages/LiveWorkspacePage.h"

#include "app/pages/ShortcutPageBar.h"
#include "app/pages/ShortcutPageParts.h"
#include "core/CountText.h"
#include "shortcuts/list/ShortcutListModel.h"
#include "shortcuts/list/ShortcutManagementToolbar.h"
#include "shortcuts/list/ShortcutRows.h"
#include "ui/MonospaceFont.h"
#include "ui/RowThumbnailCache.h"
#include "ui/SheetLook.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

struct Look {
    static constexpr int spacing = 18;
    static constexpr int rowSpacing = 9;
    static constexpr int valuesInset = 6;
    static constexpr int thumbnailSize = 38;
};

}  // namespace

LiveWorkspacePage::LiveWorkspacePage(ShortcutListModel& list, ShortcutSelection& selection, Pasteboard* pasteboard,
                                     QWidget* parent)
    : QWidget(parent), m_list(list), m_selection(selection), m_pasteboard(pasteboard) {
    // Made before the first showList at the end of the constructor, since showRows passes it on.
    // It belongs to the page, so one cache serves every redraw of the rows.
    m_thumbnails = new RowThumbnailCache({Look::thumbnailSize, Look::thumbnailSize}, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Look::spacing);

    auto* addRow = new QHBoxLayout;
    QPushButton* add = pageButton(QStringLiteral("Add live shortcut"), QStringLiteral("plus"), true, this);
    // The clicked signal carries only a checked flag, so a lambda supplies the group name.
    connect(add, &QPushButton::clicked, this, [this] { emit newShortcutRequested(liveGroup); });
    addRow->addWidget(add);
    addRow->addStretch();
    column->addLayout(addRow);
    column->addWidget(buildValues());
    column->addWidget(buildSearchRow());

    auto* toolbar = new ShortcutManagementToolbar(m_list, m_selection, this);
    connect(toolbar, &ShortcutManagementToolbar::renameSelectedRequested, this,
            &LiveWorkspacePage::renameSelectedRequested);
    connect(toolbar, &ShortcutManagementToolbar::shareSelectedRequested, this,
            &LiveWorkspacePage::shareSelectedRequested);
    connect(toolbar, &ShortcutManagementToolbar::moveSelectedRequested, this,
            &LiveWorkspacePage::moveSelectedRequested);
    column->addWidget(toolbar);
    m_count = countLine(this);
    column->addWidget(m_count);
    column->addWidget(new ShortcutPageBar(m_list, this));
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(Look::rowSpacing);
    // The rows have a layout of their own inside the column, so redrawing them leaves the controls
    // above in place. The stretch after it keeps a short list at the top.
    column->addLayout(m_rows);
    column->addStretch();

    connect(&m_list, &ShortcutListModel::visibleClipsChanged, this, &LiveWorkspacePage::showList);
    connect(&m_list, &ShortcutListModel::currentPageChanged, this, &LiveWorkspacePage::showList);
    connect(&m_selection, &ShortcutSelection::changed, this, &LiveWorkspacePage::showRows);
    // The signals report only later changes, so the current list is drawn by hand. The count
    // label, row layout and cache must all exist by now.
    showList();
}

QWidget* LiveWorkspacePage::buildValues() {
    auto* box = new QGroupBox(QStringLiteral("Available live values"), this);
    auto* inside = new QVBoxLayout(box);
    inside->setContentsMargins(Look::valuesInset, Look::valuesInset, Look::valuesInset, Look::valuesInset);
    auto* values = new QLabel(liveValues, box);
    values->setObjectName(QStringLiteral("liveValues"));
    // Plain text keeps Qt from guessing a format, so the values and the double spaces between them
    // show as written.
    values->setTextFormat(Qt::PlainText);
    values->setFont(monospaceFont());
    // The line wraps in a narrow window rather than widening the page.
    values->setWordWrap(true);
    values->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    inside->addWidget(values);
    return box;
}

QWidget* LiveWorkspacePage::buildSearchRow() {
    QPushButton* create = pageButton(QStringLiteral("New live shortcut"), QStringLiteral("plus"), false, this);
    connect(create, &QPushButton::clicked, this, [this] { emit newShortcutRequested(liveGroup); });
    return searchRow(m_list.db(), QStringLiteral("Search live shortcuts…"), create, this);
}

void LiveWorkspacePage::showList() {
    // Counts all visible shortcuts, while showRows draws the current page only, so the number can
    // be higher than the rows on show.
    m_count->setText(countText(m_list.visibleCount(), QStringLiteral("dynamic shortcut")));
    showRows();
}

void LiveWorkspacePage::showRows() {
    showShortcutRows(this, m_rows, m_list.pagedClips(), m_selection, m_thumbnails, m_pasteboard);
}

}  // namespace nubo
