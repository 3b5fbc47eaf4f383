/*
 * Shows the installed apps as a grid of clickable cards with a search field, letter tabs, a status
 * line and a pager. The constructor builds the fixed parts once and sends typing and clicks to the
 * model. The model answers with changed(), which runs rebuild(): it creates the current page's
 * cards anew and sets the other parts from the model and the catalog's scan state. Each card
 * starts with a symbol as its icon and gets the real picture later, when the file has been found
 * and read.
 */
#include "apps/desktop/DesktopAppsWorkspace.h"

#include "apps/desktop/DesktopAppCatalog.h"
#include "apps/desktop/DesktopAppsModel.h"
#include "core/CountText.h"
#include "platform/linux/SystemIconFiles.h"
#include "ui/AccessibleControls.h"
#include "ui/AdaptiveGridLayout.h"
#include "ui/EmptyStateView.h"
#include "ui/ElidedLabel.h"
#include "ui/IsolatedText.h"
#include "ui/MonospaceFont.h"
#include "ui/RowThumbnailCache.h"
#include "ui/SheetLook.h"
#include "ui/SidewaysWheel.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace nubo {

namespace {

// Sizes are in logical pixels, except titlePoints. Code that looks for or reads icon files
// multiplies iconSize by the device pixel ratio itself.
struct Look {
    static constexpr int margin = 4;
    static constexpr int rowGap = 16;
    static constexpr int titlePoints = 27;
    static constexpr int columnMinimum = 200;
    static constexpr int gridGap = 14;
    static constexpr int cardInset = 15;
    static constexpr int cardGap = 10;
    static constexpr int cardMinimumHeight = 148;
    static constexpr int cardRadius = 15;
    static constexpr int iconSize = 52;
    static constexpr int iconRadius = 12;
    static constexpr int tabGap = 7;
    static constexpr int tabWidth = 34;
    static constexpr int tabHeight = 32;
    static constexpr int tabRadius = 9;
};

// A button that is as large as the column of texts it holds.
class CardButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    // A push button measures only its own text and icon, and a card has neither, so without these
    // two overrides the grid would squeeze the labels. Both read layout(), so a card needs its
    // layout before anything asks for its size. The 0 leaves the width to the layout and only the
    // height gets a floor.
    QSize sizeHint() const override { return layout()->totalSizeHint().expandedTo({0, Look::cardMinimumHeight}); }
    QSize minimumSizeHint() const override {
        return layout()->totalMinimumSize().expandedTo({0, Look::cardMinimumHeight});
    }
};

// The launcher's icon once its file is read; until then, and where there is
// none, the executable's icon or a symbol. Both are files in folders any
// program may write to, so both are read like any other picture.
void showAppIcon(QLabel* label, const QStringList& files, const QColor& symbolColor) {
    QPixmap pixmap;
    for (const QString& file : files) {
        if (file.isEmpty()) continue;
        // A null picture, whether not read yet or not readable, passes the turn to the next file,
        // so the list's order is the order of preference.
        pixmap = QPixmap::fromImage(DesktopAppsWorkspace::iconFiles().thumbnail(file));
        if (pixmap.isNull()) continue;
        // The cached picture is measured in device pixels. At a ratio of 2 it is up to 104 pixels
        // wide and has to be drawn as 52.
        pixmap.setDevicePixelRatio(qGuiApp->devicePixelRatio());
        break;
    }
    // Reached with an empty list too, which is how a new card gets its first icon. The symbol is
    // drawn at 40, a little smaller than a picture.
    if (pixmap.isNull())
        pixmap = symbolIcon(QStringLiteral("macwindow.on.rectangle"), symbolColor, Look::iconSize - 12)
                     .pixmap(Look::iconSize - 12);
    label->setPixmap(pixmap);
}

// A pointSize of 0 keeps the size the label inherits.
QLabel* textLabel(const QString& text, QWidget* parent, int pointSize = 0, bool bold = false) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    if (pointSize > 0) font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

