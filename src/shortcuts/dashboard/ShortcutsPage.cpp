/*
 * Builds the page that lists the shortcuts, with its count, search field, filters and page
 * buttons, and keeps it in step with the model. The constructor builds the blocks from top to
 * bottom, connects the change signals and then fills the widgets once. User input goes to the list
 * model or its DB, and their signals come back to showFilters, showList or showRows, which read
 * the new state and write it into the widgets. Actions such as import, export or a new shortcut
 * leave the page as signals for its owner to carry out.
 */
#include "shortcuts/dashboard/ShortcutsPage.h"

#include "core/CountText.h"
#include "core/DB.h"
#include "shortcuts/dashboard/StatCard.h"
#include "shortcuts/list/ShortcutListModel.h"
#include "shortcuts/list/ShortcutManagementToolbar.h"
#include "shortcuts/list/ShortcutRows.h"
#include "shortcuts/list/ShortcutSelection.h"
#include "ui/ElidedComboBox.h"
#include "ui/FlowLayout.h"
#include "ui/MonospaceFont.h"
#include "ui/RowThumbnailCache.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

// Lengths are in pixels; the two Characters values are counts of characters.
struct Look {
    static constexpr int blockSpacing = 20;
    static constexpr int statSpacing = 12;
    static constexpr int rowSpacing = 9;
    static constexpr int searchRowSpacing = 8;
    static constexpr int filterSpacing = 10;
    static constexpr int searchMinWidth = 260;
    static constexpr int categoryMaxWidth = 230;
    static constexpr int collectionMaxWidth = 260;
    // The filter boxes' room before a long category or collection name is cut short.
    static constexpr int categoryCharacters = 12;
    static constexpr int collectionCharacters = 12;
    static constexpr int iconSize = 16;
    static constexpr int thumbnailSize = 38;
};

// The icon colour is read from the parent's theme once, when the button is made, so parent must
// not be null if a symbol is given. The accessible name repeats the title for screen readers.
QPushButton* labelledButton(const QString& title, QWidget* parent, const QString& symbol = {}) {
    auto* button = new QPushButton(title, parent);
    if (!symbol.isEmpty())
        button->setIcon(symbolIcon(symbol, Theme::of(parent).color(Theme::Role::SecondaryText), Look::iconSize));
    button->setAccessibleName(title);
    return button;
}

}  // namespace

// list and selection are kept by reference and must outlive the page. The DB reached through the
// list is used by the page's connections as well.
ShortcutsPage::ShortcutsPage(ShortcutListModel& list, ShortcutSelection& selection, Pasteboard* pasteboard,
                             QWidget* parent)
    : QWidget(parent), m_list(list), m_selection(selection), m_pasteboard(pasteboard) {
    // Made before the first showRows, which hands it on. The same cache serves each later rebuild
    // of the rows.
    m_thumbnails = new RowThumbnailCache({Look::thumbnailSize, Look::thumbnailSize}, this);

    // The workspace scrolls the page; blocks wrap rather than widen it.
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(Look::blockSpacing);

    // A braced list is evaluated from left to right, so this is both the build order and the order
    // on the page. The builders set the member widgets that showFilters and showList write to, so
    // they must all have run before the first refresh below.
    for (QWidget* block : {buildStats(), buildLiveValues(), buildSearchRow(), buildFilterPanel(), buildListBlock()})
        stack->addWidget(block);
    // Takes the spare height, so a short list keeps the blocks together at the top instead of
    // spreading them out.
    stack->addStretch();

    // The heading, the page text, the buttons and the rows depend on both the visible clips and
    // the current page, so either change runs the whole of showList. A changed selection touches
    // the rows alone.
    connect(&m_list, &ShortcutListModel::visibleClipsChanged, this, &ShortcutsPage::showList);
    connect(&m_list, &ShortcutListModel::currentPageChanged, this, &ShortcutsPage::showList);
    connect(&m_list, &ShortcutListModel::filtersChanged, this, &ShortcutsPage::showFilters);
    connect(&m_selection, &ShortcutSelection::changed, this, &ShortcutsPage::showRows);
    DB& db = m_list.db();
    // Typing sets the search in the DB, whose signal then arrives here with the same text. Without
    // the comparison setText would run on each keystroke and move the cursor to the end, which
    // would spoil edits in the middle of a word. When the search changes elsewhere, setText does
    // not emit textEdited, so nothing is written back.
    connect(&db, &DB::searchChanged, this, [this, &db] {
        if (m_search->text() != db.search()) m_search->setText(db.search());
    });
    // The entries of the two filter boxes come from the collections, so a change to these, to the
    // hidden ones or to their definitions rebuilds the boxes.
    connect(&db, &DB::collectionsChanged, this, &ShortcutsPage::showFilters);
    connect(&db, &DB::hiddenCollectionsChanged, this, &ShortcutsPage::showFilters);
    connect(&db, &DB::collectionDefinitionsChanged, this, &ShortcutsPage::showFilters);
    // The signals tell only of later changes, so the state that already exists is shown here.
    showFilters();
    showList();
}

