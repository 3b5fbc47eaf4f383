/*
 * Builds the browser toolbar once, in the constructor, and afterwards refreshes it in place. A
 * click or a keystroke calls the tab store or the page model, and their change signals lead back
 * to sync(), which reads the current values and rewrites texts, icons and help to match. The two
 * menus stand outside that loop: they are emptied and refilled when they are about to open, so
 * they show the links as they are at that moment. Page actions look up the selected tab's web view
 * at the time of the click.
 */
#include "browser/page/BrowserAddressBar.h"

#include "browser/page/BrowserTwoPartRow.h"
#include "browser/page/BrowserWorkspaceModel.h"
#include "browser/WebViewHandle.h"
#include "browser/WexaBrowserTabs.h"
#include "core/BuiltInCollections.h"
#include "core/CountText.h"
#include "ui/IsolatedText.h"
#include "ui/Mnemonics.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "ui/ThemeChanges.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace nubo {

namespace {

// Sizes in pixels. The compact values apply when the model reports compact(): the address field
// may then shrink to 130 instead of 260, and the tab picker stops at 72 instead of 120.
struct Look {
    static constexpr int spacing = 6;
    static constexpr int narrowButton = 25;
    static constexpr int menuButton = 24;
    static constexpr int addressMinimum = 260;
    static constexpr int compactAddressMinimum = 130;
    static constexpr int pickerMaximum = 120;
    static constexpr int compactPickerMaximum = 72;
};

// A bookmark with this id is the home entry: fillBookmarkItems gives it the house icon and leaves
// it out of the remove entries.
const QString homeID = WexaBrowserTabs::homeTabID;

}  // namespace

// Makes a flat tool button that shows a symbol and no text, so the help string also becomes the
// accessible name a screen reader needs. Pass empty strings for a button whose icon and help
// depend on state; sync() must then fill in both.
QToolButton* BrowserAddressBar::iconButton(const QString& symbol, const QString& help) {
    auto* button = new QToolButton(this);
    // The buttons whose symbol tells a state draw it in `sync`.
    if (!symbol.isEmpty()) setThemedSymbol(button, symbol, Theme::Role::Text, 16);
    button->setToolTip(help);
    button->setAccessibleName(help);
    button->setAutoRaise(true);
    return button;
}

