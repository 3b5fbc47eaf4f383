/*
 * Builds the picker popup and keeps it in step with the search, the clip database and the stored
 * settings. The constructor assembles four pages, of which the search's mode flags choose one,
 * then connects the signals and draws the first state by hand. A control writes to the search or
 * the settings, whose change signal comes back to a show or fill method that redraws with the
 * control's own signals blocked. The scan starts at the first show; rows are appended as results
 * are reported, and a thin marker below them asks for more while it is in view. Closing, pasting
 * and resizing leave through handlers that may be unset.
 */
#include "picker/FloatingPickerView.h"

#include "builder/commands/BuilderCandidateCache.h"
#include "builder/commands/BuilderShortcutCommandCard.h"
#include "core/CountText.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "core/NotificationCenter.h"
#include "picker/ClipboardRewriteView.h"
#include "picker/PickerCloseButton.h"
#include "picker/PickerFilters.h"
#include "picker/PickerGeometry.h"
#include "picker/PickerLogoButton.h"
#include "picker/PickerSearch.h"
#include "picker/PickerSettings.h"
#include "picker/PickerShortcutRow.h"
#include "picker/PromptComposerView.h"
#include "picker/WexaKeyablePickerWindow.h"
#include "ui/ElidedComboBox.h"
#include "ui/ElidedLabel.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace nubo {

namespace {

// Measurements shared by the building methods and paintEvent. They are in Qt's logical pixels,
// except filterMenuCharacters, which counts characters.
struct Look {
    static constexpr int padding = 14;
    static constexpr int imagePadding = 12;
    static constexpr qreal radius = 17;
    static constexpr qreal outlineWidth = 2.8;
    static constexpr int filterMenuWidth = 145;
    static constexpr int filterMenuCharacters = 13;   // a filter's room before a long name is cut short
    static constexpr int transparencyWidth = 190;
    static constexpr int scrollGap = 6;
    // Tight enough that the default popup shows whole result rows below the
    // controls, which share the list's scroll area.
    static constexpr int bodyMargin = 2;
    static constexpr int bodySpacing = 6;
    static constexpr int filterRowSpacing = 4;
};

using Role = Theme::Role;

// Fractions of the screen offered by the resize menu. The chosen fraction is stored as it stands,
// and the menu's label is worked out from it.
constexpr double areaShares[] = {0.10, 0.15, 0.20, 0.25};
// The pause between asking for the popup to close and raising the main window, in milliseconds.
constexpr int logoDelayMs = 80;

// The button has no text, so the help string serves as its accessible name as well as its tool
// tip. The style hides the menu arrow, which keeps the buttons that open a menu looking like those
// that act at once. The button is made without a parent and gets one when its layout joins a
// widget.
QToolButton* headerButton(const QString& name, const QString& symbol, const QColor& color, const QString& help,
                          int size = 14) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(symbolIcon(symbol, color, size));
    button->setToolTip(help);
    button->setAccessibleName(help);
    button->setAutoRaise(true);
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 12px; "
                                         "padding: 4px; } QToolButton::menu-indicator { image: none; }")
                              .arg(Theme::current().css(Role::Panel, 0.92)));
    return button;
}

QFrame* divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::current().css(Role::Accent, 0.24)));
    return line;
}

// Draws the symbol as a character of the symbol font rather than as a picture, so its size comes
// from the font and its colour from the style sheet.
QLabel* symbolLabel(const QString& symbol, Role role, int pixelSize) {
    auto* label = new QLabel(symbolGlyph(symbol));
    label->setFont(symbolFont(pixelSize));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::current().css(role)));
    return label;
}

}  // namespace

