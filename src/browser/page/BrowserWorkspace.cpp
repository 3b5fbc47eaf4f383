/*
 * Builds the Browser page as one column, from the tab strip down to the web area, and keeps it
 * matched to the store (m_state) and the page's model. Signals from both run the sync functions,
 * which read the current state again and set the widgets from it. syncWebArea() first drops stale
 * web views, then has showTab() reuse or make the view for each pane, with m_views holding them by
 * identity. What the person does goes back to the store or the model, and a dialog the model asks
 * for is opened by presentRequests().
 */
#include "browser/page/BrowserWorkspace.h"

#include "browser/WexaBrowserTabs.h"
#include "browser/page/BrowserAddressBar.h"
#include "browser/page/BrowserBookmarkEditor.h"
#include "browser/page/BrowserFavoritesHome.h"
#include "browser/page/BrowserMagnifierLens.h"
#include "browser/page/BrowserZoomPopover.h"
#include "browser/page/BrowserPrivateGate.h"
#include "browser/page/BrowserTabStrip.h"
#include "browser/page/BrowserTwoPartRow.h"
#include "browser/page/BrowserWorkspaceModel.h"
#include "browser/BrowserViews.h"
#include "core/BuiltInCollections.h"
#include "ui/EmptyStateView.h"
#include "ui/FileChooser.h"
#include "ui/ShareMenu.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "ui/ThemeChanges.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace nubo {

namespace {

struct Look {
    static constexpr int spacing = 7;
    static constexpr int padding = 8;
    static constexpr int splitInset = 20;
    static constexpr int symbolSize = 16;
    // Split view in the side panel leaves each pane about 210 wide.
    static constexpr int paneMinimum = 120;
};

QPixmap symbolPixmap(const QString& name, const QColor& color) {
    return symbolIcon(name, color, Look::symbolSize).pixmap(Look::symbolSize, Look::symbolSize);
}

// A small naming alert: a message, one text field and two buttons. Answers the
// text when confirmed.
std::optional<QString> askName(QWidget* parent, const QString& title, const QString& message,
                               const QString& placeholder, const QString& confirm, const QString& initial) {
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(&dialog);
    auto* heading = new QLabel(title, &dialog);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);
    auto* text = new QLabel(message, &dialog);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* field = new QLineEdit(initial, &dialog);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    column->addWidget(field);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    // As the default button this also answers Enter typed in the field.
    buttons->addButton(confirm, QDialogButtonBox::AcceptRole)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    column->addWidget(buttons);
    // An empty optional means the dialog was cancelled or closed. A confirmed empty field still
    // answers an empty string, so callers must test the optional and not the text.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return field->text();
}

}  // namespace