ShortcutsPage::~ShortcutsPage() = default;

// Of the three cards only the first shows live data; the other two carry fixed text and need no
// member or connection.
QWidget* ShortcutsPage::buildStats() {
    auto* block = new QWidget(this);
    auto* row = new QHBoxLayout(block);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Look::statSpacing);
    DB& db = m_list.db();
    // Every shortcut of the profile, hidden collections included, as it changes.
    m_shortcutCount = new StatCard(QString::number(db.clips().size()), QStringLiteral("shortcuts"),
                                   QStringLiteral("command.square"), block);
    // The card is the context object, so the connection ends with it. Capturing db by reference is
    // sound after this method returns, because db is itself a reference and the capture refers to
    // the DB object, not to the local name.
    connect(&db, &DB::clipsChanged, m_shortcutCount,
            [this, &db] { m_shortcutCount->setValue(QString::number(db.clips().size())); });
    // The equal stretch of 1 on the three cards shares the row's width evenly between them, as far
    // as their minimum widths allow.
    row->addWidget(m_shortcutCount, 1);
    row->addWidget(new StatCard(QStringLiteral("Stored locally"), QStringLiteral("private by default"),
                                QStringLiteral("lock.fill"), block),
                   1);
    row->addWidget(new StatCard(QStringLiteral("Text · images · audio · video"), QStringLiteral("ready to attach"),
                                QStringLiteral("paperclip"), block),
                   1);
    return block;
}

QWidget* ShortcutsPage::buildLiveValues() {
    auto* strip = new QFrame(this);
    // The style sheet below selects by this name. Without the #liveValues selector its background
    // and padding would also reach the labels inside the strip.
    strip->setObjectName(QStringLiteral("liveValues"));
    const Theme theme = Theme::of(this);
    strip->setStyleSheet(QStringLiteral("#liveValues { border-radius: 12px; padding: 12px; background: qlineargradient("
                                        "x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 %2); }")
                             .arg(theme.css(Theme::Role::Brand, 0.08), theme.css(Theme::Role::Selection, 0.06)));
    auto* row = new FlowLayout(strip, Look::searchRowSpacing);
    row->setContentsMargins(Look::searchRowSpacing, Look::searchRowSpacing, Look::searchRowSpacing,
                            Look::searchRowSpacing);
    auto* icon = new QLabel(strip);
    icon->setPixmap(symbolIcon(QStringLiteral("bolt.fill"), theme.color(Theme::Role::BrandInk), Look::iconSize)
                        .pixmap(Look::iconSize));
    row->addWidget(icon);
    row->addWidget(new QLabel(QStringLiteral("LIVE VALUES"), strip));
    auto* tokens = new QLabel(QStringLiteral("{{date}}   {{time}}   {{worldclock:London}}"), strip);
    // Shows the tokens exactly as a user types them, with no guess by QLabel about whether the
    // text is rich text.
    tokens->setTextFormat(Qt::PlainText);
    QFont mono = monospaceFont();
    // Scales the size the font already has, so 10 points become 8.5, rather than fixing one that
    // would ignore the font's own setting.
    mono.setPointSizeF(mono.pointSizeF() * 0.85);
    tokens->setFont(mono);
    row->addWidget(tokens);
    auto* note = new QLabel(QStringLiteral("Market values need a data connection"), strip);
    note->setStyleSheet(QStringLiteral("color: %1;").arg(theme.css(Theme::Role::SecondaryText)));
    row->addWidget(note);
    return strip;
}