// Creates the controls before any signal is connected to sync(), because sync() uses them without
// null checks. compact() is read here and not in sync(), so widths and the hide button are settled
// at construction. The model is kept by reference and must outlive this widget.
BrowserAddressBar::BrowserAddressBar(BrowserWorkspaceModel& model, std::function<void()> onHide, QWidget* parent)
    : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("browserAddressBar"));
    WexaBrowserTabs& state = m_model.state();
    // Navigation and the address on one part, the tools on the other: a page
    // too narrow for all fifteen items (the side panel, a small window) puts
    // the tools on a second line.
    auto* navigation = new QWidget(this);
    auto* row = new QHBoxLayout(navigation);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Look::spacing);
    auto* toolsPart = new QWidget(this);
    auto* tools = new QHBoxLayout(toolsPart);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(Look::spacing);
    auto* lines = new QVBoxLayout(this);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->addWidget(new BrowserTwoPartRow(navigation, toolsPart, Look::spacing, this));

    // Turns a WebViewHandle method into a click handler. The view is looked up on each click, not
    // captured, because the selected tab changes during the life of the bar; with no view for that
    // tab the click does nothing.
    const auto onView = [this](void (WebViewHandle::*act)()) {
        return [this, act] {
            if (WebViewHandle* view = m_model.state().webView(m_model.state().selectedID())) (view->*act)();
        };
    };
    m_back = iconButton(QStringLiteral("chevron.left"), QStringLiteral("Back"));
    connect(m_back, &QToolButton::clicked, this, onView(&WebViewHandle::back));
    m_forward = iconButton(QStringLiteral("chevron.right"), QStringLiteral("Forward"));
    connect(m_forward, &QToolButton::clicked, this, onView(&WebViewHandle::forward));
    row->addWidget(m_back);
    row->addWidget(m_forward);

    m_address = new QLineEdit(this);
    m_address->setPlaceholderText(QStringLiteral("Search or enter a website"));
    m_address->setAccessibleName(m_address->placeholderText());
    m_address->setMinimumWidth(m_model.compact() ? Look::compactAddressMinimum : Look::addressMinimum);
    // textEdited fires for the user's typing but not for setText, so the text that sync() writes
    // is not sent back to the store as input.
    connect(m_address, &QLineEdit::textEdited, &state, &WexaBrowserTabs::setAddress);
    connect(m_address, &QLineEdit::returnPressed, &state, &WexaBrowserTabs::navigate);
    // The stretch of 1 gives spare width to the address field, while the buttons beside it keep
    // their size.
    row->addWidget(m_address, 1);

    auto* go = iconButton(QStringLiteral("arrow.right"), QStringLiteral("Go"));
    connect(go, &QToolButton::clicked, &state, &WexaBrowserTabs::navigate);
    auto* reload = iconButton(QStringLiteral("arrow.clockwise"), QStringLiteral("Reload page"));
    connect(reload, &QToolButton::clicked, this, onView(&WebViewHandle::reload));
    auto* save = iconButton(QStringLiteral("bookmark.badge.plus"),
                            QStringLiteral("Save this link with a name, tags, and collection"));
    // Only sets a flag in the model; the editor itself is not created by this bar.
    connect(save, &QToolButton::clicked, this, [this] { m_model.setShowBookmarkEditor(true); });
    for (auto* button : {go, reload, save}) {
        button->setFixedWidth(Look::narrowButton);
        row->addWidget(button);
    }

    // The zoom capsule.
    auto* zoom = new QWidget(this);
    // The name lets the style rule in the theme callback below match the capsule alone and not the
    // buttons inside it.
    zoom->setObjectName(QStringLiteral("browserZoomCapsule"));
    zoom->setAttribute(Qt::WA_StyledBackground);
    auto* zoomRow = new QHBoxLayout(zoom);
    zoomRow->setContentsMargins(5, 3, 5, 3);
    zoomRow->setSpacing(3);
    auto* zoomOut = iconButton(QStringLiteral("minus.magnifyingglass"), QStringLiteral("Zoom out page"));
    // Zooming out and in pass the same step of 0.05 with opposite signs, so one press of each asks
    // for changes that cancel out.
    connect(zoomOut, &QToolButton::clicked, &state, [&state] { state.adjustZoom(-0.05); });
    m_zoomText = new QToolButton(this);
    m_zoomText->setAutoRaise(true);
    // The label shows the current zoom, so the action it performs is told by the tool tip and the
    // accessible name. The zoom value itself goes into the accessible description in sync().
    m_zoomText->setToolTip(QStringLiteral("Reset page zoom to 100%"));
    m_zoomText->setAccessibleName(m_zoomText->toolTip());
    QFont semibold = m_zoomText->font();
    semibold.setWeight(QFont::DemiBold);
    m_zoomText->setFont(semibold);
    connect(m_zoomText, &QToolButton::clicked, &state, &WexaBrowserTabs::resetZoom);
    auto* zoomIn = iconButton(QStringLiteral("plus.magnifyingglass"), QStringLiteral("Zoom in page"));
    connect(zoomIn, &QToolButton::clicked, &state, [&state] { state.adjustZoom(0.05); });
    // Created without symbol or help, since both depend on whether the lens is on; sync() sets
    // them.
    m_magnifier = iconButton(QString(), QString());
    connect(m_magnifier, &QToolButton::clicked, this,
            [this] { m_model.setMagnifierEnabled(!m_model.magnifierEnabled()); });
    // Adding the buttons to this layout also moves them from the bar to the capsule as their
    // parent.
    for (auto* button : {zoomOut, m_zoomText, zoomIn, m_magnifier}) zoomRow->addWidget(button);
    tools->addWidget(zoom);

    m_settings = iconButton(QStringLiteral("slider.horizontal.3"),
                            QStringLiteral("Adjust magnifier size and magnification"));
    // Sends the button along as the anchor, so the receiver can place its settings next to it
    // without knowing the bar's layout.
    connect(m_settings, &QToolButton::clicked, this, [this] { emit settingsButtonPressed(m_settings); });
    tools->addWidget(m_settings);

    // Makes a tool button that opens its menu on press. The menu is returned through the reference
    // parameter, so the member pointer is set before the aboutToShow connection after each call
    // uses it. The button is the menu's parent because setMenu does not take ownership.
    const auto menuButton = [this, tools](const QString& symbol, const QString& help, QMenu*& menu) {
        QToolButton* button = iconButton(symbol, help);
        button->setFixedWidth(Look::menuButton);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
        menu = new QMenu(button);
        button->setMenu(menu);
        tools->addWidget(button);
        return button;
    };
    m_collections = menuButton(QStringLiteral("square.stack.3d.up.fill"),
                               QStringLiteral("Collections · open saved websites by collection"), m_collectionsMenu);
    // Menus are filled as they open, so thousands of links cost nothing until then.
    connect(m_collectionsMenu, &QMenu::aboutToShow, this, [this] { fillCollectionsMenu(m_collectionsMenu); });
    // The help is empty here because it contains the number of bookmarks, which sync() writes.
    m_bookmarks = menuButton(QStringLiteral("bookmark.fill"), QString(), m_bookmarksMenu);
    connect(m_bookmarksMenu, &QMenu::aboutToShow, this, [this] { fillBookmarksMenu(m_bookmarksMenu); });

    auto* import = iconButton(QStringLiteral("square.and.arrow.down"),
                              QStringLiteral("Import bookmarks from another browser"));
    import->setFixedWidth(Look::narrowButton);
    connect(import, &QToolButton::clicked, this, &BrowserAddressBar::importRequested);
    tools->addWidget(import);

    m_incognito = iconButton(QString(), QString());
    connect(m_incognito, &QToolButton::clicked, &state, &WexaBrowserTabs::toggleIncognito);
    tools->addWidget(m_incognito);
    m_private = iconButton(QString(), QString());
    connect(m_private, &QToolButton::clicked, this, [this] { m_model.privatePressed(); });
    tools->addWidget(m_private);

    if (m_model.compact()) {
        auto* hide = iconButton(QStringLiteral("xmark"), QStringLiteral("Hide browser panel"));
        // The callback is copied into the handler, so it stays usable after the constructor
        // returns, and it is tested because an empty std::function throws when called.
        connect(hide, &QToolButton::clicked, this, [onHide] {
            if (onHide) onHide();
        });
        // Part of the navigation row and not of the tools, so it stays beside the address when the
        // tools drop to a second line.
        row->addWidget(hide);
    }

    m_secondTab = new QComboBox(this);
    m_secondTab->setAccessibleName(QStringLiteral("Second tab"));
    m_secondTab->setPlaceholderText(QStringLiteral("Choose a tab"));
    m_secondTab->setMaximumWidth(m_model.compact() ? Look::compactPickerMaximum : Look::pickerMaximum);
    // activated is emitted when the user picks an entry, not when code changes the index. sync()
    // can therefore clear and refill the picker without changing the store's second tab. The tab
    // id travels as item data, so equal titles do not matter.
    connect(m_secondTab, &QComboBox::activated, this, [this](int index) {
        m_model.state().setSecondaryID(m_secondTab->itemData(index).toString());
    });
    tools->addWidget(m_secondTab);
    tools->addStretch(1);

    // Every one of these signals runs the same full refresh. That needs no record of what changed,
    // and running it twice in a row gives the same result.
    connect(&state, &WexaBrowserTabs::workspaceChanged, this, &BrowserAddressBar::sync);
    connect(&state, &WexaBrowserTabs::addressChanged, this, &BrowserAddressBar::sync);
    connect(&state, &WexaBrowserTabs::modeChanged, this, &BrowserAddressBar::sync);
    connect(&state, &WexaBrowserTabs::zoomChanged, this, &BrowserAddressBar::sync);
    connect(&m_model, &BrowserWorkspaceModel::changed, this, &BrowserAddressBar::sync);
    // Registered after the controls exist because the callback calls sync(). Icons are drawn in a
    // fixed colour, so a new theme needs them drawn again and not just a new style sheet.
    followTheme(this, [this, zoom](const Theme& theme) {
        zoom->setStyleSheet(QStringLiteral("#browserZoomCapsule { background: %1; border-radius: 12px; }")
                                .arg(theme.css(Theme::Role::SecondaryText, 0.10)));
        sync();
    });
}