// The rows, panes and labels are all made before the signals are connected and the first sync
// calls run, because the sync functions use those pointers without checking them.
BrowserWorkspace::BrowserWorkspace(WexaBrowserTabs& state, BrowserViews& views, Defaults& settings, bool compact,
                                   QWidget* parent, std::function<void()> onHide)
    : QWidget(parent), m_state(state), m_webViews(views) {
    setObjectName(QStringLiteral("browserWorkspace"));
    m_model = new BrowserWorkspaceModel(state, settings, compact, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Look::padding, Look::padding, Look::padding, Look::padding);
    column->setSpacing(Look::spacing);

    m_strip = new BrowserTabStrip(*m_model, this);
    column->addWidget(m_strip);
    m_address = new BrowserAddressBar(*m_model, std::move(onHide), this);
    connect(m_address, &BrowserAddressBar::importRequested, this, &BrowserWorkspace::importChromeBookmarks);
    connect(m_address, &BrowserAddressBar::settingsButtonPressed, this, [this](QToolButton* anchor) {
        // The button works as a toggle: the flag is flipped first, and the popover opens only if
        // the flag is now on. The popover is made at the first opening and kept for later ones.
        m_model->setShowZoomPopover(!m_model->showZoomPopover());
        if (!m_model->showZoomPopover()) return;
        if (!m_popover) m_popover = new BrowserZoomPopover(*m_model, this);
        m_popover->popUp(anchor);
    });
    column->addWidget(m_address);
    m_tools = makeTools();
    column->addWidget(m_tools);

    QToolButton* dismiss = nullptr;
    m_messageRow = makeStatusRow("browserMessage", m_messageSymbol, m_message, dismiss);
    dismiss->setText(QStringLiteral("Dismiss"));
    dismiss->setAutoRaise(true);
    // Only the store is changed here. syncStatus() hides the row when it next finds no message.
    connect(dismiss, &QToolButton::clicked, this, [this] { m_state.setBrowserMessage(std::nullopt); });
    column->addWidget(m_messageRow);
    QToolButton* reveal = nullptr;
    m_downloadRow = makeStatusRow("downloadStatus", m_downloadSymbol, m_download, reveal);
    reveal->setText(DesktopShareMenu::showInFolderLabel);
    connect(reveal, &QToolButton::clicked, this, [this] {
        // The row shows for any download status, so the button can be pressed while there is no
        // path; the press then does nothing.
        if (m_state.lastDownloadPath().isEmpty()) return;
        DesktopShareMenu::showInFolder(m_state.lastDownloadPath(), this,
                                       [this](const QString& failure) { m_state.setBrowserMessage(failure); });
    });
    column->addWidget(m_downloadRow);

    // The web area: the title strip (split view only) over one or two panes.
    auto* webArea = new QWidget(this);
    auto* areaColumn = new QVBoxLayout(webArea);
    areaColumn->setContentsMargins(0, 0, 0, 0);
    areaColumn->setSpacing(0);
    m_titleStrip = new QWidget(webArea);
    m_titleStrip->setObjectName(QStringLiteral("browserSplitTitles"));
    auto* titles = new QHBoxLayout(m_titleStrip);
    titles->setContentsMargins(5, 5, 5, 5);
    m_leftTitle = new QLabel(m_titleStrip);
    m_rightTitle = new QLabel(m_titleStrip);
    for (auto* label : {m_leftTitle, m_rightTitle}) {
        QFont caption = label->font();
        caption.setPointSizeF(caption.pointSizeF() * 0.85);
        caption.setWeight(QFont::DemiBold);
        label->setFont(caption);
        titles->addWidget(label, 1);
    }
    areaColumn->addWidget(m_titleStrip);
    auto* panes = new QHBoxLayout;
    panes->setSpacing(0);
    m_left = makePane(webArea);
    m_divider = new QWidget(webArea);
    m_divider->setFixedWidth(1);
    m_divider->setAttribute(Qt::WA_StyledBackground);
    m_right = makePane(webArea);
    // The lens lies over the left stack, and eventFilter() uses this stack's resize events to keep
    // it the same size.
    m_left.stack->installEventFilter(this);
    // A click or key press anywhere in the browser's controls is the person
    // acting; the controls' own widgets take those events before this one would.
    qApp->installEventFilter(this);
    // Equal stretch splits the width evenly: 421 leaves 210 for each pane beside the divider of 1.
    // While the right stack and the divider are hidden, the left pane takes it all.
    panes->addWidget(m_left.stack, 1);
    panes->addWidget(m_divider);
    panes->addWidget(m_right.stack, 1);
    areaColumn->addLayout(panes, 1);
    column->addWidget(webArea, 1);

    connect(&m_state, &WexaBrowserTabs::workspaceChanged, this, [this] {
        syncFavorites();
        syncRows();
        syncWebArea();
        syncStatus();   // the download line is the current tab's
    });
    connect(&m_state, &WexaBrowserTabs::modeChanged, this, [this] {
        syncRows();
        syncWebArea();
    });
    // Every view goes, even those whose tabs still exist. showTab() makes new ones when the web
    // area is next synced.
    connect(&m_state, &WexaBrowserTabs::webViewsCleared, this, [this] { dropViews(true); });
    connect(&m_state, &WexaBrowserTabs::zoomChanged, this, &BrowserWorkspace::syncWebArea);
    connect(&m_state, &WexaBrowserTabs::statusChanged, this, &BrowserWorkspace::syncStatus);
    // Each change posts its own call, so several can be waiting at once. Those delivered while
    // presentRequests() has a dialog open return at its m_presenting check.
    connect(m_model, &BrowserWorkspaceModel::changed, this, [this] {
        syncRows();
        syncLens(m_model->webArea().left);
        // Sheets open once the click that asked for them has finished.
        QTimer::singleShot(0, this, &BrowserWorkspace::presentRequests);
    });
    syncFavorites();
    syncWebArea();
    // The toggle's icon and the status symbols are pixmaps painted in a theme colour, so a new
    // theme has to run syncRows() and syncStatus() again to repaint them.
    followTheme(this, [this](const Theme& theme) {
        m_divider->setStyleSheet(QStringLiteral("background: %1;").arg(theme.css(Theme::Role::Separator)));
        m_modeLine->setStyleSheet(QStringLiteral("color: %1;").arg(theme.css(Theme::Role::SecondaryText)));
        syncRows();
        syncStatus();
    });
}