// The database, the search and the settings are used by signal handlers long after construction,
// so they must outlive this view. The handlers are moved into m_handlers before the body runs, so
// everything below has to read the member and not the emptied parameter. No scan starts here;
// showEvent does that.
FloatingPickerView::FloatingPickerView(DB& db, PickerSearch& search, Handlers handlers, Defaults& defaults,
                                       RowThumbnailCache* thumbnails, QWidget* parent)
    : QWidget(parent), m_db(db), m_search(search), m_handlers(std::move(handlers)), m_defaults(defaults),
      m_thumbnails(thumbnails) {
    setObjectName(QStringLiteral("floatingPickerView"));
    // The popup keeps the theme it was built in: its styles were made with it.
    setPalette(Theme::current().windowPalette());
    // paintEvent draws a rounded and possibly translucent background itself. An automatic fill
    // would put a solid rectangle behind it and show at the corners.
    setAutoFillBackground(false);
    // The starting point for the clipsChanged reaction, which restarts the scan when the number of
    // clips differs from this one.
    m_clipCount = m_db.clips().size();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Look::padding, Look::padding, Look::padding, Look::padding);
    column->setSpacing(8);
    // Keeps the layout from turning the pages' size needs into a size limit of this widget, so the
    // popup's size can be chosen without regard to its content.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    // The standard picker, the rewrite mode and the prompt composer share the chrome;
    // one shows at a time.
    m_standard = new QWidget;
    auto* standard = new QVBoxLayout(m_standard);
    standard->setContentsMargins(0, 0, 0, 0);
    standard->setSpacing(8);
    column->addWidget(m_standard, 1);
    // The lambdas look up m_handlers at the moment of the call and test it there, so the page gets
    // callable functions even where the owner left a handler unset; the action then does nothing.
    m_rewriteView = new ClipboardRewriteView(
        m_search, m_handlers.rewriteModel,
        {.close = [this] { if (m_handlers.close) m_handlers.close(); },
         .pasteRewrite = [this](const QString& text, int count) {
             if (m_handlers.pasteRewrite) m_handlers.pasteRewrite(text, count);
         },
         .openApp = [this] { openMainWindow(); }});
    m_rewriteView->hide();
    column->addWidget(m_rewriteView, 1);
    m_promptView = new PromptComposerView(
        m_db, m_search, m_defaults, m_handlers.rewriteModel,
        {.close = [this] { if (m_handlers.close) m_handlers.close(); },
         .openApp = [this] { openMainWindow(); },
         .prompt = {.pastePrompt = [this](const QString& text, int count, const QStringList& paths) {
                        if (m_handlers.pastePrompt) m_handlers.pastePrompt(text, count, paths);
                    },
                    .copyPrompt = [this](const QString& text, const QStringList& paths) {
                        if (m_handlers.copyPrompt) m_handlers.copyPrompt(text, paths);
                    },
                    .copyPromptMedia = [this](const QStringList& paths) {
                        if (m_handlers.copyPromptMedia) m_handlers.copyPromptMedia(paths);
                    }}});
    m_promptView->hide();
    column->addWidget(m_promptView, 1);
    m_imageView = buildImageView();
    m_imageView->hide();
    column->addWidget(m_imageView, 1);
    standard->addWidget(buildHeader());
    QWidget* searchBar = buildSearchBar();
    // It shows the query like a field: a press there never moves the panel.
    searchBar->setProperty(WexaKeyablePickerWindow::notBackgroundProperty, true);
    standard->addWidget(searchBar);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("resultsScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Named, not "QScrollArea > QWidget > QWidget": that also caught the scroll
    // bar, which a style sheet background turns into a dithered old-style bar.
    m_scroll->setStyleSheet(
        QStringLiteral("QScrollArea#resultsScroll, QWidget#resultsContent { background: transparent; }"));
    // The bar takes its width from the start, so the viewport and the rows in it keep one width
    // when the results outgrow the page.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("resultsContent"));
    auto* body = new QVBoxLayout(content);
    // Room on the right so values and row edges do not run into the scroll bar.
    body->setContentsMargins(0, Look::bodyMargin, Look::scrollGap, Look::bodyMargin);
    body->setSpacing(Look::bodySpacing);
    body->addWidget(buildFilters());
    m_builderCandidates = new BuilderCandidateCache(m_db, this);
    m_builderCard = new BuilderShortcutCommandCard(
        m_db, {.generate = [this](const QString& command) {
                   // The last run's time, status and clip are dropped before the request goes out,
                   // so they do not stand beside the new command. The generating flag is left to
                   // builderStarted, which hears of the run through the notification centre.
                   m_builderElapsed = 0;
                   m_builderStatus.clear();
                   m_generatedBuilderClip.reset();
                   showBuilderRun();
                   notifications::post(notifications::BuilderGenerateShortcut{command});
               },
               .paste = [this](const Clip& clip, bool mediaOnly) {
                   if (m_handlers.select) m_handlers.select(clip, mediaOnly);
               },
               .takeKeyboard = [this] {
                   if (m_handlers.focusImagePrompt) m_handlers.focusImagePrompt();
               }});
    m_builderCard->hide();
    body->addWidget(m_builderCard);
    auto* hint = new QLabel(QStringLiteral("Type to search shortcuts · Drag the background to move this popup"));
    hint->setObjectName(QStringLiteral("hintLabel"));
    hint->setStyleSheet(
        QStringLiteral("font-size: 10px; color: %1; padding: 0 5px;").arg(Theme::current().css(Role::SecondaryText)));
    body->addWidget(hint);
    body->addWidget(divider());
    auto* results = new QWidget;
    results->setObjectName(QStringLiteral("resultList"));
    // Holds result rows and nothing else. showResults depends on that when it empties the layout,
    // and m_shownRows counts the rows in it.
    m_rows = new QVBoxLayout(results);
    m_rows->setContentsMargins(0, 2, 0, 2);
    m_rows->setSpacing(9);
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("loadingIndicator"));
    // Equal limits put the bar into Qt's busy style, as the length of a scan is not known
    // beforehand.
    m_progress->setRange(0, 0);
    m_progress->setFixedSize(60, 6);
    m_progress->setTextVisible(false);
    auto* progressRow = new QHBoxLayout;
    progressRow->setContentsMargins(10, 10, 10, 10);
    progressRow->addStretch(1);
    progressRow->addWidget(m_progress);
    progressRow->addStretch(1);
    // A strip three pixels high below the last row. It is shown while more results may be fetched,
    // and its position tells loadMoreIfMarkerVisible whether the user has reached the end of the
    // list.
    m_endMarker = new QWidget;
    m_endMarker->setObjectName(QStringLiteral("endMarker"));
    m_endMarker->setFixedHeight(3);
    body->addWidget(results);
    body->addLayout(progressRow);
    body->addWidget(m_endMarker);
    body->addWidget(divider());
    // Takes up the spare height, so a short list stays at the top instead of being spread over the
    // page.
    body->addStretch(1);
    m_scroll->setWidget(content);
    standard->addWidget(m_scroll, 1);
    standard->addWidget(buildFooter());

    // Scrolling is one of two triggers for loading more. The other is the delayed check in
    // showLoadingState, which covers a list too short to scroll.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &FloatingPickerView::loadMoreIfMarkerVisible);

    // Runs for the life of the view, and ticks outside a run are dropped. m_builderElapsed
    // therefore counts ticks of builderTickMs since the run began, not milliseconds.
    m_builderTimer = new QTimer(this);
    m_builderTimer->setInterval(builderTickMs);
    connect(m_builderTimer, &QTimer::timeout, this, [this] {
        if (!m_isGeneratingBuilder) return;
        ++m_builderElapsed;
        showBuilderRun();
    });
    m_builderTimer->start();
    // The view learns of a run from the notification centre rather than from its own card, so a
    // run requested elsewhere shows here too.
    NotificationCenter::shared().observe(notifications::wexaBuilderGenerateShortcut, this,
                                         [this](const Notification&) { builderStarted(); });
    NotificationCenter::shared().observe(notifications::wexaBuilderGenerationFinished, this,
                                         [this](const Notification& n) { builderFinished(n.userInfo); });

    // The connections are made first, then the first state is drawn directly, because nothing has
    // changed yet that would signal it. Both menus must be filled before showFilters, which looks
    // for the current choices among their entries.
    wireReactions();
    showQuery();
    showBuilderCard();
    showTransparency();
    fillCategories();
    fillCollections();
    showFilters();
    showResults();
    showMode();
}

