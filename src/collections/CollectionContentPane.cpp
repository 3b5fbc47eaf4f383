/*
 * Shows the workspace's selected collection: header, category line, mode and search controls,
 * selection toolbar, the rows and a pager. The constructor builds the widgets once; after that
 * showState() rewrites their texts, visibility and stack page whenever one of three workspace
 * signals arrives. User actions go the other way, as calls on the workspace, and their outcome
 * returns through showState(). Where writing to a widget could be mistaken for user input, its
 * signals are blocked. Rows come from a model and a delegate, whose clicks carry a row number that
 * is looked up in the model.
 */
#include "collections/CollectionContentPane.h"

#include "collections/CollectionLibraryWorkspace.h"
#include "collections/CollectionLook.h"
#include "collections/CollectionMediaTiles.h"
#include "collections/CollectionPager.h"
#include "collections/CollectionRowAccessibility.h"
#include "collections/CollectionRowDelegate.h"
#include "collections/CollectionRowsModel.h"
#include "core/BuiltInCollections.h"
#include "core/CountText.h"
#include "ui/ElidedComboBox.h"
#include "ui/ElidedLabel.h"
#include "ui/FlowLayout.h"
#include "ui/FootRoomListView.h"
#include "ui/RowChoice.h"
#include "ui/SegmentedControl.h"
#include "ui/SheetLook.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

struct Look {
    static constexpr int margin = 22;
    static constexpr int spacing = 15;
    static constexpr int rowGap = 4;   // 8 points between rows
    static constexpr double titleSize = 20;
    static constexpr double caption = 8.5;
    static constexpr double emptyTitleSize = 13;
    static constexpr int searchMinWidth = 180;
    static constexpr int controlSpacing = 6;
    static constexpr int categoryCharacters = 16;   // the category box's room before a long name is cut short
    static constexpr int loadingDelayMs = 150;   // a refresh shorter than this shows no loading line
};

// Taken out of the picker's options in showState(), so it cannot be assigned by hand.
const QString systemGeneratedCategory = QStringLiteral("System generated");

// A QLabel guesses by default whether its text is rich text; fixing the format shows characters
// such as "<" as they are.
QLabel* plainLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

// Keeps a reference to the workspace, which must therefore outlive the pane.
CollectionContentPane::CollectionContentPane(CollectionLibraryWorkspace& workspace, QWidget* parent)
    : QWidget(parent), m_workspace(workspace) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Look::margin, Look::margin, Look::margin, Look::margin);
    column->setSpacing(Look::spacing);
    column->addWidget(buildHeader());
    column->addWidget(m_categoryRow = buildCategoryRow());
    column->addWidget(buildControls());
    column->addWidget(m_toolbar = buildSelectionToolbar());
    // The stretch goes to the content alone, so it takes the spare height while the rows around it
    // keep theirs.
    column->addWidget(buildContent(), 1);
    column->addWidget(m_pager = new CollectionPager(m_workspace, this));

    // All three signals lead to the same full update, so their order does not matter and several
    // in a row do no harm beyond the repeated work.
    connect(&m_workspace, &CollectionLibraryWorkspace::changed, this, &CollectionContentPane::showState);
    connect(&m_workspace, &CollectionLibraryWorkspace::contentChanged, this, &CollectionContentPane::showState);
    connect(&m_workspace, &CollectionLibraryWorkspace::collectionListChanged, this, &CollectionContentPane::showState);
    // First fill, without waiting for a signal. It touches widgets from every builder above, so it
    // has to come after them.
    showState();
}