// Runs before the base class deletes the child widgets, so the stacks and the m_views table still
// exist while the views are taken out. dropViews() also reads the store, which therefore has to
// outlive this page.
BrowserWorkspace::~BrowserWorkspace() { dropViews(true); }

// A pane starts with its two fixed pages, and showTab() adds web views to the same stack later.
// The placeholder goes in first, which makes it the current page until showTab() chooses another.
BrowserWorkspace::Pane BrowserWorkspace::makePane(QWidget* parent) {
    Pane pane;
    pane.stack = new QStackedWidget(parent);
    pane.stack->setMinimumWidth(Look::paneMinimum);
    pane.placeholder = new EmptyStateView(QStringLiteral("globe"), pane.stack);
    pane.placeholder->setTexts(QStringLiteral("Open a tab to browse"), QString());
    pane.stack->addWidget(pane.placeholder);
    pane.startPage = new BrowserFavoritesHome(m_state, [this] { m_model->setShowBookmarkEditor(true); }, pane.stack);
    pane.stack->addWidget(pane.startPage);
    return pane;
}

QWidget* BrowserWorkspace::makeTools() {
    auto* tools = new QWidget(this);
    tools->setObjectName(QStringLiteral("browserTools"));
    m_modeLine = new QLabel(tools);
    QFont caption = m_modeLine->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    m_modeLine->setFont(caption);
    m_modeLine->setWordWrap(true);
    // The buttons go under the mode line when the page is too narrow for both.
    auto* buttons = new QWidget(tools);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    auto* column = new QVBoxLayout(tools);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new BrowserTwoPartRow(m_modeLine, buttons, Look::spacing, tools));
    const auto button = [buttons, row](const QString& symbol, const QString& label) {
        auto* b = new QToolButton(buttons);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        if (!symbol.isEmpty()) setThemedSymbol(b, symbol, Theme::Role::Text, 14);
        b->setText(label);
        b->setAccessibleName(label);
        row->addWidget(b);
        return b;
    };
    auto* split = button(QStringLiteral("rectangle.split.2x1"), QStringLiteral("Split view"));
    connect(split, &QToolButton::clicked, this, [this] { m_model->toggleSplit(); });
    // Made without text or symbol because both depend on whether the address bar is shown;
    // syncRows() fills them in.
    m_addressToggle = button(QString(), QString());
    connect(m_addressToggle, &QToolButton::clicked, this,
            [this] { m_model->setAddressBarVisible(!m_model->addressBarVisible()); });
    auto* hide = button(QStringLiteral("rectangle.topthird.inset"), QStringLiteral("Hide tabs"));
    hide->setToolTip(QStringLiteral("Hide all browser controls"));
    connect(hide, &QToolButton::clicked, this, [this] {
        // The model is changed before the signal goes out, so whoever handles the signal already
        // finds the controls switched off.
        m_model->setShowControls(false);
        emit hideControlsRequested();
    });
    return tools;
}