FloatingPickerView::~FloatingPickerView() = default;

// Compares every page with one reading of mode(), so exactly one of the four is visible
// afterwards. It runs for each of the three mode signals and may be repeated freely: an image
// studio that already exists is kept while image mode lasts.
void FloatingPickerView::showMode() {
    const Mode shown = mode();
    m_standard->setVisible(shown == Mode::list);
    m_rewriteView->setVisible(shown == Mode::rewrite);
    m_promptView->setVisible(shown == Mode::prompt);
    // Each image command starts a fresh studio from the command's references and prompt.
    if (shown != Mode::image) {
        delete m_imageStudio;
    } else if (!m_imageStudio && m_handlers.imageStudio) {
        // The factory gets the scroll area as parent, and setWidget then hands the studio over to
        // it. If the factory returns null, the page shows its header above an empty area, and the
        // next call in image mode asks again.
        m_imageStudio = m_handlers.imageStudio(m_imageScroll);
        if (m_imageStudio) m_imageScroll->setWidget(m_imageStudio);
    }
    m_imageView->setVisible(shown == Mode::image);
}

// Builds the frame of the image page: the header and an empty scroll area. The studio itself is
// put in by showMode when image mode begins, so m_imageScroll has to exist before the
// constructor's closing call to showMode.
QWidget* FloatingPickerView::buildImageView() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("imageCommandView"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* logo = new PickerLogoButton;
    connect(logo, &QPushButton::clicked, this, &FloatingPickerView::openMainWindow);
    header->addWidget(logo);
    auto* symbol = new QLabel;
    symbol->setPixmap(symbolIcon(QStringLiteral("sparkles.rectangle.stack.fill"), Theme::current().color(Role::BrandInk), 22)
                          .pixmap(22, 22));
    header->addWidget(symbol);
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Create an image"));
    title->setObjectName(QStringLiteral("imageTitleLabel"));
    title->setStyleSheet(QStringLiteral("font-size: 21px; font-weight: bold;"));
    auto* subtitle = new QLabel(QStringLiteral("Describe it, add saved references, then generate and save a shortcut."));
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(
        QStringLiteral("font-size: 12px; color: %1;").arg(Theme::current().css(Role::SecondaryText)));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    auto* shortcuts = new QPushButton(QStringLiteral("Shortcuts"));
    shortcuts->setObjectName(QStringLiteral("imageShortcutsButton"));
    connect(shortcuts, &QPushButton::clicked, this, &FloatingPickerView::returnToShortcuts);
    header->addWidget(shortcuts);
    auto* close = new PickerCloseButton(QStringLiteral("imageCloseButton"), Theme::current().color(Role::SecondaryText));
    connect(close, &QToolButton::clicked, this, [this] {
        if (m_handlers.close) m_handlers.close();
    });
    header->addWidget(close);
    column->addLayout(header);
    column->addWidget(divider());
    m_imageScroll = new QScrollArea;
    m_imageScroll->setObjectName(QStringLiteral("imageStudioScroll"));
    m_imageScroll->setWidgetResizable(true);
    m_imageScroll->setFrameShape(QFrame::NoFrame);
    m_imageScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(m_imageScroll, 1);
    return page;
}

// The search keeps three separate flags, so the order of the tests settles which one wins when
// several are set: image before rewrite before prompt. With both the image and the prompt flag on,
// the image page shows. The list is what remains when none is set.
FloatingPickerView::Mode FloatingPickerView::mode() const {
    if (m_search.imageMode()) return Mode::image;
    if (m_search.rewriteMode()) return Mode::rewrite;
    if (m_search.promptMode()) return Mode::prompt;
    return Mode::list;
}

// Returns a fraction in spite of its name: after a choice of 15% in the resize menu the value is
// 0.15.
double FloatingPickerView::popupAreaPercent() const {
    return pickerSettings::areaPercent.read(m_defaults);
}

double FloatingPickerView::popupTransparency() const {
    return pickerSettings::transparency.read(m_defaults);
}

// Transparency and opacity add up to one, so a stored transparency of 0.25 gives an opacity of
// 0.75. paintEvent applies the result to the background fill and leaves the outline solid.
double FloatingPickerView::backgroundOpacity() const { return m_opaque ? 1.0 : 1.0 - popupTransparency(); }

// Overrides the user's transparency without writing to the settings, so switching it off brings
// the stored value back.
void FloatingPickerView::setOpaqueBackground(bool opaque) {
    m_opaque = opaque;
    update();
}

// A null image is ignored and the logos keep what they show. Otherwise the image goes to both
// command views and to the standard header, whose logo buildHeader keeps in m_logo for this
// purpose.
void FloatingPickerView::setBrandImage(const QImage& image) {
    if (image.isNull()) return;
    m_rewriteView->setBrandImage(image);
    m_promptView->setBrandImage(image);
    m_logo->setBrandImage(image);
}

// ---- pieces ---------------------------------------------------------------