QPushButton* symbolButton(const QString& text, const QString& symbol, const QColor& color, QWidget* parent) {
    auto* button = new QPushButton(symbolIcon(symbol, color, 16), text, parent);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

// One cache serves all cards. It is created on the first call, which therefore needs a running
// QGuiApplication, and keeps the picture size worked out from the pixel ratio at that moment.
RowThumbnailCache& DesktopAppsWorkspace::iconFiles() {
    // Never destroyed: a read may still be ending while the application exits.
    static auto* cache = new RowThumbnailCache(QSize(Look::iconSize, Look::iconSize) * qGuiApp->devicePixelRatio(),
                                               Qt::KeepAspectRatio);
    return *cache;
}

// The model and the catalog are QObjects, which cannot be copied: the page works on the caller's
// own, and both must outlive it. Either action may be left empty, and its button then does
// nothing.
DesktopAppsWorkspace::DesktopAppsWorkspace(DesktopAppsModel& model, const DesktopAppCatalog& catalog, Actions actions,
                                           QWidget* parent)
    : QWidget(parent), m_model(model), m_catalog(catalog), m_actions(std::move(actions)) {
    const Theme theme = Theme::of(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Look::margin, Look::margin, Look::margin, Look::margin);
    column->setSpacing(Look::rowGap);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(textLabel(QStringLiteral("Desktop apps"), this, Look::titlePoints, true));
    auto* subtitle = secondaryText(QStringLiteral("Browse installed apps alphabetically. Click a tile to open it, or "
                                                  "type its shortcut from any app."),
                                   this);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    m_refresh = symbolButton(QStringLiteral("Refresh app list"), QStringLiteral("arrow.clockwise"),
                             theme.color(Theme::Role::OnAccent), this);
    m_refresh->setStyleSheet(prominentButtonStyle(this) +
                          QStringLiteral(" QPushButton { border: none; border-radius: 6px; padding: 5px 12px; }"));
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        if (!m_actions.refresh) return;
        // Marks the coming scan as one the person asked for, so that its end is reported in the
        // status line. Scans started elsewhere finish without a message.
        m_refreshAsked = true;
        m_actions.refresh();
    });
    // A rescan that finds the same apps changes nothing on the page: the
    // line says it ran, and what it found.
    connect(&catalog, &DesktopAppCatalog::isScanningChanged, this, [this](bool scanning) {
        // The signal comes at the start and at the end of a scan; only the end of a requested one
        // goes further.
        if (scanning || !m_refreshAsked) return;
        m_refreshAsked = false;
        m_refreshed = QStringLiteral("App list refreshed: %1 found.")
                          .arg(countText(m_catalog.apps().size(), QStringLiteral("app")));
        // The label is set here as well as the member, because the rebuild() for this same signal
        // may already have run with the old text. The member lets later rebuilds, such as one per
        // typed letter, keep the message.
        m_scanning->setText(m_refreshed);
        m_scanning->show();
    });
    header->addWidget(m_refresh, 0, Qt::AlignTop);
    column->addLayout(header);

    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("Find a desktop app…"));
    m_search->setAccessibleName(QStringLiteral("Find a desktop app…"));
    m_search->setClearButtonEnabled(true);
    // Each keystroke filters and rebuilds the page at once; the model also goes back to the first
    // page of "All".
    connect(m_search, &QLineEdit::textChanged, &m_model, &DesktopAppsModel::setQuery);
    column->addWidget(m_search);

    auto* letters = new QScrollArea(this);
    letters->setFrameShape(QFrame::NoFrame);
    letters->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    letters->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollSidewaysWithWheel(letters);
    // The row of tabs grows to the strip's full width, and the stretch at its end keeps few tabs
    // together on the left.
    letters->setWidgetResizable(true);
    // The 6 extra pixels are the row's margins of 3 above and 3 below: 32 + 6 = 38.
    letters->setFixedHeight(Look::tabHeight + 6);
    m_letterTabs = new QWidget(letters);
    auto* tabRow = new QHBoxLayout(m_letterTabs);
    tabRow->setContentsMargins(0, 3, 0, 3);
    tabRow->setSpacing(Look::tabGap);
    tabRow->addStretch();
    letters->setWidget(m_letterTabs);
    m_letterRow = letters;
    column->addWidget(letters);
    m_searchHint = secondaryText(
        QStringLiteral("Search results are alphabetized · clear search to use letter tabs"), this, 0.85);
    column->addWidget(m_searchHint);

    auto* status = new QHBoxLayout;
    m_count = textLabel(QString(), this, 0, true);
    status->addWidget(m_count);
    auto* where = secondaryText(QStringLiteral("· shortcuts are saved in Applications as \\name.app"), this);
    where->setWordWrap(false);
    status->addWidget(where);
    status->addStretch();
    m_scanning = secondaryText(QStringLiteral("Scanning…"), this);
    markAsNotice(m_scanning);
    status->addWidget(m_scanning);
    column->addLayout(status);

    m_content = new QStackedWidget(this);
    m_empty = new EmptyStateView(QStringLiteral("macwindow.on.rectangle"), m_content);
    m_empty->setTexts(QStringLiteral("No desktop apps found"),
                      QStringLiteral("Refresh to scan the Applications folders on this computer."));
    // The order of the two addWidget() calls on this stack matters: rebuild() picks the page by
    // number, 0 for the empty view and 1 for the grid.
    m_content->addWidget(m_empty);
    auto* gridPage = new QWidget(m_content);
    auto* gridColumn = new QVBoxLayout(gridPage);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    gridColumn->setSpacing(Look::rowGap);
    m_grid = new QWidget(gridPage);
    m_cards = new AdaptiveGridLayout(Look::columnMinimum, Look::gridGap, m_grid);
    gridColumn->addWidget(m_grid);
    m_pager = new QWidget(gridPage);
    auto* pagerRow = new QHBoxLayout(m_pager);
    pagerRow->setContentsMargins(0, 0, 0, 0);
    m_pageText = secondaryText(QString(), m_pager, 0.85);
    pagerRow->addWidget(m_pageText);
    pagerRow->addStretch();
    m_previous = symbolButton(QStringLiteral("Previous"), QStringLiteral("chevron.left"),
                              theme.color(Theme::Role::Text), m_pager);
    m_next = symbolButton(QStringLiteral("Next"), QStringLiteral("chevron.right"), theme.color(Theme::Role::Text),
                          m_pager);
    // The buttons need no check of their own, as the model ignores a step beyond the first or last
    // page.
    connect(m_previous, &QPushButton::clicked, &m_model, &DesktopAppsModel::previousPage);
    connect(m_next, &QPushButton::clicked, &m_model, &DesktopAppsModel::nextPage);
    pagerRow->addWidget(m_previous);
    pagerRow->addWidget(m_next);
    gridColumn->addWidget(m_pager);
    // Takes up the spare height, so that a few cards stay at the top with the pager right below
    // them.
    gridColumn->addStretch();
    m_content->addWidget(gridPage);
    column->addWidget(m_content, 1);

    connect(&m_model, &DesktopAppsModel::changed, this, &DesktopAppsWorkspace::rebuild);
    // The model first filled itself before this page was connected, so the first display has to be
    // asked for here.
    rebuild();
}