// Brings the controls in line with the store and the model. It must stay free of calls that change
// either of them, since their signals lead back here.
void BrowserAddressBar::sync() {
    const Theme theme = Theme::current();
    const WexaBrowserTabs& state = m_model.state();
    // Written only when different: setText moves the cursor to the end, which would disturb
    // someone typing in the middle of an address that the field and the store already agree on.
    if (m_address->text() != state.address()) m_address->setText(state.address());
    m_zoomText->setText(BrowserWorkspaceModel::zoomText(state.currentZoom()));
    m_zoomText->setAccessibleDescription(m_zoomText->text());   // what a screen reader says after the action

    const QColor purple = theme.named(AccentColor::purple);
    const QColor text = theme.color(Theme::Role::Text);
    // The three toggles below follow one pattern: when on, a filled symbol in purple; when off,
    // the outline in the text colour. The help changes too, so with the lens on it offers to hide
    // it.
    const bool lens = m_model.magnifierEnabled();
    m_magnifier->setIcon(symbolIcon(lens ? QStringLiteral("viewfinder.circle.fill") : QStringLiteral("viewfinder.circle"),
                                    lens ? purple : text, 16));
    m_magnifier->setToolTip(lens ? QStringLiteral("Hide movable magnifier lens")
                                 : QStringLiteral("Show movable magnifier lens"));
    m_magnifier->setAccessibleName(m_magnifier->toolTip());

    const QString count =
        QStringLiteral("Bookmarks · ") + QString::number(m_model.visibleBookmarks().size());
    m_bookmarks->setToolTip(count);
    m_bookmarks->setAccessibleName(count);

    const bool incognito = state.isIncognito();
    m_incognito->setIcon(symbolIcon(incognito ? QStringLiteral("eye.slash.fill") : QStringLiteral("eye.slash"),
                                    incognito ? purple : text, 16));
    m_incognito->setToolTip(incognito ? QStringLiteral("Exit incognito")
                                      : QStringLiteral("Incognito · temporary, unsaved browsing"));
    m_incognito->setAccessibleName(m_incognito->toolTip());
    const bool locked = state.isPrivateMode();
    m_private->setIcon(symbolIcon(locked ? QStringLiteral("lock.fill") : QStringLiteral("lock"), locked ? purple : text, 16));
    m_private->setToolTip(locked ? QStringLiteral("Lock private browsing")
                                 : QStringLiteral("Private · passcode-protected saved links and tabs"));
    m_private->setAccessibleName(m_private->toolTip());

    // While split view is off the picker is hidden and its old entries stay; they are replaced at
    // the first refresh after it is turned on.
    m_secondTab->setVisible(state.splitEnabled());
    if (state.splitEnabled()) {
        // Rebuilt from scratch, since tabs and titles may both have changed. Index -1 selects
        // nothing and lets the placeholder show; findData also returns -1 when the second tab is
        // not among the choices.
        m_secondTab->clear();
        for (const auto& tab : m_model.secondTabChoices()) m_secondTab->addItem(tab.title, tab.id);
        // The picker names the tab the second pane shows; while one pane
        // shows (its tab is gone or is the selected one) it names none.
        m_secondTab->setCurrentIndex(m_model.webArea().split ? m_secondTab->findData(state.secondaryID()) : -1);
    }
}