QWidget* FloatingPickerView::buildHeader() {
    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("pickerHeader"));
    // The selectors name pickerHeader because a style sheet also reaches child widgets: a bare
    // background rule would paint the gradient again behind the labels and buttons inside.
    header->setStyleSheet(
        QStringLiteral("QFrame#pickerHeader { border-radius: 14px; background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                       "stop:0 %1, stop:0.5 %2, stop:1 %3); } "
                       "QFrame#pickerHeader QLabel { color: %4; }")
            .arg(Theme::current().css(Role::PickerHeaderStart), Theme::current().css(Role::PickerHeaderMiddle),
                 Theme::current().css(Role::PickerHeaderEnd), Theme::current().css(Role::OnAccent)));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(10);

    auto* logo = new PickerLogoButton;
    m_logo = logo;
    connect(logo, &QPushButton::clicked, this, &FloatingPickerView::openMainWindow);
    row->addWidget(logo);

    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Nubo · choose a shortcut"));
    title->setObjectName(QStringLiteral("titleLabel"));
    title->setStyleSheet(QStringLiteral("font-size: 21px; font-weight: bold;"));
    // A narrow picker shortens the line with "…" rather than cutting a word.
    m_subtitle = new ElidedLabel;
    m_subtitle->setObjectName(QStringLiteral("subtitleLabel"));
    // Named: the tool tip of a cut subtitle would otherwise be drawn in its pale ink.
    m_subtitle->setStyleSheet(QStringLiteral("#subtitleLabel { font-size: 14px; font-weight: 500; color: %1; }")
                                  .arg(Theme::current().css(Role::OnAccent, 0.84)));
    titles->addWidget(title);
    titles->addWidget(m_subtitle);
    row->addLayout(titles, 1);

    auto* resize = headerButton(QStringLiteral("resizeButton"), QStringLiteral("arrow.up.left.and.arrow.down.right"),
                                Theme::current().color(Role::Accent), QStringLiteral("Resize popup"));
    // The button has no action of its own, so a press opens the menu at once instead of waiting
    // for a long press.
    resize->setPopupMode(QToolButton::InstantPopup);
    auto* sizes = new QMenu(resize);
    sizes->setObjectName(QStringLiteral("resizeMenu"));
    for (const double share : areaShares) {
        // The cast cuts off decimals, so the tiny addition guards against a product that falls
        // just short of a whole number. A share of 0.15 gives the label "15% of screen".
        const int percent = static_cast<int>(share * 100 + 1e-9);
        // Choosing a size just stores it. The Defaults::changed reaction then calls resizePopup,
        // so a size changed elsewhere takes the same route. The share is captured by value, since
        // the loop is long over when the menu is used.
        sizes->addAction(QString::number(percent) + QStringLiteral("% of screen"), this,
                         [this, share] { pickerSettings::areaPercent.write(m_defaults, share); });
    }
    resize->setMenu(sizes);
    row->addWidget(resize);

    auto* reset =
        headerButton(QStringLiteral("resetPositionButton"), QStringLiteral("scope"), Theme::current().color(Role::Accent),
                     QStringLiteral("Move popup to its default position · drag this header to place it"));
    connect(reset, &QToolButton::clicked, this, [this] {
        if (m_handlers.resetPosition) m_handlers.resetPosition();
    });
    row->addWidget(reset);

    auto* add =
        headerButton(QStringLiteral("quickAddButton"), QStringLiteral("plus.circle.fill"),
                     Theme::current().named(AccentColor::pink), QStringLiteral("Create a shortcut or import many"), 18);
    add->setPopupMode(QToolButton::InstantPopup);
    auto* adds = new QMenu(add);
    adds->setObjectName(QStringLiteral("quickAddMenu"));
    // One entry of the add menu. The action is the word that requestQuickAdd sends on; the title
    // is what the user reads.
    struct QuickAdd {
        const char* title;
        const char* symbol;
        const char* action;
    };
    const QuickAdd items[] = {{"From clipboard", "doc.on.clipboard", "clipboard"},
                              {"New shortcut", "plus.circle", "new"},
                              {"Paste many", "text.insert", "many"},
                              {"Bulk media", "photo.stack", "media"}};
    for (const QuickAdd& item : items) {
        // Copied into a string that the lambda can own, because the items array is gone once this
        // method returns.
        const QString action = QString::fromLatin1(item.action);
        adds->addAction(symbolIcon(QString::fromLatin1(item.symbol), Theme::current().color(Role::Accent)),
                        QString::fromUtf8(item.title), this, [this, action] { requestQuickAdd(action); });
    }
    add->setMenu(adds);
    row->addWidget(add);

    auto* close = headerButton(QStringLiteral("closeButton"), QStringLiteral("xmark.circle.fill"),
                               Theme::current().color(Role::SecondaryText), QStringLiteral("Close popup"), 18);
    connect(close, &QToolButton::clicked, this, [this] {
        if (m_handlers.close) m_handlers.close();
    });
    row->addWidget(close);
    return header;
}

// The bar looks like a field but holds a label: the user goes on typing in another application,
// the text reaches the search, and showQuery copies it here.
QWidget* FloatingPickerView::buildSearchBar() {
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("searchBar"));
    bar->setStyleSheet(QStringLiteral("QFrame#searchBar { background: %1; border-radius: 16px; "
                                      "border: 1.3px solid %2; }")
                           .arg(Theme::current().css(Role::Panel, 0.94), Theme::current().css(Role::Accent, 0.35)));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(7);
    row->addWidget(symbolLabel(QStringLiteral("sparkle.magnifyingglass"), Role::Accent, 18));
    m_query = new QLabel;
    m_query->setObjectName(QStringLiteral("queryLabel"));
    // Shows typed text literally. With Qt's automatic detection a query such as <b>x</b> would be
    // rendered as formatted text and lose its brackets.
    m_query->setTextFormat(Qt::PlainText);
    row->addWidget(m_query, 1);
    auto* capture = new QPushButton(symbolIcon(QStringLiteral("crop.rotate"), Theme::current().color(Role::OnAccent), 12),
                                    QStringLiteral("Select area"));
    capture->setObjectName(QStringLiteral("selectAreaButton"));
    capture->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; font-size: 11px; "
                                          "font-weight: 600; border-radius: 6px; padding: 3px 8px; }")
                               .arg(Theme::current().css(Role::Accent), Theme::current().css(Role::OnAccent)));
    // Posts the request and nothing more: neither the capture nor closing the popup is handled
    // here.
    connect(capture, &QPushButton::clicked, this,
            [] { NotificationCenter::shared().post(notifications::wexaCaptureRequested); });
    row->addWidget(capture);
    return bar;
}