QWidget* ShortcutsPage::buildSearchRow() {
    auto* block = new QWidget(this);
    // The search field keeps a usable width; the actions wrap beside or under it.
    auto* row = new FlowLayout(block, Look::searchRowSpacing);
    // Starts with the DB's current search, since searchChanged reports only changes made after the
    // page exists.
    m_search = new QLineEdit(m_list.db().search(), block);
    m_search->setMinimumWidth(Look::searchMinWidth);
    m_search->setPlaceholderText(QStringLiteral("Search your shortcuts…"));
    m_search->setAccessibleName(QStringLiteral("Search your shortcuts"));
    QFont searchFont = m_search->font();
    searchFont.setPixelSize(15);
    m_search->setFont(searchFont);
    // The store owns the search; the model resets the page and refreshes on its change.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) { m_list.db().setSearch(text); });
    row->addWidget(m_search);

    // Connects a button straight to one of the page's own signals and places it in the row, so the
    // order of the calls is the order of the buttons. It takes only signals without arguments; the
    // checked flag of clicked is dropped.
    const auto add = [&](QPushButton* button, void (ShortcutsPage::*signal)()) {
        connect(button, &QPushButton::clicked, this, signal);
        row->addWidget(button);
    };
    add(labelledButton(QStringLiteral("Import CSV…"), block), &ShortcutsPage::importCSVRequested);
    add(labelledButton(QStringLiteral("Import shared…"), block, QStringLiteral("square.and.arrow.down.on.square")),
        &ShortcutsPage::importSharedRequested);
    add(labelledButton(QStringLiteral("Export CSV…"), block), &ShortcutsPage::exportCSVRequested);
    add(labelledButton(QStringLiteral("Paste many…"), block), &ShortcutsPage::pasteManyRequested);
    add(labelledButton(QStringLiteral("Bulk media…"), block, QStringLiteral("photo.stack")),
        &ShortcutsPage::bulkMediaRequested);
    // The plus is a symbol: the text fonts have no glyph for the full-width "＋".
    const Theme theme = Theme::of(this);
    auto* create =
        new QPushButton(symbolIcon(QStringLiteral("plus"), theme.color(Theme::Role::OnAccent), Look::iconSize),
                        QStringLiteral("New shortcut"), block);
    create->setObjectName(QStringLiteral("newShortcutButton"));
    create->setAccessibleName(QStringLiteral("New shortcut"));
    create->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px; padding: 4px 10px; }")
            .arg(theme.css(Theme::Role::Brand), theme.css(Theme::Role::OnAccent)));
    // newShortcutRequested carries a QString, so this button cannot go through add and needs a
    // lambda to supply the argument.
    connect(create, &QPushButton::clicked, this, [this] { emit newShortcutRequested(QString()); });
    row->addWidget(create);
    return block;
}