QWidget* CollectionContentPane::buildHeader() {
    // The buttons follow the title on its line while they fit, and move under
    // it in a narrow window rather than squeeze it or themselves; the subtitle
    // wraps under both, so every word stays readable.
    auto* header = new QWidget(this);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    // Made without a parent because `header` already has `column` as its layout; addLayout() below
    // nests it there.
    auto* row = new FlowLayout(nullptr, Look::controlSpacing);
    m_title = new ElidedLabel(QString(), header);
    m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_title->setObjectName(QStringLiteral("collectionTitle"));
    m_title->setFont(collectionFont(Look::titleSize, QFont::Bold));
    m_subtitle = captionLabel(QString(), header, true, 9.5);
    m_subtitle->setObjectName(QStringLiteral("collectionSubtitle"));
    m_subtitle->setWordWrap(true);
    row->addWidget(m_title);
    m_rename = symbolButton(QStringLiteral("pencil"), QStringLiteral("Rename collection"), header);
    connect(m_rename, &QPushButton::clicked, &m_workspace, &CollectionLibraryWorkspace::startRename);
    m_share = symbolButton(QStringLiteral("square.and.arrow.up"), QStringLiteral("Share collection"), header);
    connect(m_share, &QPushButton::clicked, &m_workspace, &CollectionLibraryWorkspace::shareCollection);
    m_newShortcut = symbolButton(QStringLiteral("plus"), QStringLiteral("New shortcut"), header, true);
    m_newShortcut->setObjectName(QStringLiteral("headerNewShortcut"));
    connect(m_newShortcut, &QPushButton::clicked, &m_workspace, &CollectionLibraryWorkspace::newShortcutFromHeader);
    m_addRecord = symbolButton(QStringLiteral("plus"), QStringLiteral("Add record"), header, true);
    connect(m_addRecord, &QPushButton::clicked, &m_workspace, &CollectionLibraryWorkspace::addRecord);
    for (QPushButton* button : {m_rename, m_share, m_newShortcut, m_addRecord}) row->addWidget(button);
    column->addLayout(row);
    column->addWidget(m_subtitle);
    return header;
}

// Holds both a label and a picker for the category. A built-in collection shows the label alone:
// showState() hides the picker for it.
QWidget* CollectionContentPane::buildCategoryRow() {
    auto* categoryRow = new QWidget(this);
    auto* row = new QHBoxLayout(categoryRow);
    row->setContentsMargins(0, 0, 0, 0);
    m_categoryIcon = new QLabel(categoryRow);
    // A category the user named may be long: it is cut short rather than widen the pane.
    m_categoryLabel = new ElidedLabel(QString(), categoryRow);
    m_categoryLabel->setFont(collectionFont(Look::caption));
    m_categoryLabel->setObjectName(QStringLiteral("categoryLabel"));
    m_categoryPicker = new ElidedComboBox(Look::categoryCharacters, categoryRow);
    m_categoryPicker->setAccessibleName(QStringLiteral("Category"));
    // `activated` reports a choice made by the user and not a setCurrentIndex() call, so
    // refreshing the box does not write a category back. The collection is asked for at that
    // moment, since the selection changes after this row is built.
    connect(m_categoryPicker, &QComboBox::activated, this, [this](int index) {
        m_workspace.setCategory(m_workspace.selected(), m_categoryPicker->itemText(index));
    });
    row->addWidget(m_categoryIcon);
    row->addWidget(m_categoryLabel);
    row->addWidget(m_categoryPicker);
    row->addStretch();
    return categoryRow;
}