// The row sends changes by way of the settings and does not touch the background or the percentage
// itself. Both are refreshed by showTransparency once the settings report the change.
QWidget* FloatingPickerView::buildTransparencyRow() {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(symbolLabel(QStringLiteral("circle.lefthalf.filled"), Role::Accent, 14));
    auto* label = new QLabel(QStringLiteral("Transparency"));
    label->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 500;"));
    row->addWidget(label);
    m_transparency = new QSlider(Qt::Horizontal);
    m_transparency->setObjectName(QStringLiteral("transparencySlider"));
    m_transparency->setAccessibleName(QStringLiteral("Transparency"));
    // Thousandths, so the slider moves without visible steps.
    m_transparency->setRange(0, static_cast<int>(maximumTransparency * 1000));
    m_transparency->setMaximumWidth(Look::transparencyWidth);
    // A slider position of 250 is stored as 0.25. The resulting settings signal leads to
    // showTransparency, which sets the slider with its signals blocked, and that ends the round
    // trip.
    connect(m_transparency, &QSlider::valueChanged, this,
            [this](int value) { pickerSettings::transparency.write(m_defaults, value / 1000.0); });
    row->addWidget(m_transparency, 1);
    m_transparencyValue = new QLabel;
    m_transparencyValue->setObjectName(QStringLiteral("transparencyValue"));
    // A fixed width keeps the slider from changing its length when the number gains or loses a
    // digit.
    m_transparencyValue->setFixedWidth(31);
    m_transparencyValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_transparencyValue->setStyleSheet(QStringLiteral("font-size: 10px; font-weight: 600; font-family: monospace;"));
    row->addWidget(m_transparencyValue);
    return box;
}

// The controls hold no filter state of their own. Each passes the user's choice to the search and
// is set again from the search by showFilters.
QWidget* FloatingPickerView::buildFilters() {
    auto* box = new QWidget;
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(Look::filterRowSpacing);
    auto* first = new QHBoxLayout;
    first->setSpacing(7);
    const QString small = QStringLiteral("font-size: 11px; font-weight: 500;");
    first->addWidget(symbolLabel(QStringLiteral("square.grid.2x2"), Role::Accent, 14));
    auto* categoryLabel = new QLabel(QStringLiteral("Category"));
    categoryLabel->setStyleSheet(small);
    first->addWidget(categoryLabel);
    m_category = new ElidedComboBox(Look::filterMenuCharacters);
    m_category->setObjectName(QStringLiteral("categoryMenu"));
    m_category->setAccessibleName(QStringLiteral("Category"));
    m_category->setMaximumWidth(Look::filterMenuWidth);
    // Its choices carry no icons: room for none keeps it a line of text high, as the rows below need.
    m_category->setIconSize(QSize(0, 0));
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // refilling the menu or restoring its selection does not write a filter back. The entry's text
    // is itself the filter value.
    connect(m_category, &QComboBox::activated, this,
            [this](int index) { m_search.setCategory(m_category->itemText(index)); });
    first->addWidget(m_category);
    first->addWidget(symbolLabel(QStringLiteral("folder"), Role::Accent, 14));
    auto* collectionLabel = new QLabel(QStringLiteral("Collection"));
    collectionLabel->setStyleSheet(small);
    first->addWidget(collectionLabel);
    m_collection = new ElidedComboBox(Look::filterMenuCharacters);
    m_collection->setObjectName(QStringLiteral("collectionMenu"));
    m_collection->setAccessibleName(QStringLiteral("Collection"));
    m_collection->setMaximumWidth(Look::filterMenuWidth);
    // Its choices carry no icons: room for none keeps it a line of text high, as the rows below need.
    m_collection->setIconSize(QSize(0, 0));
    connect(m_collection, &QComboBox::activated, this,
            [this](int index) { m_search.setCollection(m_collection->itemText(index)); });
    first->addWidget(m_collection);
    m_shownCount = new QLabel;
    m_shownCount->setObjectName(QStringLiteral("shownCountLabel"));
    m_shownCount->setStyleSheet(
        QStringLiteral("font-size: 10px; color: %1;").arg(Theme::current().css(Role::SecondaryText)));
    first->addWidget(m_shownCount);
    first->addStretch(1);
    rows->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(14);
    m_showHidden = new QCheckBox(QStringLiteral("Show hidden"));
    m_showHidden->setObjectName(QStringLiteral("showHiddenSwitch"));
    m_showHidden->setToolTip(QStringLiteral("Include hidden collections alongside visible shortcuts"));
    connect(m_showHidden, &QCheckBox::toggled, this, [this](bool on) { m_search.setShowHiddenCollections(on); });
    m_hiddenOnly = new QCheckBox(QStringLiteral("Incognito · hidden only"));
    m_hiddenOnly->setObjectName(QStringLiteral("hiddenOnlySwitch"));
    m_hiddenOnly->setToolTip(QStringLiteral("Show only shortcuts assigned to hidden collections"));
    connect(m_hiddenOnly, &QCheckBox::toggled, this, [this](bool on) { m_search.setShowHiddenOnly(on); });
    for (QCheckBox* box : {m_showHidden, m_hiddenOnly}) box->setStyleSheet(QStringLiteral("font-size: 10px; font-weight: 500;"));
    second->addWidget(m_showHidden);
    second->addWidget(m_hiddenOnly);
    second->addStretch(1);
    // Beside the switches rather than on a line of its own: a line less above
    // the results.
    second->addWidget(buildTransparencyRow());
    rows->addLayout(second);
    return box;
}

// The label takes the spare width and pushes the button to the right edge. showLoadingState
// supplies its text.
QWidget* FloatingPickerView::buildFooter() {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(2, 0, 2, 0);
    m_footer = new QLabel;
    m_footer->setObjectName(QStringLiteral("footerLabel"));
    m_footer->setStyleSheet(
        QStringLiteral("font-size: 12px; font-weight: 500; color: %1;").arg(Theme::current().css(Role::SecondaryText)));
    row->addWidget(m_footer, 1);
    auto* manage = new QPushButton(QStringLiteral("Manage all shortcuts"));
    manage->setObjectName(QStringLiteral("manageButton"));
    connect(manage, &QPushButton::clicked, this, [this] {
        if (m_handlers.manage) m_handlers.manage();
    });
    row->addWidget(manage);
    return box;
}

// ---- reactions ------------------------------------------------------------

