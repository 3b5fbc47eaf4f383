/*
 * Builds the bar of buttons above a shortcut list and keeps it in step with the selection and the
 * list's section. The selection object holds the mode and the ticked identifiers; the bar stores
 * neither, and reads them afresh in update() whenever that object or the list model signals a
 * change. Clicks go one of three ways: straight to the selection, out as signals for the owner to
 * handle, or, for deletion, through a confirmation box first.
 */
#include "shortcuts/list/ShortcutManagementToolbar.h"

#include "core/CountText.h"
#include "shortcuts/list/ShortcutListModel.h"
#include "shortcuts/list/ShortcutSelection.h"
#include "ui/FlowLayout.h"
#include "ui/RemovalConfirmation.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace nubo {

namespace {

struct Look {
    static constexpr int spacing = 10;
    static constexpr int iconSize = 16;
};

// The colour comes from the parent's theme because the button does not exist yet when its icon is
// drawn. The title doubles as the accessible name.
QPushButton* button(const QString& title, const QString& symbol, Theme::Role role, QWidget* parent) {
    auto* b = new QPushButton(symbolIcon(symbol, Theme::of(parent).color(role), Look::iconSize), title, parent);
    b->setAccessibleName(title);
    return b;
}

}  // namespace

ShortcutManagementToolbar::ShortcutManagementToolbar(ShortcutListModel& list, ShortcutSelection& selection,
                                                     QWidget* parent)
    : QWidget(parent), m_list(list), m_selection(selection) {
    // In selection mode the buttons wrap rather than widen a narrow page.
    auto* row = m_row = new FlowLayout(this, Look::spacing);
    row->setContentsMargins(0, 0, 0, 0);
    m_mode = new QPushButton(this);
    m_count = new QLabel(this);
    m_count->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::of(this).css(Theme::Role::SecondaryText)));
    using Role = Theme::Role;
    m_rename = button(QStringLiteral("Rename selected"), QStringLiteral("text.cursor"), Role::Text, this);
    m_shareSelected = button(QStringLiteral("Share selected"), QStringLiteral("square.and.arrow.up"), Role::Text, this);
    m_move = button(QStringLiteral("Move selected"), QStringLiteral("folder"), Role::Text, this);
    m_delete = button(QStringLiteral("Delete selected"), QStringLiteral("trash"), Role::Danger, this);
    m_share = button(QStringLiteral("Share"), QStringLiteral("square.and.arrow.up"), Role::Text, this);
    // This order is the order in the bar. The casts give the braced list one element type, which a
    // mix of labels and buttons would not deduce.
    for (QWidget* w : {static_cast<QWidget*>(m_mode), static_cast<QWidget*>(m_count), static_cast<QWidget*>(m_rename),
                       static_cast<QWidget*>(m_shareSelected), static_cast<QWidget*>(m_move),
                       static_cast<QWidget*>(m_delete), static_cast<QWidget*>(m_share)})
        row->addWidget(w);

    connect(m_mode, &QPushButton::clicked, &m_selection, &ShortcutSelection::toggleMode);
    connect(m_share, &QPushButton::clicked, &m_selection, &ShortcutSelection::beginSharing);
    connect(m_rename, &QPushButton::clicked, this, &ShortcutManagementToolbar::renameSelectedRequested);
    connect(m_shareSelected, &QPushButton::clicked, this, &ShortcutManagementToolbar::shareSelectedRequested);
    connect(m_move, &QPushButton::clicked, this, &ShortcutManagementToolbar::moveSelectedRequested);
    connect(m_delete, &QPushButton::clicked, this, &ShortcutManagementToolbar::confirmDeleteSelected);
    // The class's own update() hides the overloaded QWidget::update(), so this pointer is
    // unambiguous and the slot refreshes the controls instead of scheduling a repaint.
    connect(&m_selection, &ShortcutSelection::changed, this, &ShortcutManagementToolbar::update);
    connect(&m_list, &ShortcutListModel::sectionChanged, this, &ShortcutManagementToolbar::update);
    // The mode button has no text or icon, and nothing is hidden yet, until this first call.
    update();
}

// The control lands after the built-in buttons. update() never touches it, so showing or disabling
// it stays with the caller.
void ShortcutManagementToolbar::addTrailing(QWidget* control) {
    m_row->addWidget(control);
}

void ShortcutManagementToolbar::update() {
    const bool selecting = m_selection.selectingShortcuts();
    const bool any = !m_selection.selectedShortcutIDs().isEmpty();
    m_mode->setText(selecting ? QStringLiteral("Done") : QStringLiteral("Select shortcuts"));
    m_mode->setAccessibleName(m_mode->text());
    m_mode->setIcon(symbolIcon(selecting ? QStringLiteral("checkmark") : QStringLiteral("checkmark.circle"),
                               Theme::of(this).color(Theme::Role::Text), Look::iconSize));
    // In selection mode with nothing ticked this reads "0 selected", and the four bulk buttons are
    // shown but disabled.
    m_count->setText(QStringLiteral("%1 selected").arg(m_selection.selectedShortcutIDs().size()));
    for (QWidget* w : {static_cast<QWidget*>(m_count), static_cast<QWidget*>(m_rename),
                       static_cast<QWidget*>(m_shareSelected), static_cast<QWidget*>(m_move),
                       static_cast<QWidget*>(m_delete)})
        w->setVisible(selecting);
    for (QPushButton* b : {m_rename, m_shareSelected, m_move, m_delete}) b->setEnabled(any);
    // Depends on the section as well as the mode, which is why the constructor also listens to
    // sectionChanged.
    m_share->setVisible(!selecting && m_list.section() == ShortcutListModel::myShortcuts);
}

// Returns before any answer is given: the box opens without blocking, and the deletion runs from
// its finished signal. An empty selection opens no box.
void ShortcutManagementToolbar::confirmDeleteSelected() {
    if (m_selection.selectedShortcutIDs().isEmpty()) return;
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Delete selected shortcuts?"),
                                QStringLiteral("Delete selected shortcuts?"), QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("deleteSelectedConfirmation"));
    // The count is of ticked identifiers, filtered out or not: all of them go.
    auto* confirm = addRemovalAnswers(
        box, QStringLiteral("Delete ") + countText(m_selection.selectedShortcutIDs().size(), QStringLiteral("shortcut")));
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this, box, confirm] {
        // Only the confirming button deletes; closing the box any other way leaves the shortcuts
        // alone. deleteSelected() takes no list, so it works from the selection as it is at this
        // moment, not from a copy made when the box opened.
        if (box->clickedButton() == confirm) m_selection.deleteSelected();
    });
    box->open();
}

}  // namespace nubo