// Hands the symbol, text and button back through the reference parameters; the row owns them. The
// name is used three times: as the object name, in the style selector, and to choose the fill's
// opacity, 0.08 for "browserMessage" and 0.06 for another name.
QWidget* BrowserWorkspace::makeStatusRow(const char* name, QLabel*& symbol, QLabel*& text, QToolButton*& button) {
    auto* row = new QWidget(this);
    row->setObjectName(QLatin1String(name));
    row->setAttribute(Qt::WA_StyledBackground);
    const double opacity = qstrcmp(name, "browserMessage") == 0 ? 0.08 : 0.06;
    QColor fill = Theme::of(this).named(AccentColor::blue);
    fill.setAlphaF(opacity);
    // The selector names the row itself, so the fill and the rounded corners are not passed on to
    // the labels and the button inside it.
    row->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 9px; }").arg(QLatin1String(name), Theme::css(fill)));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 8, 8, 8);
    symbol = new QLabel(row);
    text = new QLabel(row);
    text->setWordWrap(true);
    QFont caption = text->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    text->setFont(caption);
    button = new QToolButton(row);
    layout->addWidget(symbol);
    layout->addWidget(text, 1);
    layout->addWidget(button);
    row->hide();
    return row;
}

void BrowserWorkspace::setShowControls(bool show) { m_model->setShowControls(show); }

QString BrowserWorkspace::viewIdentity(const QString& tabID) const { return m_model->viewIdentity(tabID); }

// Looks at the left pane only. The answer is null while that pane shows the placeholder or the
// start page, even if the right pane shows a web view.
BrowserWebView* BrowserWorkspace::shownWebView() const {
    for (BrowserWebView* view : m_views)
        if (view->widget() == m_left.stack->currentWidget()) return view;
    return nullptr;
}

void BrowserWorkspace::syncRows() {
    const bool controls = m_model->showControls();
    m_strip->setVisible(controls);
    // Hiding the controls leaves the address bar's own setting alone, so when the controls return
    // the bar comes back only if it was on before.
    m_address->setVisible(controls && m_model->addressBarVisible());
    m_tools->setVisible(controls);
    // Incognito is tested first, so its text wins if the store reports both modes.
    m_modeLine->setText(m_state.isIncognito()    ? QStringLiteral("Incognito · tabs and site data are not saved")
                        : m_state.isPrivateMode() ? QStringLiteral("Private Mode · saved workspace encrypted and passcode locked")
                                                  : QStringLiteral("Favorites homepage · organize websites into collections and tab groups"));
    const bool shown = m_model->addressBarVisible();
    m_addressToggle->setText(shown ? QStringLiteral("Hide address bar") : QStringLiteral("Show address bar"));
    m_addressToggle->setAccessibleName(m_addressToggle->text());
    m_addressToggle->setToolTip(shown ? QStringLiteral("Hide the website address and navigation bar")
                                      : QStringLiteral("Show the website address and navigation bar"));
    m_addressToggle->setIcon(symbolIcon(shown ? QStringLiteral("rectangle.topthird.inset.filled")
                                              : QStringLiteral("rectangle.topthird.inset"),
                                        Theme::current().color(Theme::Role::Text), 14));
}

// Both start pages get the list, also the right one while there is no split, so it is already up
// to date when a split opens.
void BrowserWorkspace::syncFavorites() {
    const auto favorites = m_model->favorites();
    for (Pane* pane : {&m_left, &m_right}) pane->startPage->setSaved(favorites);
}

