/*
 * Builds the column once in the constructor and afterwards refreshes it in place from the
 * workspace, which holds the selection, the category filters and the hidden switch. Clicks go to
 * the workspace or its callbacks, and the workspace's changed signal brings the result back
 * through showState(), so the all-collections row is not marked by its own click. Scrolling to a
 * chosen collection is separate: the last shown name tells a new choice from other changes, and a
 * flag keeps a choice waiting until the list model has its row.
 */
#include "collections/CollectionsSidebar.h"

#include "collections/CollectionLibraryWorkspace.h"
#include "collections/CollectionListDelegate.h"
#include "collections/CollectionListModel.h"
#include "collections/CollectionLook.h"
#include "collections/DuplicateAnalyzerView.h"
#include "core/BuiltInCollections.h"
#include "ui/FocusRing.h"
#include "ui/Mnemonics.h"
#include "ui/RowChoice.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

struct Look {
    static constexpr int margin = 16;
    static constexpr int spacing = 12;
    // QListView puts its spacing around an item, so 2 below one row and 2 above the next make the
    // 4 between them.
    static constexpr int rowSpacing = 2;   // 4 points between rows
    static constexpr double titleSize = 15;   // 22 points, fitted to the column
    static constexpr double caption = 8.5;
    static constexpr double backgroundTint = 0.035;
    static constexpr double gearFill = 0.08;
    static constexpr double allSelectedFill = 0.12;
};

}  // namespace

CollectionsSidebar::CollectionsSidebar(CollectionLibraryWorkspace& workspace, QWidget* parent)
    : QWidget(parent), m_workspace(workspace) {
    const Theme theme = Theme::of(this);
    setObjectName(QStringLiteral("collectionsSidebar"));
    setFixedWidth(width);
    // A plain QWidget subclass paints no style sheet background without this attribute. The rule
    // below selects by object name, so it does not spread to the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#collectionsSidebar { background: %1; }")
                      .arg(Theme::css(tinted(collectionAccent(theme), Look::backgroundTint))));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Look::margin, Look::margin, Look::margin, Look::margin);
    column->setSpacing(Look::spacing);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Collections"), this);
    title->setFont(collectionFont(Look::titleSize, QFont::Bold));
    header->addWidget(title);
    header->addStretch();
    QToolButton* gear = symbolToolButton(QStringLiteral("gearshape"), theme.color(Theme::Role::SecondaryText),
                                         QStringLiteral("Manage categories"), this, 15);
    gear->setFixedSize(28, 28);
    gear->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 14px; border: none; }")
                            .arg(Theme::css(tinted(collectionAccent(theme), Look::gearFill))) +
                        focusRingRule(QStringLiteral("QToolButton"), collectionAccent(theme)));
    connect(gear, &QToolButton::clicked, this,
            [this] { m_workspace.present(&CollectionLibraryWorkspace::showCategoryManager); });
    QToolButton* create = symbolToolButton(QStringLiteral("plus.circle.fill"), collectionAccent(theme),
                                           QStringLiteral("Create a collection"), this, 22);
    connect(create, &QToolButton::clicked, this,
            [this] { m_workspace.present(&CollectionLibraryWorkspace::showCollectionForm); });
    header->addWidget(gear);
    header->addWidget(create);
    column->addLayout(header);

    QPushButton* build = symbolButton(QStringLiteral("sparkles"), QStringLiteral("Build a collection with AI"), this, true);
    build->setFont(collectionFont(Look::caption, QFont::DemiBold));
    connect(build, &QPushButton::clicked, this, [this] {
        // The callback is looked up at the click, so it may be set after the sidebar is built;
        // while it is unset the click does nothing.
        if (m_workspace.callbacks().onOpenCollectionBuilder) m_workspace.callbacks().onOpenCollectionBuilder();
    });
    column->addWidget(build);

    QPushButton* manage = symbolButton(QStringLiteral("slider.horizontal.3"), QStringLiteral("Manage visibility & built-ins"), this);
    manage->setFont(collectionFont(Look::caption));
    manage->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 5px 8px; }"));
    connect(manage, &QPushButton::clicked, this, [this] {
        if (m_workspace.callbacks().manageLegacy) m_workspace.callbacks().manageLegacy();
    });
    column->addWidget(manage);

    m_showHidden = new QCheckBox(QStringLiteral("Show hidden collections"), this);
    m_showHidden->setFont(collectionFont(Look::caption));
    // toggled also fires when code sets the box, which is why showState() blocks its signals while
    // it copies the workspace's value back.
    connect(m_showHidden, &QCheckBox::toggled, &m_workspace, &CollectionLibraryWorkspace::setShowHiddenCollections);
    column->addWidget(m_showHidden);

    column->addWidget(new DuplicateAnalyzerView(m_workspace, this));

    m_categories = new QToolButton(this);
    m_categories->setObjectName(QStringLiteral("categoryFilter"));
    m_categories->setAutoRaise(true);
    m_categories->setPopupMode(QToolButton::InstantPopup);
    m_categories->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_categories->setFont(collectionFont(Look::caption));
    m_categories->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setSymbol(m_categories, QStringLiteral("line.3.horizontal.decrease"), theme.color(Theme::Role::SecondaryText), 14);
    m_categories->setMenu(new QMenu(m_categories));
    // The menu starts empty and is filled just before it opens, so its marks are those of that
    // moment and a filter change needs no menu update.
    connect(m_categories->menu(), &QMenu::aboutToShow, this, &CollectionsSidebar::fillCategoryMenu);
    column->addWidget(m_categories);

    m_all = symbolButton(QStringLiteral("square.grid.2x2"), CollectionLibraryWorkspace::allCollections, this);
    m_all->setFlat(true);
    m_all->setObjectName(QStringLiteral("allCollectionsRow"));
    connect(m_all, &QPushButton::clicked, &m_workspace, &CollectionLibraryWorkspace::selectAllCollections);
    column->addWidget(m_all);

    m_model = new CollectionListModel(m_workspace, this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("collectionList"));
    m_list->setAccessibleName(QStringLiteral("Collections"));
    m_list->setModel(m_model);
    // A view does not take ownership of its delegate; the list as parent is what deletes it.
    m_list->setItemDelegate(new CollectionListDelegate(m_list));
    // Uniform sizes let the view measure one row and reuse the result, so the delegate must give
    // the rows the same height.
    m_list->setUniformItemSizes(true);
    m_list->setSpacing(Look::rowSpacing);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // The chosen collection is filled by the delegate; the keyboard's place is outlined.
    chooseRowsBy(m_list, [this](const QModelIndex& index) { m_workspace.selectCollection(index.data().toString()); });
    // The stretch of 1 gives the list the height left over by the widgets above it.
    column->addWidget(m_list, 1);

    connect(&m_workspace, &CollectionLibraryWorkspace::changed, this, &CollectionsSidebar::showState);
    // A collection chosen before its row was listed (one just made) is shown once the list has it.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // Resets without a waiting choice leave the list's scroll position and current row to the
        // view.
        if (m_selectionToShow) showSelectedRow();
    });
    // Recorded before the first showState(), which therefore finds no new choice and does not
    // scroll.
    m_shownSelection = m_workspace.selected();
    showState();
}