QWidget* CollectionContentPane::buildControls() {
    auto* controls = new QWidget(this);
    // The search keeps a usable width; the buttons after it wrap when the pane is narrow.
    auto* row = new FlowLayout(controls, Look::controlSpacing);
    // The two modes stay joined as one control when the row wraps.
    auto* switcher = new QWidget(controls);
    auto* switcherRow = new QHBoxLayout(switcher);
    switcherRow->setContentsMargins(0, 0, 0, 0);
    switcherRow->setSpacing(0);
    m_recordsMode = new QPushButton(CollectionLibraryWorkspace::recordsMode, switcher);
    m_shortcutsMode = new QPushButton(CollectionLibraryWorkspace::shortcutsMode, switcher);
    // One of the two is always on, whichever way it is pressed.
    auto* modes = new QButtonGroup(controls);
    for (QPushButton* mode : {m_recordsMode, m_shortcutsMode}) {
        mode->setCheckable(true);
        modes->addButton(mode);
        // In a dialog, an auto-default button can be triggered by Enter pressed in another field,
        // such as the search.
        mode->setAutoDefault(false);
        mode->setToolTip(QStringLiteral("View"));
        // The button's text doubles as the mode's identifier, so it must stay equal to the
        // workspace's mode constant; a translated or decorated label would send an unknown mode.
        // `clicked` is not emitted by setChecked(), so showState() can set the buttons without
        // changing the mode.
        connect(mode, &QPushButton::clicked, this, [this, mode] { m_workspace.setMode(mode->text()); });
        switcherRow->addWidget(mode);
    }
    styleSegments({m_recordsMode, m_shortcutsMode});
    row->addWidget(switcher);
    m_search = new QLineEdit(controls);
    m_search->setObjectName(QStringLiteral("collectionSearch"));
    m_search->setMinimumWidth(Look::searchMinWidth);
    m_search->setClearButtonEnabled(true);
    // Fires on each edit, on the clear button and on setText() too, which is why showState()
    // blocks it while it copies the query back.
    connect(m_search, &QLineEdit::textChanged, &m_workspace, &CollectionLibraryWorkspace::setQuery);
    row->addWidget(m_search);
    m_plainNewShortcut = new QPushButton(QStringLiteral("New shortcut"), controls);
    m_plainNewShortcut->setObjectName(QStringLiteral("controlsNewShortcut"));
    m_plainNewShortcut->setAutoDefault(false);
    connect(m_plainNewShortcut, &QPushButton::clicked, &m_workspace, &CollectionLibraryWorkspace::newShortcutFromControls);
    m_selectSwitch = symbolButton(QStringLiteral("checkmark.circle"), QStringLiteral("Select"), controls);
    m_selectSwitch->setObjectName(QStringLiteral("selectSwitch"));
    // Flips the workspace's state rather than a checked state of the button, so there is no second
    // copy that could disagree.
    connect(m_selectSwitch, &QPushButton::clicked, this,
            [this] { m_workspace.setSelectingShortcuts(!m_workspace.selectingShortcuts()); });
    row->addWidget(m_plainNewShortcut);
    row->addWidget(m_selectSwitch);
    return controls;
}

QWidget* CollectionContentPane::buildSelectionToolbar() {
    const Theme theme = Theme::of(this);
    auto* toolbar = new QWidget(this);
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(0, 0, 0, 0);
    m_pageSwitch = symbolButton(QStringLiteral("checkmark.circle"), QStringLiteral("Select page"), toolbar);
    m_pageSwitch->setObjectName(QStringLiteral("pageSwitch"));
    connect(m_pageSwitch, &QPushButton::clicked, &m_workspace, &CollectionLibraryWorkspace::toggleCurrentPageSelection);
    m_selectedCount = captionLabel(QString(), toolbar, false, 9.5);
    m_selectedCount->setObjectName(QStringLiteral("selectedCount"));
    QPushButton* rename = symbolButton(QStringLiteral("text.cursor"), QStringLiteral("Rename"), toolbar);
    connect(rename, &QPushButton::clicked, this, [this] { m_workspace.present(&CollectionLibraryWorkspace::showBulkRename); });
    QPushButton* share = symbolButton(QStringLiteral("square.and.arrow.up"), QStringLiteral("Share"), toolbar);
    connect(share, &QPushButton::clicked, &m_workspace, &CollectionLibraryWorkspace::shareSelectedShortcuts);
    m_move = symbolButton(QStringLiteral("folder"), QStringLiteral("Move"), toolbar);
    m_move->setObjectName(QStringLiteral("moveButton"));
    // Passes an empty mode where the two menu entries below name move or add outright. The label
    // of this button follows the workspace's bulkAssignmentMode, set in showState().
    connect(m_move, &QPushButton::clicked, this, [this] { m_workspace.openBulkMove(QString()); });
    auto* more = new QToolButton(toolbar);
    more->setAccessibleName(QStringLiteral("More actions"));
    more->setPopupMode(QToolButton::InstantPopup);
    setSymbol(more, QStringLiteral("ellipsis.circle"), theme.color(Theme::Role::SecondaryText));
    auto* menu = new QMenu(more);
    connect(menu->addAction(cachedSymbolIcon(QStringLiteral("folder"), theme.color(Theme::Role::SecondaryText)), QStringLiteral("Move to collections")),
            &QAction::triggered, this, [this] { m_workspace.openBulkMove(CollectionLibraryWorkspace::moveMode); });
    connect(menu->addAction(cachedSymbolIcon(QStringLiteral("folder.badge.plus"), theme.color(Theme::Role::SecondaryText)),
                            QStringLiteral("Add to collections")),
            &QAction::triggered, this, [this] { m_workspace.openBulkMove(CollectionLibraryWorkspace::addMode); });
    more->setMenu(menu);
    QPushButton* remove = symbolButton(QStringLiteral("trash"), QStringLiteral("Delete"), toolbar);
    // Replaces the icon symbolButton() has just set with one in the danger colour, matching the
    // text colour of the next line.
    setSymbol(remove, QStringLiteral("trash"), theme.color(Theme::Role::Danger));
    remove->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(theme.color(Theme::Role::Danger).name()));
    connect(remove, &QPushButton::clicked, this, [this] { m_workspace.present(&CollectionLibraryWorkspace::showBulkDelete); });
    // These are disabled together while nothing is selected. The page switch stays out of the list
    // because it has to work from an empty selection.
    m_selectionActions = {rename, share, m_move, more, remove};
    row->addWidget(m_pageSwitch);
    row->addWidget(m_selectedCount);
    row->addStretch();
    for (QWidget* action : m_selectionActions) row->addWidget(action);
    return toolbar;
}