// Deletes every view when `all` is set. Otherwise a view stays only while its tab exists and its
// key in m_views still equals the identity the model gives that tab; after a change of identity
// the old view goes and showTab() makes another under the new key.
void BrowserWorkspace::dropViews(bool all) {
    for (auto it = m_views.begin(); it != m_views.end();) {
        const QString id = (*it)->tabID();
        const bool tabExists =
            std::any_of(m_state.tabs().cbegin(), m_state.tabs().cend(), [&](const auto& tab) { return tab.id == id; });
        if (all || !tabExists || it.key() != viewIdentity(id)) {
            QWidget* widget = (*it)->widget();
            // removeWidget() only takes the page out of the stack and does not free it, hence the
            // delete that follows.
            if (auto* stack = qobject_cast<QStackedWidget*>(widget->parentWidget())) stack->removeWidget(widget);
            delete widget;
            // erase() already answers the next entry, so the iterator is advanced by hand only for
            // a view that stays.
            it = m_views.erase(it);
        } else {
            ++it;
        }
    }
}

// Brings the page for `tab` to the front of the pane. The tab is read only after the switch, when
// paneFor() has asked for a web view. Call dropViews() first, as syncWebArea() does, so that no
// outdated view remains in the table.
void BrowserWorkspace::showTab(Pane& pane, const std::optional<WexaBrowserTab>& tab) {
    switch (BrowserWorkspaceModel::paneFor(tab)) {
    case BrowserWorkspaceModel::Pane::Placeholder:
        pane.stack->setCurrentWidget(pane.placeholder);
        return;
    case BrowserWorkspaceModel::Pane::StartPage:
        pane.stack->setCurrentWidget(pane.startPage);
        return;
    case BrowserWorkspaceModel::Pane::WebView:
        break;
    }
    const QString identity = viewIdentity(tab->id);
    BrowserWebView* view = m_views.value(identity);
    // No web view is made while the page is hidden: the stack keeps its current page and
    // showEvent() syncs again later. A view that already exists is refreshed even when hidden.
    if (!view && !isVisible()) return;
    if (!view) {
        view = m_webViews.makeView(*tab, pane.stack);
        m_views.insert(identity, view);
    } else {
        view->refresh(*tab);
    }
    // A tab that moves between the panes takes its view along.
    QWidget* widget = view->widget();
    // If the panes swap tabs A and B, the left call takes B out of the right stack, then the right
    // call takes A out of the left one, and B stays in front on the left.
    if (widget->parentWidget() != pane.stack) {
        if (auto* old = qobject_cast<QStackedWidget*>(widget->parentWidget())) old->removeWidget(widget);
    }
    if (pane.stack->indexOf(widget) < 0) pane.stack->addWidget(widget);
    pane.stack->setCurrentWidget(widget);
}

void BrowserWorkspace::syncWebArea() {
    dropViews(false);
    const auto area = m_model->webArea();
    showTab(m_left, area.left);
    // Comes after showTab() so that a new lens is raised above the page the stack has just brought
    // forward.
    syncLens(area.left);
    m_titleStrip->setVisible(area.split);
    m_divider->setVisible(area.split);
    m_right.stack->setVisible(area.split);
    if (!area.split) return;
    m_leftTitle->setText(area.left ? area.left->title : QStringLiteral("Tab 1"));
    // A split must come with a right tab, whose title is read unchecked. The left tab may be
    // missing, and "Tab 1" then stands in for its title.
    m_rightTitle->setText(area.right->title);
    showTab(m_right, area.right);
}

