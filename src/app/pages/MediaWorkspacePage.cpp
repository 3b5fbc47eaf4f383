/*
 * Lays out a fixed column of actions, search, toolbar, count and page bar, with a stack of cards
 * below that is rebuilt on each change. Changes of the visible clips or the page go through
 * showList, which refreshes the count and the empty state before the cards; a selection change
 * needs only showCards. A click on a card's mark goes straight to the shared ShortcutSelection,
 * and its changed signal brings the redraw back here.
 */
#include "app/pages/MediaWorkspacePage.h"

#include "app/pages/MediaCard.h"
#include "app/pages/ShortcutPageBar.h"
#include "app/pages/ShortcutPageParts.h"
#include "core/CountText.h"
#include "shortcuts/list/ShortcutListModel.h"
#include "shortcuts/list/ShortcutManagementToolbar.h"
#include "shortcuts/list/ShortcutSelection.h"
#include "ui/EmptyStateView.h"
#include "ui/FlowLayout.h"
#include "ui/SheetLook.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

struct Look {
    static constexpr int spacing = 16;
    static constexpr int cardSpacing = 14;
    static constexpr int controlSpacing = 8;
};

}  // namespace

MediaWorkspacePage::MediaWorkspacePage(ShortcutListModel& list, ShortcutSelection& selection, QWidget* parent)
    : QWidget(parent), m_list(list), m_selection(selection) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Look::spacing);
    column->addWidget(buildActions());
    column->addWidget(buildSearchRow());

    auto* toolbar = new ShortcutManagementToolbar(m_list, m_selection, this);
    // The toolbar's three requests are passed on signal to signal, with no step of the page's own
    // in between.
    connect(toolbar, &ShortcutManagementToolbar::renameSelectedRequested, this,
            &MediaWorkspacePage::renameSelectedRequested);
    connect(toolbar, &ShortcutManagementToolbar::shareSelectedRequested, this,
            &MediaWorkspacePage::shareSelectedRequested);
    connect(toolbar, &ShortcutManagementToolbar::moveSelectedRequested, this,
            &MediaWorkspacePage::moveSelectedRequested);
    column->addWidget(toolbar);
    m_count = countLine(this);
    column->addWidget(m_count);
    column->addWidget(new ShortcutPageBar(m_list, this));
    m_empty = new EmptyStateView(QStringLiteral("waveform"), this);
    m_empty->setTexts(QStringLiteral("No media attached yet"),
                      QStringLiteral("Add images, audio, video, or files. Nubo will place them in Sound & media by "
                                     "default."));
    column->addWidget(m_empty);
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(Look::cardSpacing);
    column->addLayout(m_cards);
    column->addStretch();

    connect(&m_list, &ShortcutListModel::visibleClipsChanged, this, &MediaWorkspacePage::showList);
    connect(&m_list, &ShortcutListModel::currentPageChanged, this, &MediaWorkspacePage::showList);
    connect(&m_selection, &ShortcutSelection::changed, this, &MediaWorkspacePage::showCards);
    // The signals report only later changes, so the first content is drawn by hand. It uses the
    // count label, the empty state and the card layout, which must be created above.
    showList();
}

// Adds up the files of each clip: two shortcuts with 3 and 1 files give 4 attachments and 2
// shortcuts. A file attached to both counts twice.
QString MediaWorkspacePage::countText(const QList<Clip>& visible) {
    qsizetype attachments = 0;
    for (const Clip& clip : visible) attachments += clip.files.size();
    // The nubo:: prefix is needed because this member function hides the free function of the same
    // name inside the class.
    return nubo::countText(attachments, QStringLiteral("attachment")) + QStringLiteral(" · ") +
           nubo::countText(visible.size(), QStringLiteral("shortcut"));
}

QWidget* MediaWorkspacePage::buildActions() {
    auto* block = new QWidget(this);
    auto* row = new FlowLayout(block, Look::controlSpacing);
    row->setContentsMargins(0, 0, 0, 0);
    QPushButton* bulk = pageButton(QStringLiteral("Add media shortcuts"), QStringLiteral("photo.stack"), true, block);
    connect(bulk, &QPushButton::clicked, this, &MediaWorkspacePage::bulkMediaRequested);
    row->addWidget(bulk);
    QPushButton* attach = pageButton(QStringLiteral("Attach to shortcut"), QStringLiteral("plus"), false, block);
    // Sends the same request as the New media shortcut button in the search row, with the group
    // the new shortcut is meant for.
    connect(attach, &QPushButton::clicked, this, [this] { emit newShortcutRequested(mediaGroup); });
    row->addWidget(attach);
    return block;
}

QWidget* MediaWorkspacePage::buildSearchRow() {
    QPushButton* create = pageButton(QStringLiteral("New media shortcut"), QStringLiteral("plus"), false, this);
    connect(create, &QPushButton::clicked, this, [this] { emit newShortcutRequested(mediaGroup); });
    return searchRow(m_list.db(), QStringLiteral("Search media shortcuts…"), create, this);
}

void MediaWorkspacePage::showList() {
    // The totals cover all visible clips, not just the page on show, so turning a page leaves them
    // as they are.
    m_count->setText(countText(m_list.visibleClips()));
    m_empty->setVisible(m_list.visibleCount() == 0);
    showCards();
}

void MediaWorkspacePage::showCards() {
    // The old cards go first; otherwise each redraw would put the page's cards below the previous
    // set.
    clearRows(m_cards);
    // Read once before the loop, so all cards of one redraw agree on whether they show a selection
    // mark.
    const bool selecting = m_selection.selectingShortcuts();
    for (const Clip& clip : m_list.pagedClips()) {
        auto* card = new MediaCard(clip, selecting, m_selection.isSelected(clip.id), this);
        connect(card, &MediaCard::toggleSelectionRequested, &m_selection, &ShortcutSelection::toggleSelection);
        connect(card, &MediaCard::editRequested, this, &MediaWorkspacePage::editRequested);
        m_cards->addWidget(card);
    }
}

}  // namespace nubo