// The order of the addWidget() calls on the stack is a contract: page 0 is the loading line, 1 the
// empty notice, 2 the rows. showState() and the timer below switch by these numbers, so a page
// inserted in between would shift them.
QWidget* CollectionContentPane::buildContent() {
    m_content = new QStackedWidget(this);
    m_loading = plainLabel(m_content);
    m_loading->setAlignment(Qt::AlignCenter);
    m_loading->setObjectName(QStringLiteral("loadingText"));
    m_content->addWidget(m_loading);
    m_loadingDelay = new QTimer(this);
    m_loadingDelay->setSingleShot(true);
    m_loadingDelay->setInterval(Look::loadingDelayMs);
    // The state is asked again at timeout: should loading be over by then, the page on screen
    // stays as it is.
    connect(m_loadingDelay, &QTimer::timeout, this, [this] {
        if (m_workspace.collectionLoading()) m_content->setCurrentIndex(0);
    });

    auto* empty = new QWidget(m_content);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch();
    m_emptyIcon = new QLabel(empty);
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    m_emptyTitle = plainLabel(empty);
    m_emptyTitle->setObjectName(QStringLiteral("emptyTitle"));
    m_emptyTitle->setFont(collectionFont(Look::emptyTitleSize, QFont::Bold));
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    m_emptyText = captionLabel(QString(), empty, true, 9.5);
    m_emptyText->setWordWrap(true);
    m_emptyText->setAlignment(Qt::AlignCenter);
    for (QWidget* widget : {static_cast<QWidget*>(m_emptyIcon), static_cast<QWidget*>(m_emptyTitle),
                            static_cast<QWidget*>(m_emptyText)})
        emptyColumn->addWidget(widget);
    emptyColumn->addStretch();
    m_content->addWidget(empty);

    m_rows = new CollectionRowsModel(m_workspace, this);
    m_delegate = new CollectionRowDelegate(this);
    m_list = new FootRoomListView(m_content);
    m_list->setObjectName(QStringLiteral("collectionRows"));
    makeRowsAccessible(m_list);
    m_list->setModel(m_rows);
    m_list->setItemDelegate(m_delegate);
    m_delegate->takeKeysOf(m_list);
    keepCurrentRowPlace(m_list);
    // Lets the view measure one row and assume the rest are alike, which keeps long lists quick.
    // The delegate must therefore give every row the same height.
    m_list->setUniformItemSizes(true);
    m_list->setSpacing(Look::rowGap);
    m_list->setFrameShape(QFrame::NoFrame);
    // Marked rows are kept by the workspace, through toggleShortcutSelection(). A selection in the
    // view would be a second one that could differ.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Without this the view receives mouse moves only while a button is held down.
    m_list->setMouseTracking(true);
    m_content->addWidget(m_list);
    m_mediaTiles = new CollectionMediaTiles(*m_list);

    // The row number is valid only for what the model holds right now, so it is turned into the
    // shortcut's id at once and the workspace is given that.
    connect(m_delegate, &CollectionRowDelegate::markClicked, this,
            [this](int row) { m_workspace.toggleShortcutSelection(m_rows->clipAt(row).id); });
    // One signal serves both kinds of row. The model is asked which kind it holds, rather than the
    // workspace, because the row number indexes the model. Editing a shortcut depends on a
    // callback; where none is set, the click does nothing.
    connect(m_delegate, &CollectionRowDelegate::editClicked, this, [this](int row) {
        if (m_rows->showsRecords()) {
            m_workspace.editRecord(m_rows->recordAt(row));
        } else if (m_workspace.callbacks().onEditShortcut) {
            m_workspace.callbacks().onEditShortcut(m_rows->clipAt(row));
        }
    });
    // Goes straight to recordAt() without asking which kind is shown, so the delegate has to emit
    // this for record rows only.
    connect(m_delegate, &CollectionRowDelegate::deleteClicked, this,
            [this](int row) { m_workspace.deleteRecord(m_rows->recordAt(row).id); });
    return m_content;
}