void BrowserWorkspace::syncLens(const std::optional<WexaBrowserTab>& left) {
    // Only the left pane carries the lens; a new tab or a switch gives a new one.
    const bool wanted = m_model->magnifierEnabled() && BrowserWorkspaceModel::paneFor(left) == BrowserWorkspaceModel::Pane::WebView;
    // The lens carries its tab's id as a property, so a lens made for another tab is noticed and
    // replaced. `left->id` is read only once `wanted` holds.
    if (m_lens && (!wanted || m_lens->property("tabID").toString() != left->id)) {
        delete m_lens;
        m_lens = nullptr;
    }
    if (!wanted || m_lens) return;
    m_lens = new BrowserMagnifierLens(*m_model, left->id, m_left.stack);
    m_lens->setProperty("tabID", left->id);
    m_lens->setGeometry(m_left.stack->rect());
    m_lens->show();
    m_lens->raise();
}

// Serves both the filter on the left stack and the one on the whole application. It only observes:
// the event is passed to the base class and goes on to its receiver.
bool BrowserWorkspace::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == m_left.stack && type == QEvent::Resize && m_lens) m_lens->setGeometry(m_left.stack->rect());
    // The application's filter also sees objects that are not widgets, so the type is checked
    // before the cast. isAncestorOf() stays within one window and leaves out the page itself, so a
    // press in a dialog or on the bare page does not count.
    if ((type == QEvent::MouseButtonPress || type == QEvent::KeyPress || type == QEvent::TouchBegin) &&
        watched->isWidgetType() && isAncestorOf(static_cast<QWidget*>(watched))) {
        // A web view tells the store of its own tab, which may be the other pane's.
        const auto* widget = static_cast<QWidget*>(watched);
        const bool inPage = std::any_of(m_views.cbegin(), m_views.cend(), [widget](BrowserWebView* view) {
            return view->widget() == widget || view->widget()->isAncestorOf(widget);
        });
        if (!inPage) m_state.personActed(m_state.selectedID());
    }
    return QWidget::eventFilter(watched, event);
}

// The counterpart of the visibility check in showTab(): web views put off while the page was
// hidden are made now.
void BrowserWorkspace::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    syncWebArea();
}

void BrowserWorkspace::syncStatus() {
    const Theme theme = Theme::current();
    const auto message = m_state.browserMessage();
    m_message->setText(message.value_or(QString()));
    m_messageSymbol->setPixmap(symbolPixmap(QStringLiteral("info.circle.fill"), theme.named(AccentColor::blue)));
    m_messageRow->setVisible(message.has_value());
    const auto download = m_state.downloadStatus();
    // The symbol follows from the start of the status text, case included. "Downloaded notes.pdf"
    // gets the green check mark, while "Download failed" gets the orange triangle.
    const bool done = download && download->startsWith(QLatin1String("Downloaded"));
    m_download->setText(download.value_or(QString()));
    m_downloadSymbol->setPixmap(done ? symbolPixmap(QStringLiteral("checkmark.circle.fill"), theme.named(AccentColor::green))
                                     : symbolPixmap(QStringLiteral("exclamationmark.triangle.fill"),
                                                    theme.named(AccentColor::orange)));
    m_downloadSymbol->setProperty("done", done);
    m_downloadRow->setVisible(download.has_value());
}

// Opens at most one dialog per call, in the order of the tests below; another request that is
// still set waits for a later call. exec() runs its own event loop, in which more posted calls can
// arrive, and m_presenting turns those away.
void BrowserWorkspace::presentRequests() {
    if (m_presenting) return;
    m_presenting = true;
    if (m_model->showBookmarkEditor()) {
        BrowserBookmarkEditor editor(m_state, m_model->editorInitialTitle(), m_model->editorInitialURL(), this);
        editor.exec();
        // Cleared however the editor was closed, or the next call would open it again.
        m_model->setShowBookmarkEditor(false);
    } else if (m_model->showPrivateGate()) openPrivateGate();
    else if (m_model->createTabGroup()) askGroupName();
    else if (m_model->createCollection()) askCollectionName();
    m_presenting = false;
}