void FloatingPickerView::wireReactions() {
    using pickerFilters::allCollections;
    // The list is hidden in image mode, so a changed query starts no scan there. returnToShortcuts
    // relies on this condition when it chooses its order of steps.
    connect(&m_search, &PickerSearch::valueChanged, this, [this] {
        showQuery();
        showBuilderCard();
        if (!m_search.imageMode()) restart();
    });
    connect(&m_search, &PickerSearch::collectionChanged, this, [this] {
        showFilters();
        if (!m_search.imageMode()) restart();
    });
    // The order matters. The collection is corrected first, as it may not belong to the new
    // category. That correction signals collectionChanged, whose reaction selects among the old
    // menu entries, so the menu is refilled and the selection made once more. The closing restart
    // is needed for the case where the collection stayed the same and no such signal came.
    connect(&m_search, &PickerSearch::categoryChanged, this, [this] {
        setCollectionFilter(collectionFilterForCategory(m_search.collection(), m_search.category(),
                                                        m_db.collections(), m_db.collectionDefinitions()));
        fillCollections();
        showFilters();
        restart();
    });
    // Follows the same order as a category change: correct the collection against the hidden ones,
    // refill the choices, select, then scan.
    connect(&m_search, &PickerSearch::showHiddenCollectionsChanged, this, [this] {
        setCollectionFilter(collectionFilterForHidden(m_search.collection(), m_search.showHiddenCollections(),
                                                      m_db.hiddenCollections()));
        fillCollections();
        showFilters();
        restart();
    });
    // Turning the switch on widens the collection to all, so that an earlier collection choice
    // does not narrow the hidden shortcuts further. Turning it off leaves the collection as it is.
    connect(&m_search, &PickerSearch::showHiddenOnlyChanged, this, [this] {
        if (m_search.showHiddenOnly()) setCollectionFilter(allCollections);
        fillCollections();
        showFilters();
        restart();
    });
    connect(&m_db, &DB::hiddenCollectionsChanged, this, [this] {
        setCollectionFilter(collectionFilterForHidden(m_search.collection(), m_search.showHiddenCollections(),
                                                      m_db.hiddenCollections()));
        fillCollections();
        showFilters();
        restart();
    });
    connect(&m_db, &DB::clipsChanged, this, [this] {
        // Marked before the count is compared, because the set of ids can change while the number
        // does not, for instance when one clip replaces another.
        m_savedIdsStale = true;
        const qsizetype count = m_db.clips().size();
        if (count == m_clipCount) return;   // an edit that keeps the number does not restart
        m_clipCount = count;
        restart();
    });
    // New or renamed collections alter what the menus offer. The running results and the chosen
    // filter stay as they are, so no scan is started.
    connect(&m_db, &DB::collectionsChanged, this, [this] {
        fillCategories();
        fillCollections();
        showFilters();
    });
    connect(&m_db, &DB::collectionDefinitionsChanged, this, [this] {
        fillCategories();
        fillCollections();
        showFilters();
    });
    // The three signals can share one reaction because showMode works everything out from the
    // flags. A switch that clears one flag and sets another may run it twice, and the last run
    // stands.
    connect(&m_search, &PickerSearch::rewriteModeChanged, this, &FloatingPickerView::showMode);
    connect(&m_search, &PickerSearch::imageModeChanged, this, &FloatingPickerView::showMode);
    connect(&m_search, &PickerSearch::promptModeChanged, this, &FloatingPickerView::showMode);
    connect(&m_search, &PickerSearch::resultsChanged, this, &FloatingPickerView::showResults);
    connect(&m_search, &PickerSearch::isLoadingChanged, this, &FloatingPickerView::showLoadingState);
    connect(&m_search, &PickerSearch::isExhaustedChanged, this, &FloatingPickerView::showLoadingState);
    // The signal carries the name of the changed setting. Listening here, instead of acting in the
    // slider and the menu, also applies changes made in another part of the application.
    connect(&m_defaults, &Defaults::changed, this, [this](const QString& key) {
        if (key == pickerSettings::transparency.key) showTransparency();
        if (key == pickerSettings::areaPercent.key && m_handlers.resizePopup) m_handlers.resizePopup(popupAreaPercent());
    });
}

// m_opened limits the repair and the first scan to the first show. Showing the same view again
// keeps its list and scroll position.
void FloatingPickerView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_opened) return;
    m_opened = true;
    // Repair a remembered filter that became hidden or was removed, then search.
    setCollectionFilter(collectionFilterOnOpening(m_search.collection(), m_search.showHiddenCollections(),
                                                  m_db.collections(), m_db.hiddenCollections()));
    // Needed even though a repaired collection already restarts the scan through its signal: when
    // the remembered filter is still valid, nothing changes and this call is the one that fills
    // the list.
    restart();
}

// The collection is read at the time of the call, so callers must settle the filter before they
// come here.
void FloatingPickerView::restart() { m_search.restart(m_db, m_search.collection()); }

// Returns early on an equal value so that an unchanged filter does not cause another scan. The
// comparison is case-sensitive, so a correction in case alone still goes through.
void FloatingPickerView::setCollectionFilter(const QString& collection) {
    if (collection == m_search.collection()) return;
    // The search stores the choice; its own change reaction restarts the scan.
    m_search.setCollection(collection);
}

// Updates the header's subtitle and the search bar together. For the query "sig" the subtitle
// reads Matches for “sig” and the bar shows sig; an empty query puts a hint in both. The colour is
// set again each time because the hint and real text use different roles.
void FloatingPickerView::showQuery() {
    const QString query = m_search.value();
    m_subtitle->setFullText(query.isEmpty() ? QStringLiteral("Keep typing in your app · exact shortcut + space expands")
                                        : QStringLiteral("Matches for “") + query + QStringLiteral("”"));
    m_query->setText(query.isEmpty() ? QStringLiteral("Search shortcuts…") : query);
    m_query->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 500; color: %1;")
                               .arg(Theme::current().css(query.isEmpty() ? Role::SecondaryText : Role::PickerText)));
}