// Copies the workspace's state onto the widgets and chooses the stack page last. Everything is
// worked out anew on each call, and the one thing carried over between calls is the loading timer.
// During a load the header and controls are updated at once, and only the content page waits.
void CollectionContentPane::showState() {
    const Theme theme = Theme::of(this);
    const bool all = m_workspace.isAllCollections();
    const bool records = m_workspace.showsRecords();
    // `shortcuts` comes from the chosen mode and decides the subtitle and which buttons are
    // offered; `records` is the workspace's own answer and decides the list, the search texts and
    // the checked mode button. They are asked separately, so do not replace one by the negation of
    // the other without checking the workspace.
    const bool shortcuts = m_workspace.mode() == CollectionLibraryWorkspace::shortcutsMode;
    const QString selected = m_workspace.selected();
    const bool builtIn = m_workspace.isBuiltIn(selected);

    m_title->setFullText(selected);
    m_subtitle->setText(shortcuts ? countText(m_workspace.collectionShortcuts().size(), QStringLiteral("shortcut"))
                                        + QStringLiteral(" · reusable phrases and media")
                                  : QStringLiteral("Keep reusable records here, then select them in an app’s command slots."));
    m_rename->setVisible(!all && !builtIn);
    m_share->setVisible(shortcuts);
    m_newShortcut->setVisible(shortcuts);
    m_addRecord->setVisible(!shortcuts);

    m_categoryRow->setVisible(!all);
    // The row is hidden for all collections together, so its colour, category and options are not
    // looked up then.
    if (!all) {
        const QColor accent = collectionColor(selected, this);
        m_categoryIcon->setPixmap(cachedSymbolIcon(builtIn ? QStringLiteral("lock.fill") : QStringLiteral("tag.fill"), accent, 13)
                                      .pixmap(13, 13));
        const QString category = m_workspace.categoryOf(selected);
        m_categoryLabel->setFullText(category);
        m_categoryLabel->setStyleSheet(QStringLiteral("color: %1;").arg(accent.name()));
        m_categoryPicker->setVisible(!builtIn);
        if (!builtIn) {
            // Clearing and refilling passes through states such as "no current item"; the blocker
            // keeps listeners from seeing those steps.
            const QSignalBlocker block(m_categoryPicker);
            QStringList options = allCollectionCategories(m_workspace.defaults());
            options.removeAll(systemGeneratedCategory);
            QStringList shownOptions;
            for (int i = 0; i < m_categoryPicker->count(); ++i) shownOptions.append(m_categoryPicker->itemText(i));
            // This runs on every workspace signal, so the box is refilled only when its options
            // differ from those shown; a refill each time would disturb a list the user has open.
            if (shownOptions != options) {
                m_categoryPicker->clear();
                m_categoryPicker->addItems(options);
            }
            // A category that is not among the options gives -1, which leaves the box without a
            // current entry instead of showing a wrong one.
            m_categoryPicker->setCurrentIndex(int(options.indexOf(category)));
        }
    }

    // In an exclusive group the checked button ignores setChecked(false); it gives way when the
    // other one is checked. Going from records to shortcuts, the first call therefore has no
    // effect and the second switches both. Both calls are needed to cover either direction.
    m_recordsMode->setChecked(records);
    m_shortcutsMode->setChecked(!records);
    // Written only when different, because setText() moves the cursor to the end: rewriting the
    // same query while the user edits its middle would make the cursor jump. The blocker stops the
    // text from being sent to the workspace as a new query.
    if (m_search->text() != m_workspace.query()) {
        const QSignalBlocker block(m_search);
        m_search->setText(m_workspace.query());
    }
    m_search->setPlaceholderText(records ? QStringLiteral("Search records…") : QStringLiteral("Search shortcuts…"));
    m_search->setAccessibleName(records ? QStringLiteral("Search records") : QStringLiteral("Search shortcuts"));
    m_list->setAccessibleName(records ? QStringLiteral("Records") : QStringLiteral("Shortcuts"));
    m_plainNewShortcut->setVisible(shortcuts);
    m_selectSwitch->setVisible(shortcuts);
    const bool selecting = m_workspace.selectingShortcuts();
    setButtonTitle(m_selectSwitch, selecting ? QStringLiteral("Done selecting") : QStringLiteral("Select"));
    setSymbol(m_selectSwitch, selecting ? QStringLiteral("checkmark") : QStringLiteral("checkmark.circle"),
              theme.color(Theme::Role::SecondaryText));

    m_toolbar->setVisible(shortcuts && selecting);
    const bool fullPage = m_workspace.currentPageFullySelected();
    setButtonTitle(m_pageSwitch, fullPage ? QStringLiteral("Clear page") : QStringLiteral("Select page"));
    setSymbol(m_pageSwitch, fullPage ? QStringLiteral("minus.circle") : QStringLiteral("checkmark.circle"),
              theme.color(Theme::Role::SecondaryText));
    m_selectedCount->setText(QString::number(m_workspace.selectedShortcutIDs().size()) + QStringLiteral(" selected"));
    for (QWidget* action : m_selectionActions) action->setEnabled(!m_workspace.selectedShortcutIDs().isEmpty());
    setButtonTitle(m_move, m_workspace.bulkAssignmentMode == CollectionLibraryWorkspace::moveMode ? QStringLiteral("Move")
                                                                                                  : QStringLiteral("Add to"));

    if (m_workspace.collectionLoading()) {
        // Set even while the line is not showing, so the words are right when the timer brings it
        // up. A running timer is not restarted, since signals arriving less than 150 ms apart
        // would otherwise put the line off again and again. Right after construction the stack is
        // still on page 0, so a first load shows the line without delay.
        m_loading->setText(records ? QStringLiteral("Loading records…") : QStringLiteral("Loading shortcuts…"));
        // A refresh mostly lands within a frame or two: the rows on screen stay
        // until then, and the loading line takes their place only when it does not.
        if (m_content->currentIndex() != 0 && !m_loadingDelay->isActive()) m_loadingDelay->start();
        // Leaves before the page is chosen, so a list that is empty because it is still loading is
        // not announced as an empty collection.
        return;
    }
    // A timer left running could fire into the next load: if one load ends after 100 ms and
    // another starts at 120, the old timer would show the line at 150, only 30 ms into the second.
    m_loadingDelay->stop();
    if (records ? m_workspace.collectionRecords().isEmpty() : m_workspace.collectionShortcuts().isEmpty()) {
        m_emptyTitle->setText(records ? QStringLiteral("No records yet") : QStringLiteral("No shortcuts in this collection"));
        m_emptyText->setText(records ? QStringLiteral("Add one record for each company, customer, product, or other reusable item.")
                                     : QStringLiteral("Add a phrase or attach media to create your first shortcut here."));
        const QString symbol = records ? QStringLiteral("person.text.rectangle") : QStringLiteral("text.badge.plus");
        m_emptyIcon->setPixmap(cachedSymbolIcon(symbol, theme.color(Theme::Role::SecondaryText), 34).pixmap(34, 34));
        m_content->setCurrentIndex(1);
    } else {
        m_content->setCurrentIndex(2);
    }
}

}  // namespace nubo