// Returns without waiting for the answer; the gate opens from the callback. m_askingPasscode keeps
// repeated calls from asking again while the first question is still open.
void BrowserWorkspace::openPrivateGate() {
    // A locked keyring may wait for its unlock prompt: the gate opens once it
    // has said whether a passcode exists, and the window answers meanwhile.
    if (m_askingPasscode) return;
    m_askingPasscode = true;
    m_state.readPrivatePasscode(this, [this](std::optional<bool> hasPasscode) {
        m_askingPasscode = false;
        // The request may have been withdrawn during the wait, in which case no gate opens.
        if (!m_model->showPrivateGate()) return;
        // The answer may come after presentRequests() returned: no second sheet while this one is up.
        const bool presenting = std::exchange(m_presenting, true);
        BrowserPrivateGate gate(hasPasscode,
                                [this](const QString& pin, const std::optional<QString>& confirmation,
                                       std::function<void(BrowserPrivateVault::Opened)> done) {
                                    m_state.unlockPrivateModeInBackground(pin, confirmation, this, std::move(done));
                                },
                                this);
        gate.exec();
        m_model->setShowPrivateGate(false);
        // Puts back the earlier value instead of plain false: if the answer came while
        // presentRequests() was still running, the flag stays set until that function clears it.
        m_presenting = presenting;
    });
}

void BrowserWorkspace::askGroupName() {
    const auto name = askName(this, m_model->groupAlertTitle(),
                              QStringLiteral("Give related tabs a name, then add other tabs to the same group from "
                                             "their tab menus."),
                              QStringLiteral("Group name"), m_model->groupAlertConfirmText(), m_model->newTabGroupName());
    // The model is told of either outcome, since nothing here switches createTabGroup() off
    // itself.
    if (!name) {
        m_model->cancelGroupAlert();
        return;
    }
    // The name has to be stored first because confirmGroupAlert() takes no argument. An empty name
    // is passed on as it is.
    m_model->setNewTabGroupName(*name);
    m_model->confirmGroupAlert();
}

void BrowserWorkspace::askCollectionName() {
    const auto name =
        askName(this, QStringLiteral("Create browser collection"),
                QStringLiteral("Group links by project or purpose. Add a note and tags to each saved link."),
                QStringLiteral("Collection name"), QStringLiteral("Create"), m_model->newCollectionName());
    if (!name) {
        m_model->cancelNewCollection();
        return;
    }
    // As with groups, the name is stored before the confirmation, which takes no argument.
    m_model->setNewCollectionName(*name);
    m_model->confirmNewCollection();
}

void BrowserWorkspace::importChromeBookmarks() {
    // Picks the first folder that exists: Chrome's, then Chromium's, then the home folder. With
    // only Chromium set up, the first test fails, the second passes and the dialog starts in
    // Chromium's folder.
    QString start = QDir::home().filePath(QStringLiteral(".config/google-chrome"));
    if (!QDir(start).exists()) start = QDir::home().filePath(QStringLiteral(".config/chromium"));
    if (!QDir(start).exists()) start = QDir::homePath();
    QFileDialog dialog(this, QStringLiteral("Import Google Chrome bookmarks"), start);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // A Chrome profile's Bookmarks file has no extension, so neither the HTML nor the JSON filter
    // lists it; it takes "All files" to see it.
    dialog.setNameFilters({QStringLiteral("HTML files (*.html *.htm)"), QStringLiteral("JSON files (*.json)"),
                           QStringLiteral("All files (*)")});
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("File:"));
    dialog.setToolTip(
        QStringLiteral("Choose Chrome’s exported bookmarks HTML, or a Chrome profile’s Bookmarks file."));
    // A cancelled dialog or an empty selection leaves the store untouched. ExistingFile mode
    // allows a single file, so the first one is the whole selection.
    if (DialogFileChooser::run(dialog, this) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    m_state.importChromeFile(dialog.selectedFiles().first());
}

}  // namespace nubo