// Stacks two rows: the management toolbar with the hidden collections box, and the category and
// collection filters with their Clear button. The widgets get their values later, in showFilters.
QWidget* ShortcutsPage::buildFilterPanel() {
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Look::filterSpacing);

    m_toolbar = new ShortcutManagementToolbar(m_list, m_selection, panel);
    // These three are signals connected to signals: the toolbar's requests pass through the page
    // unchanged, and the owner needs to know only the page.
    connect(m_toolbar, &ShortcutManagementToolbar::renameSelectedRequested, this, &ShortcutsPage::renameSelectedRequested);
    connect(m_toolbar, &ShortcutManagementToolbar::shareSelectedRequested, this, &ShortcutsPage::shareSelectedRequested);
    connect(m_toolbar, &ShortcutManagementToolbar::moveSelectedRequested, this, &ShortcutsPage::moveSelectedRequested);
    m_showHidden = new QCheckBox(QStringLiteral("Show hidden collections"), panel);
    m_showHidden->setToolTip(QStringLiteral("Include shortcuts assigned to hidden collections in this list"));
    // clicked comes only from the user, not from setChecked. showFilters can therefore set the box
    // from the model without calling the model again.
    connect(m_showHidden, &QCheckBox::clicked, &m_list, &ShortcutListModel::setShowHiddenInShortcuts);
    // In the bar's own flow: the selection mode's buttons wrap in the column
    // rather than widen the page past it.
    m_toolbar->addTrailing(m_showHidden);
    column->addWidget(m_toolbar);

    auto* second = new QFrame(panel);
    // As with the live values strip, the name limits the background to the row itself and keeps it
    // off the labels in it.
    second->setObjectName(QStringLiteral("filterRow"));
    const Theme theme = Theme::of(this);
    second->setStyleSheet(
        QStringLiteral("#filterRow { border-radius: 11px; background: %1; }").arg(theme.css(Theme::Role::Brand, 0.05)));
    auto* row = new FlowLayout(second, Look::filterSpacing);
    row->setContentsMargins(Look::filterSpacing, Look::filterSpacing, Look::filterSpacing, Look::filterSpacing);
    auto* icon = new QLabel(second);
    icon->setPixmap(symbolIcon(QStringLiteral("line.3.horizontal.decrease"), theme.color(Theme::Role::SecondaryText),
                               Look::iconSize)
                        .pixmap(Look::iconSize));
    row->addWidget(icon);
    auto* label = new QLabel(QStringLiteral("Filter shortcuts"), second);
    QFont bold = label->font();
    bold.setWeight(QFont::DemiBold);
    label->setFont(bold);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme.css(Theme::Role::SecondaryText)));
    row->addWidget(label);
    m_category = new ElidedComboBox(Look::categoryCharacters, second);
    m_category->setAccessibleName(QStringLiteral("Category"));
    m_category->setMaximumWidth(Look::categoryMaxWidth);
    m_collection = new ElidedComboBox(Look::collectionCharacters, second);
    m_collection->setAccessibleName(QStringLiteral("Collection"));
    m_collection->setMaximumWidth(Look::collectionMaxWidth);
    // Only the user's choice runs the filter rules, not a rebuild of the entries.
    connect(m_category, &QComboBox::activated, this, [this](int index) { m_list.chooseCategory(m_category->itemText(index)); });
    connect(m_collection, &QComboBox::activated, this,
            [this](int index) { m_list.chooseCollection(m_collection->itemText(index)); });
    m_clear = labelledButton(QStringLiteral("Clear"), second);
    m_clear->setFlat(true);
    // The model clears its filters, and the boxes follow when its filtersChanged signal runs
    // showFilters; nothing is reset in the widgets here.
    connect(m_clear, &QPushButton::clicked, &m_list, &ShortcutListModel::clearFilters);
    // The casts give the braced list a single element type; a range-for cannot deduce one from
    // ElidedComboBox and QPushButton pointers.
    for (QWidget* w : {static_cast<QWidget*>(m_category), static_cast<QWidget*>(m_collection), static_cast<QWidget*>(m_clear)})
        row->addWidget(w);
    column->addWidget(second);
    return panel;
}