// A collection chosen elsewhere (one just made, a spoken name, the analyser)
// may lie below the rows in sight: the list scrolls to it and puts the
// keyboard's place on it; the list's own selection stays the workspace's.
void CollectionsSidebar::showSelectedRow() {
    const QString name = m_workspace.selected();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row);
        // Letter case is ignored, so a choice of "work" finds the row "Work"; the first match ends
        // the search.
        if (index.data().toString().compare(name, Qt::CaseInsensitive) != 0) continue;
        m_selectionToShow = false;
        m_list->setCurrentIndex(index);
        m_list->scrollTo(index);
        return;
    }
    // No row has the name yet. The choice stays waiting, and a model reset tries again until the
    // row is found or all collections are chosen.
    m_selectionToShow = true;
}

// Copies the workspace's state into the widgets; it runs on construction and on the changed
// signal. The list is moved just when the selected name differs from the last one seen, so
// toggling a filter does not undo the user's scrolling.
void CollectionsSidebar::showState() {
    if (m_workspace.selected() != m_shownSelection) {
        // Stored before the list moves: a changed signal raised during that move would find the
        // name already known and not start a second search.
        m_shownSelection = m_workspace.selected();
        // All collections is a button above the list. A waiting choice is dropped here, or the
        // next model reset would go looking for a row.
        if (m_workspace.isAllCollections()) m_selectionToShow = false;
        else showSelectedRow();
    }
    const Theme theme = Theme::of(this);
    // Without the blocker, setChecked() would emit toggled and send the value just read back to
    // the workspace as if the user had clicked.
    const QSignalBlocker block(m_showHidden);
    m_showHidden->setChecked(m_workspace.showHiddenCollections());
    const auto filters = m_workspace.selectedCategoryFilters().size();
    // The count stands for the chosen filters, not the existing categories: none reads "All
    // categories", two read "Categories · 2".
    m_categories->setText(filters == 0 ? QStringLiteral("All categories")
                                       : QStringLiteral("Categories · ") + QString::number(filters));
    // The whole rule is set again because the fill is part of it: a tint while all collections are
    // chosen, transparent otherwise.
    m_all->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px 8px; border: none; border-radius: 8px; "
                                        "background: %1; }")
                             .arg(m_workspace.isAllCollections()
                                      ? Theme::css(tinted(collectionAccent(theme), Look::allSelectedFill))
                                      : QStringLiteral("transparent")));
}

// Rebuilds the menu from the workspace's filters as it is about to open. The button keeps one
// QMenu throughout; just its entries are replaced.
void CollectionsSidebar::fillCategoryMenu() {
    const Theme theme = Theme::of(this);
    QMenu* menu = m_categories->menu();
    // clear() deletes the actions the menu owns, and their connections go with them, so reopening
    // does not pile up entries or handlers.
    menu->clear();
    QAction* clear = menu->addAction(cachedSymbolIcon(QStringLiteral("line.3.horizontal.decrease.circle"), theme.color(Theme::Role::SecondaryText)),
                                     QStringLiteral("Clear category filters"));
    clear->setEnabled(!m_workspace.selectedCategoryFilters().isEmpty());
    connect(clear, &QAction::triggered, &m_workspace, &CollectionLibraryWorkspace::clearCategoryFilters);
    menu->addSeparator();
    for (const QString& category : allCollectionCategories(m_workspace.defaults())) {
        // The mark is an icon chosen now, not a checkable action: the click changes the
        // workspace's filter, and the next opening draws the new mark.
        const bool on = m_workspace.selectedCategoryFilters().contains(category);
        // Qt reads "&" in an action's text as a shortcut marker, so the label is escaped; the
        // handler below passes on the unescaped category.
        QAction* action = menu->addAction(
            cachedSymbolIcon(on ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                       on ? collectionAccent(theme) : theme.color(Theme::Role::SecondaryText)),
            escapeMnemonics(category));
        // The category is captured by value because the loop's reference is gone by the time the
        // action is triggered.
        connect(action, &QAction::triggered, &m_workspace,
                [this, category] { m_workspace.toggleCategoryFilter(category); });
    }
}

}  // namespace nubo