// Brings the tabs in line with the model in two steps: the buttons are made anew only when the set
// of letters differs, while their colours are set on every call because the selection may have
// moved.
void DesktopAppsWorkspace::rebuildLetters() {
    const QStringList wanted = QStringList{DesktopAppsModel::allLetters} + m_model.letters();
    // The cast holds because the constructor gives this widget a QHBoxLayout.
    auto* row = static_cast<QHBoxLayout*>(m_letterTabs->layout());
    // A click on a tab leads back here through selectLetter() and changed(), while that tab is
    // still handling the click. Selecting a letter does not alter the list, so the comparison
    // keeps the clicked button in place, and the strip's scroll position with it.
    const bool rebuilt = wanted != m_shownLetters;
    if (rebuilt) {
        m_shownLetters = wanted;
        clearRows(row);
        for (const QString& letter : wanted) {
            auto* tab = new QPushButton(letter, m_letterTabs);
            tab->setObjectName(QStringLiteral("letterTab"));
            tab->setCursor(Qt::PointingHandCursor);
            tab->setMinimumSize(Look::tabWidth + 8, Look::tabHeight);
            // The letter is captured by value, since the loop variable is gone by the time of a
            // click.
            connect(tab, &QPushButton::clicked, &m_model, [this, letter] { m_model.selectLetter(letter); });
            row->addWidget(tab);
            tab->show();
        }
        row->addStretch();
    }
    const QColor purple = Theme::of(this).named(AccentColor::purple);
    const Theme theme = Theme::of(this);
    for (auto* tab : m_letterTabs->findChildren<QPushButton*>()) {
        // Tabs are matched by their text, which is exactly the letter the model knows. The
        // selected one gets a purple fill of 18% and a border of 36%; the others get the panel
        // colour and a border of 10%.
        const bool selected = tab->text() == m_model.selectedLetter();
        tab->setStyleSheet(QStringLiteral("QPushButton { font-weight: bold; padding: 0 4px; border-radius: %1px; "
                                          "background: %2; border: 1px solid %3; color: %4; }")
                               .arg(Look::tabRadius)
                               .arg(selected ? Theme::css(QColor::fromRgbF(purple.redF(), purple.greenF(), purple.blueF(), 0.18))
                                             : theme.css(Theme::Role::Panel, 0.72),
                                    Theme::css(QColor::fromRgbF(purple.redF(), purple.greenF(), purple.blueF(),
                                                                selected ? 0.36 : 0.10)),
                                    theme.css(Theme::Role::Text)));
    }
    // Scrolls only for new tabs or a new selection. Otherwise turning a page would pull the strip
    // back from where the person had scrolled it.
    if (rebuilt || m_model.selectedLetter() != m_revealedLetter) revealSelectedLetter();
}