void FloatingPickerView::showTransparency() {
    const double value = std::clamp(popupTransparency(), 0.0, maximumTransparency);
    // The slider holds whole thousandths. Unblocked, a stored 0.1234 would move it to 123 and the
    // slider would write 0.123 back over the setting.
    const QSignalBlocker blocker(m_transparency);
    m_transparency->setValue(static_cast<int>(std::lround(value * 1000)));
    // The label shows the stored value, not the clamped one. The small addition matters before the
    // cast: 0.29 * 100 comes out as 28.999999999999996 and would otherwise read 28%.
    m_transparencyValue->setText(QString::number(static_cast<int>(popupTransparency() * 100 + 1e-9)) +
                                 QStringLiteral("%"));
    // The background's opacity comes from the same setting, so the whole popup has to be painted
    // again.
    update();
}

// Refilling loses the menu's selection, so each caller runs showFilters afterwards to restore it.
void FloatingPickerView::fillCategories() {
    const QSignalBlocker blocker(m_category);
    m_category->clear();
    m_category->addItems(popupCategories(m_db.collections(), m_db.collectionDefinitions()));
}

// The choices depend on the category and on both hidden switches as well as on the database, so
// this has to run after a change to any of them and before showFilters.
void FloatingPickerView::fillCollections() {
    const QSignalBlocker blocker(m_collection);
    m_collection->clear();
    m_collection->addItems(pickerCollectionChoices(m_db.collections(), m_db.hiddenCollections(),
                                                   m_db.collectionDefinitions(), m_search.category(),
                                                   m_search.showHiddenCollections(), m_search.showHiddenOnly()));
}

// Copies the search's filters into the four controls. A collection is looked up exactly first and
// then without regard to case, so a stored "work" still selects an entry called "Work".
void FloatingPickerView::showFilters() {
    {
        const QSignalBlocker blocker(m_category);
        m_category->setCurrentIndex(m_category->findText(m_search.category()));
    }
    {
        const QSignalBlocker blocker(m_collection);
        int index = m_collection->findText(m_search.collection());
        if (index < 0) {
            for (int i = 0; i < m_collection->count(); ++i)
                if (m_collection->itemText(i).compare(m_search.collection(), Qt::CaseInsensitive) == 0) index = i;
        }
        // With no match the index is still -1, which leaves the menu without a selection while the
        // search keeps its collection.
        m_collection->setCurrentIndex(index);
    }
    // Unlike activated on the menus, toggled also fires when the code sets the box, so without the
    // blockers this would send the values back to the search.
    const QSignalBlocker a(m_showHidden);
    const QSignalBlocker b(m_hiddenOnly);
    m_showHidden->setChecked(m_search.showHiddenCollections());
    m_hiddenOnly->setChecked(m_search.showHiddenOnly());
}

// Tells a row whether its clip is stored in the database. The set of ids is rebuilt on the first
// question after clipsChanged, so a batch of rows costs one pass over the clips and then a lookup
// for each row.
bool FloatingPickerView::isSavedShortcut(const Clip& clip) {
    if (m_savedIdsStale) {
        m_savedIds.clear();
        m_savedIds.reserve(m_db.clips().size());
        for (const Clip& saved : m_db.clips()) m_savedIds.insert(saved.id);
        m_savedIdsStale = false;
    }
    // A calculated result does not count as saved, whatever its id. An unset isMathResult is taken
    // as false.
    return !clip.isMathResult.value_or(false) && m_savedIds.contains(clip.id);
}

// Appends rows instead of rebuilding the list, which keeps the existing widgets and the scroll
// position. With 20 rows shown and 35 results, rows 20 to 34 are created. A restart is recognised
// by size alone, so the search has to report its shortened list before it grows past the old
// length.
void FloatingPickerView::showResults() {
    const QList<Clip>& results = m_search.results();
    // Results only grow between restarts; a restart clears them.
    if (results.size() < m_shownRows) {
        // takeAt hands the layout item over to the caller and leaves the widget alive, so both
        // must be deleted here. The widget goes first because it is reached through the item.
        while (QLayoutItem* item = m_rows->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        m_shownRows = 0;
    }
    PickerShortcutRow::Actions actions{
        .select = [this](const Clip& clip, bool media) { if (m_handlers.select) m_handlers.select(clip, media); },
        .edit = [this](const Clip& clip) { if (m_handlers.edit) m_handlers.edit(clip); },
        .remove = [this](const Clip& clip) { if (m_handlers.remove) m_handlers.remove(clip); },
        .copyText = [this](const QString& text) {
            // Copying works without a handler by using the clipboard directly; the other row
            // actions do nothing in that case.
            if (m_handlers.copyText) m_handlers.copyText(text);
            else QGuiApplication::clipboard()->setText(text);
        }};
    for (qsizetype i = m_shownRows; i < results.size(); ++i)
        m_rows->addWidget(new PickerShortcutRow(results[i], isSavedShortcut(results[i]), actions, m_thumbnails));
    m_shownRows = static_cast<int>(results.size());
    m_shownCount->setText(QString::number(results.size()) + QStringLiteral(" shown"));
    // Comes last so that the check for the end marker, which this call schedules, sees the rows
    // just added.
    showLoadingState();
}

// Reacts to loading, exhaustion and new results alike. The progress bar and the end marker exclude
// each other: the bar shows during a batch, the marker between batches while the search is not
// exhausted.
void FloatingPickerView::showLoadingState() {
    const bool loading = m_search.isLoading();
    const QString count = countText(m_search.results().size(), QStringLiteral("result"));
    m_footer->setText(QStringLiteral("Showing ") + count +
                      (loading ? QStringLiteral(" · searching in small batches…") : QString()));
    m_progress->setVisible(loading);
    m_endMarker->setVisible(!loading && !m_search.isExhausted());
    // Let the layout settle, then see whether the end of the list is in view.
    if (m_endMarker->isVisibleTo(this)) QTimer::singleShot(0, this, &FloatingPickerView::loadMoreIfMarkerVisible);
}

// Keeps the list filled a little beyond what is visible. A batch that ends brings
// showLoadingState, which schedules this check again, so short batches follow one another until
// the marker is pushed out of view or the search is exhausted.
void FloatingPickerView::loadMoreIfMarkerVisible() {
    // The conditions are tested afresh because the delayed call may arrive after the popup was
    // hidden or another batch began.
    if (!isVisible() || !m_endMarker->isVisible() || m_search.isLoading() || m_search.isExhausted()) return;
    QWidget* viewport = m_scroll->viewport();
    // The marker's place is converted to viewport coordinates, which already include scrolling. In
    // a viewport 400 pixels high, a marker at 398 overlaps it and loads more, while one at 420
    // does not.
    const QRect marker(m_endMarker->mapTo(viewport, QPoint(0, 0)), m_endMarker->size());
    if (viewport->rect().intersects(marker)) m_search.loadMore(m_db);
}

// While the popup holds the keyboard (the command modes) the key observer
// leaves our own window's keys alone: Escape, which the editors pass on,
// closes the picker here as it does from the user's application.
void FloatingPickerView::keyPressEvent(QKeyEvent* event) {
    // Escape with a modifier is left alone, as are all other keys; they go to the base class,
    // which lets them travel on to the parent.
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier)
        return QWidget::keyPressEvent(event);
    if (m_handlers.close) m_handlers.close();
}

void FloatingPickerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the box is drawn in by half the outline width. In a popup
    // 300 pixels wide the path runs from 1.4 to 298.6 and the 2.8 pixel line just reaches both
    // edges instead of being cut.
    const QRectF box = QRectF(rect()).adjusted(Look::outlineWidth / 2, Look::outlineWidth / 2,
                                               -Look::outlineWidth / 2, -Look::outlineWidth / 2);
    QPainterPath path;
    path.addRoundedRect(box, Look::radius, Look::radius);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    const Theme theme = Theme::of(this);
    fill.setColorAt(0, theme.color(Role::PickerBackgroundStart));
    fill.setColorAt(0.5, theme.color(Role::PickerBackgroundMiddle));
    fill.setColorAt(1, theme.color(Role::PickerBackgroundEnd));
    // Applies to the fill alone. It is set back to 1 before the outline, so the popup's edge stays
    // clear however transparent the background is.
    painter.setOpacity(backgroundOpacity());
    painter.fillPath(path, fill);
    painter.setOpacity(1);
    painter.setPen(QPen(theme.color(Role::Accent, 0.86), Look::outlineWidth));
    painter.drawPath(path);
}

// ---- actions --------------------------------------------------------------

void FloatingPickerView::requestQuickAdd(const QString& action) {
    // The chosen action travels inside the request to close, so the receiver learns in one message
    // that the picker should go and what was picked.
    notifications::post(notifications::ClosePicker{action});
}

// The mode flags are cleared before the value, since the valueChanged reaction skips the scan
// while image mode is on. The prompt flag goes as well, or mode() could fall through to the prompt
// page. The references and the prompt text are emptied so that the next image command does not
// inherit them.
void FloatingPickerView::returnToShortcuts() {
    m_search.setImageMode(false);
    m_search.setPromptMode(false);
    m_search.setImageReferencePaths({});
    m_search.setImagePromptText({});
    m_search.setValue({});
    if (m_handlers.backToShortcuts) m_handlers.backToShortcuts();
}

// The close handler may destroy this view, so nothing after it touches a member. For the same
// reason the timer is tied to the application object and its lambda captures nothing.
void FloatingPickerView::openMainWindow() {
    if (m_handlers.close) m_handlers.close();
    // Our own process comes forward, then its main window takes the keyboard.
    QTimer::singleShot(logoDelayMs, qApp, [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // Takes the first visible top-level window that is neither a picker nor, by the next
            // test, a tool or popup window. If there is none, nothing is raised.
            if (!window->isVisible() || qobject_cast<WexaKeyablePickerWindow*>(window)) continue;
            if (window->windowFlags().testFlag(Qt::Tool) || window->windowType() == Qt::Popup) continue;
            window->raise();
            window->activateWindow();
            return;
        }
    });
}

// Resets the run even though the card's generate callback has done so, because a run requested
// elsewhere does not pass through that callback.
void FloatingPickerView::builderStarted() {
    m_isGeneratingBuilder = true;
    m_builderElapsed = 0;
    m_builderStatus.clear();
    m_generatedBuilderClip.reset();
    showBuilderRun();
}

void FloatingPickerView::builderFinished(const QVariantMap& userInfo) {
    m_isGeneratingBuilder = false;
    const QVariant status = userInfo.value(QStringLiteral("status"));
    // A missing status, or one that is not a string, is treated as success with a plain text.
    m_builderStatus = status.typeId() == QMetaType::QString ? status.toString() : QStringLiteral("Generated.");
    const QVariant key = userInfo.value(QStringLiteral("key"));
    // The clip is looked up in the database as it stands now, with an empty key when the
    // notification carries none. The leading :: makes the name mean the namespace's function,
    // since a member with that name would otherwise be found first.
    m_generatedBuilderClip =
        ::nubo::generatedBuilderClip(m_db.clips(), key.typeId() == QMetaType::QString ? key.toString() : QString());
    showBuilderRun();
}

// Runs on every change of the query and shows the card while the text is recognised as a builder
// command. Hiding it does not end a run: the run's state is kept in this view and handed to the
// card again when a command reappears.
void FloatingPickerView::showBuilderCard() {
    const auto command = m_search.value().isEmpty() ? std::nullopt : m_builderCandidates->recognise(m_search.value(), m_defaults);
    if (command) {
        m_builderCard->model().setCommand(*command);
        showBuilderRun();
    }
    m_builderCard->setVisible(command.has_value());
}

// The one place that passes the run's state to the card. The card does not watch these four
// members, so every change to them has to be followed by this call.
void FloatingPickerView::showBuilderRun() {
    m_builderCard->model().setRun(m_isGeneratingBuilder, m_builderElapsed, m_builderStatus, m_generatedBuilderClip);
}

}  // namespace nubo