// Creates the heading, the page bar and an empty container for the rows. showList fills in the
// first two and showRows the third, so no text or enabled state is set here.
QWidget* ShortcutsPage::buildListBlock() {
    auto* block = new QWidget(this);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Look::blockSpacing);
    m_heading = new QLabel(block);
    m_heading->setObjectName(QStringLiteral("listHeading"));
    QFont headline = m_heading->font();
    headline.setBold(true);
    m_heading->setFont(headline);
    column->addWidget(m_heading);

    m_pageBar = new QWidget(block);
    auto* bar = new QHBoxLayout(m_pageBar);
    bar->setContentsMargins(0, 8, 0, 8);
    bar->setSpacing(10);
    m_pageText = new QLabel(m_pageBar);
    m_pageText->setObjectName(QStringLiteral("pageText"));
    m_pageText->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::of(this).css(Theme::Role::SecondaryText)));
    bar->addWidget(m_pageText);
    bar->addStretch();
    m_previous = labelledButton(QStringLiteral("Previous"), m_pageBar, QStringLiteral("chevron.left"));
    m_next = labelledButton(QStringLiteral("Next"), m_pageBar, QStringLiteral("chevron.right"));
    m_next->setLayoutDirection(Qt::RightToLeft);   // chevron after the word
    // The buttons only ask the model for another page. The new page number and rows appear when
    // currentPageChanged runs showList.
    connect(m_previous, &QPushButton::clicked, &m_list, &ShortcutListModel::previousPage);
    connect(m_next, &QPushButton::clicked, &m_list, &ShortcutListModel::nextPage);
    bar->addWidget(m_previous);
    bar->addWidget(m_next);
    column->addWidget(m_pageBar);

    // The rows have a widget and a layout to themselves, so rebuilding them through m_rowsLayout
    // leaves the heading and the page bar alone.
    m_rows = new QWidget(block);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(Look::rowSpacing);
    column->addWidget(m_rows);
    return block;
}

// Rebuilds both boxes from the model. The order matters: addItems appends, so the old entries go
// first, and clearing also drops the current entry, so the active filter is selected last, once
// its text is in the list again.
void ShortcutsPage::showFilters() {
    m_showHidden->setChecked(m_list.showHiddenInShortcuts());
    m_category->clear();
    m_category->addItems(m_list.shortcutsCollectionCategories());
    m_category->setCurrentText(m_list.shortcutsCategoryFilter());
    m_collection->clear();
    // The entry for all collections is put in front of the model's options. Choosing it sends this
    // same text to chooseCollection, so the shown text and the constant must stay the same.
    m_collection->addItem(ShortcutListModel::allCollections);
    m_collection->addItems(m_list.shortcutsCollectionOptions());
    m_collection->setCurrentText(m_list.shortcutCollectionFilter());
    // With no filter active there is nothing to clear, and the button disappears from the row.
    m_clear->setVisible(m_list.filtersActive());
}

// Pages count from 0 in the model and from 1 on screen. With 3 pages and currentPage 2 the text
// reads "Page 3 of 3", Previous is enabled since 2 > 0, and Next is disabled since 2 < 2 is false.
// With fewer than two pages the bar is hidden.
void ShortcutsPage::showList() {
    const int total = int(m_list.visibleCount());
    const int pages = ShortcutListModel::pageCount(total);
    const int page = m_list.currentPage();
    m_heading->setText(QStringLiteral("All shortcuts · ") + countText(total, QStringLiteral("item")));
    m_pageBar->setVisible(pages >= 2);
    m_pageText->setText(QStringLiteral("Page %1 of %2 · %3").arg(page + 1).arg(pages).arg(countText(total, QStringLiteral("shortcut"))));
    m_previous->setEnabled(page > 0);
    m_next->setEnabled(page < pages - 1);
    // The rows come last and on each call, since a new page or a changed list means other clips to
    // show.
    showRows();
}

// Only the clips of the current page are passed on, so the work depends on the page and not on the
// whole list. Selection changes come here directly, without touching heading or page bar.
void ShortcutsPage::showRows() {
    showShortcutRows(this, m_rowsLayout, m_list.pagedClips(), m_selection, m_thumbnails, m_pasteboard);
}

}  // namespace nubo