// Fills the menu with one submenu per collection, between the entry that shows all collections and
// the one that starts a new collection. Clearing first keeps repeated openings from adding the
// entries again.
void BrowserAddressBar::fillCollectionsMenu(QMenu* menu) {
    menu->clear();
    const Theme theme = Theme::of(this);
    const QColor text = theme.color(Theme::Role::Text);
    // The same constant serves as the visible label and as the filter value that stands for no
    // particular collection.
    menu->addAction(BrowserWorkspaceModel::allCollections, this,
                    [this] { m_model.setCollectionFilter(BrowserWorkspaceModel::allCollections); });
    menu->addSeparator();
    for (const auto& collection : m_model.state().collections()) {
        // Titles are the user's words, and a plain ampersand in a menu text would be taken as a
        // keyboard mnemonic, so it is escaped.
        QMenu* sub = menu->addMenu(escapeMnemonics(collection.title));
        const auto links = m_model.collectionLinks(collection.title);
        if (links.isEmpty()) sub->addAction(QStringLiteral("No saved links yet"))->setEnabled(false);
        for (const auto& link : links) {
            // The address is copied into the handler because the list of links ends with this loop
            // pass, while the action lives on in the menu.
            QAction* open = sub->addAction(symbolIcon(QStringLiteral("link"), text), escapeMnemonics(link.title), this,
                                           [this, url = link.url] { m_model.state().open(url); });
            open->setToolTip(isolatedText(link.url));
        }
        sub->addSeparator();
        sub->addAction(QStringLiteral("Show collection · ") + countText(links.size(), QStringLiteral("link")), this,
                       [this, title = collection.title] { m_model.setCollectionFilter(title); });
    }
    menu->addSeparator();
    menu->addAction(symbolIcon(QStringLiteral("folder.badge.plus"), text), QStringLiteral("New collection…"), this,
                    [this] { m_model.beginNewCollection(); });
}