void DesktopAppsWorkspace::revealSelectedLetter() {
    // A selection the page makes itself (back to "All" after a search or a
    // rescan) may sit where the person scrolled away from.
    if (!m_letterRow->isVisible()) return;
    QPushButton* selected = nullptr;
    for (auto* tab : m_letterTabs->findChildren<QPushButton*>())
        if (tab->text() == m_model.selectedLetter()) selected = tab;
    if (!selected) return;
    scrollStripTo(m_letterRow, selected);
    // Noted only after the scroll. When the strip was hidden, as during the constructor's
    // rebuild(), the old value stays, and a later rebuildLetters() sees the difference and tries
    // again.
    m_revealedLetter = m_model.selectedLetter();
}

// Builds one card: a button whose layout holds the icon, name, code, identifier and an "Open app"
// line. Cards are short-lived, since each rebuild() replaces them, so nothing that must last may
// be kept in one.
QWidget* DesktopAppsWorkspace::card(const DesktopApp& app) {
    const Theme theme = Theme::of(this);
    auto* button = new CardButton(m_grid);
    button->setObjectName(QStringLiteral("desktopAppCard"));
    button->setAccessibleName(isolatedText(app.name));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton#desktopAppCard { background: %1; border: 1px solid %2; "
                                         "border-radius: %3px; text-align: left; }")
                              .arg(theme.css(Theme::Role::Panel), theme.css(Theme::Role::Separator))
                              .arg(Look::cardRadius));
    auto* column = new QVBoxLayout(button);
    column->setContentsMargins(Look::cardInset, Look::cardInset, Look::cardInset, Look::cardInset);
    column->setSpacing(Look::cardGap);

    auto* icon = new QLabel(button);
    icon->setObjectName(QStringLiteral("appIcon"));
    // Leaves 4 pixels of white around a 52 pixel picture on each side.
    icon->setFixedSize(Look::iconSize + 8, Look::iconSize + 8);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: white; border-radius: %1px;").arg(Look::iconRadius));
    const QColor symbolColor = theme.color(Theme::Role::SecondaryText);
    // No files yet: this draws the symbol, so the card is not blank while the icon is being looked
    // for.
    showAppIcon(icon, {}, symbolColor);
    // The launcher names its icon's file, or a name its theme's files are
    // found by, away from the window's thread; the program icon is the theme's.
    const bool named = !app.icon.isEmpty() && !QFileInfo(app.icon).isAbsolute();
    // The callback reads its result by position: the last entry belongs to this program icon and
    // the first to the app's own name, if it gave one. An Icon= of "org.gnome.TextEditor" thus
    // asks for two names. For an absolute path or an empty Icon= only the program icon is looked
    // up.
    QStringList names{QStringLiteral("application-x-executable")};
    if (named) names.prepend(app.icon);
    findSystemIconFiles(icon, names, qRound(Look::iconSize * qGuiApp->devicePixelRatio()),
                        [icon, named, own = app.icon, symbolColor](const QStringList& found) {
                            // The launcher's icon goes first and the program icon second. An app
                            // without Icon= puts an empty string first, which showAppIcon() skips.
                            const QStringList files{named ? found.first() : own, found.last()};
                            // Comes before the isPending() test, because asking the cache for the
                            // pictures is what can start reading them.
                            showAppIcon(icon, files, symbolColor);
                            if (iconFiles().isPending(files[0]) || iconFiles().isPending(files[1]))
                                connect(&iconFiles(), &RowThumbnailCache::thumbnailReady, icon,
                                        [icon, files, symbolColor](const QString& path) {
                                            // The cache reports files of other cards too, hence
                                            // the test. The list is tried again from its start, so
                                            // a program icon that arrived first gives way once the
                                            // launcher's own is read.
                                            if (files.contains(path)) showAppIcon(icon, files, symbolColor);
                                        });
                        });
    column->addWidget(icon);

    // A long name, code or identifier ends in "…" in a narrow card; the
    // whole text stays its tooltip.
    auto* name = new ElidedLabel(app.name, button);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    name->setObjectName(QStringLiteral("name"));
    column->addWidget(name);
    // The text is fixed when the card is made. New stored codes still show up, because
    // setStoredCodes() emits changed() and the cards are replaced.
    auto* code = new ElidedLabel(m_model.cardCode(app), button);
    code->setObjectName(QStringLiteral("code"));
    QFont mono = monospaceFont();
    mono.setPointSizeF(code->font().pointSizeF() * 0.85);
    code->setFont(mono);
    // Named rules: the tooltip of a cut line would take a bare one too.
    code->setStyleSheet(QStringLiteral("#code { color: %1; }").arg(Theme::css(theme.named(AccentColor::blue))));
    column->addWidget(code);
    auto* id = new ElidedLabel(app.bundleIdentifier, button);
    id->setObjectName(QStringLiteral("identifier"));
    QFont small = id->font();
    small.setPointSize(9);
    id->setFont(small);
    id->setStyleSheet(QStringLiteral("#identifier { color: %1; }").arg(theme.css(Theme::Role::SecondaryText)));
    column->addWidget(id);

    const QColor purple = theme.named(AccentColor::purple);
    auto* openRow = new QHBoxLayout;
    openRow->setSpacing(4);
    auto* openIcon = new QLabel(button);
    openIcon->setPixmap(symbolIcon(QStringLiteral("arrow.up.forward.app"), purple, 13).pixmap(13));
    openRow->addWidget(openIcon);
    auto* open = textLabel(QStringLiteral("Open app"), button, 0, true);
    open->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(purple)));
    openRow->addWidget(open);
    openRow->addStretch();
    column->addLayout(openRow);
    column->addStretch();
    // The labels cover much of the button, and letting the mouse through gives hover and clicks on
    // them to the button. The loop must follow the last label added, as it finds only those that
    // exist by now.
    for (auto* label : button->findChildren<QLabel*>()) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
    }

    // The app is captured by value: the page it came from is a temporary list, and a rescan
    // replaces the model's own while the card may still be clicked.
    connect(button, &QPushButton::clicked, this, [this, app] {
        if (m_actions.open) m_actions.open(app);
    });
    return button;
}