// Rebuilds the whole menu: the search field at index 0, a separator at index 1, then the items.
// The typing handler relies on these two positions, so an entry added above the items must change
// its start index as well.
void BrowserAddressBar::fillBookmarksMenu(QMenu* menu) {
    menu->clear();
    m_search = new QLineEdit(menu);
    m_search->setPlaceholderText(QStringLiteral("Search saved links"));
    m_search->setAccessibleName(m_search->placeholderText());
    // Brings back the search the model still holds, so the field agrees with the list. It runs
    // before the connection and setText emits no textEdited, so nothing is searched twice.
    m_search->setText(m_model.bookmarkSearch());
    auto* field = new QWidgetAction(menu);
    field->setDefaultWidget(m_search);
    menu->addAction(field);
    menu->addSeparator();
    // Typing keeps the field and redraws only the items under it.
    connect(m_search, &QLineEdit::textEdited, this, [this, menu](const QString& text) {
        m_model.setBookmarkSearch(text);
        // A copy of the list, so removing actions from the menu does not shift the indexes of the
        // loop.
        const auto actions = menu->actions();
        for (qsizetype i = 2; i < actions.size(); ++i) {
            menu->removeAction(actions[i]);
            // removeAction only detaches an action. Those the menu owns are deleted as well, or
            // every keystroke would leave a set behind; deleteLater puts that off until control is
            // back in the event loop.
            if (actions[i]->parent() == menu) actions[i]->deleteLater();
        }
        fillBookmarkItems(menu);
    });
    fillBookmarkItems(menu);
}

// Appends the visible bookmarks in two passes, first the entries that open and then those that
// remove. With three bookmarks of which one is home, this gives three open entries, a separator
// and two remove entries. It clears nothing, so the caller must have removed the earlier items.
void BrowserAddressBar::fillBookmarkItems(QMenu* menu) {
    const Theme theme = Theme::of(this);
    const QIcon homeIcon = symbolIcon(QStringLiteral("house.fill"), theme.color(Theme::Role::Text));
    const QIcon linkIcon = symbolIcon(QStringLiteral("bookmark"), theme.color(Theme::Role::Text));
    const auto visible = m_model.visibleBookmarks();
    for (const auto& site : visible) {
        QAction* open = menu->addAction(site.id == homeID ? homeIcon : linkIcon, escapeMnemonics(site.title), this,
                                        [this, url = site.url] { m_model.state().open(url); });
        // Each of the user's words set apart, so one's direction never turns the next.
        QStringList tags = site.tags;
        for (QString& tag : tags) tag = isolatedText(tag);
        open->setToolTip(isolatedText(site.collection) + QStringLiteral(" · ") + tags.join(QStringLiteral(", ")) +
                         QLatin1Char('\n') + isolatedText(site.note) + QLatin1Char('\n') + isolatedText(site.url));
    }
    // Without this an empty search result would end in a separator with nothing under it.
    if (visible.isEmpty()) return;
    menu->addSeparator();
    const QIcon trash = symbolIcon(QStringLiteral("trash"), theme.color(Theme::Role::Danger));
    for (const auto& site : visible)
        if (site.id != homeID)
            menu->addAction(trash, escapeMnemonics(QStringLiteral("Remove ") + isolatedText(site.title)), this,
                            [this, id = site.id] { m_model.state().removeBookmark(id); });
}

}  // namespace nubo