// Runs on every change in the model and at the start and end of a scan. It reads all it shows from
// the model and the catalog, apart from the last refresh message, so it can be called at any time.
void DesktopAppsWorkspace::rebuild() {
    const bool scanning = m_catalog.isScanning();
    // The catalog drops a refresh asked for during a scan, so the button is off until it ends.
    m_refresh->setEnabled(!scanning);
    m_scanning->setText(scanning ? QStringLiteral("Scanning…") : m_refreshed);
    // Before the first requested refresh there is no message, and the line is hidden when no scan
    // runs.
    m_scanning->setVisible(!m_scanning->text().isEmpty());
    const bool searching = !m_model.query().isEmpty();
    // The row has to be visible before rebuildLetters(), since revealing the selected tab gives up
    // on a hidden row. During a search the tabs are left as they are and catch up when the text is
    // cleared.
    m_letterRow->setVisible(!searching);
    m_searchHint->setVisible(searching);
    if (!searching) rebuildLetters();
    m_count->setText(countText(m_model.filtered().size(), QStringLiteral("app")));

    const bool empty = m_model.filtered().isEmpty();
    // While a scan runs, an empty list shows the bare grid, so the first scan does not claim that
    // no apps were found.
    m_content->setCurrentIndex(empty && !scanning ? 0 : 1);
    // The cards are always made anew, which stays affordable because a page holds at most 50.
    clearRows(m_cards);
    for (const DesktopApp& app : m_model.currentPage()) {
        QWidget* shown = card(app);
        m_cards->addWidget(shown);
        shown->show();   // at once, not after the next turn of the event loop
    }
    m_pager->setVisible(m_model.pageCount() >= 2);
    // The model counts pages from 0: with 120 apps its page 1 reads "Page 2 of 3".
    m_pageText->setText(QStringLiteral("Page %1 of %2").arg(m_model.page() + 1).arg(std::max(m_model.pageCount(), 1)));
    m_previous->setEnabled(m_model.canGoBack());
    m_next->setEnabled(m_model.canGoForward());
}

}  // namespace nubo
