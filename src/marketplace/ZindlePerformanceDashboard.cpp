/*
 * Builds the dashboard page: a painted greeting banner, a line of counts, a grid of metric cards
 * and a set of quick actions. metrics() is the one source for the cards: the constructor takes
 * their titles, symbols and colours from it, and showInputs asks it again for the values, matched
 * by position. The constructor creates the greeting and the counts empty and fills them by calling
 * showInputs last. setInputs later changes texts only and creates no widgets. Button presses reach
 * the owner through the callbacks given at construction, each wrapped by actOnPress.
 */
#include "marketplace/ZindlePerformanceDashboard.h"

#include "core/CountText.h"
#include "marketplace/PixelFont.h"
#include "ui/AdaptiveGridLayout.h"
#include "ui/ElidedLabel.h"
#include "ui/FlowLayout.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "ui/WexaSectionHero.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

// The page's measures in pixels, font sizes included. Some serve twice: bannerLines is the gap
// between the banner's lines and, doubled, the inset of its corner sparkle, so a change moves
// both.
struct Look {
    static constexpr int columnMaxWidth = 1120;
    static constexpr int sectionSpacing = 22;
    static constexpr int bannerPadding = 24;
    static constexpr int bannerSpacing = 20;
    static constexpr int bannerRadius = 22;
    static constexpr int bannerLines = 10;
    static constexpr int bannerOverlay = 42;
    static constexpr int greetingSize = 32;
    static constexpr int sentenceSize = 15;
    // The most room the scaled brand image may take; brandPadding is added around it by the
    // label's style.
    static constexpr QSize brandFrame{165, 112};
    static constexpr int brandPadding = 10;
    static constexpr int brandRadius = 18;
    static constexpr int gridGap = 14;
    static constexpr int cardSpacing = 13;
    static constexpr int cardPadding = 16;
    // A lower bound only: a card whose title wraps may grow taller.
    static constexpr int cardMinHeight = 154;
    static constexpr int cardRadius = 17;
    static constexpr int tileSide = 38;
    static constexpr int tileRadius = 12;
    static constexpr int tileSymbol = 16;
    static constexpr int valueSize = 30;
    static constexpr int titleSize = 14;
    static constexpr int headerSize = 22;
    static constexpr int actionSpacing = 12;
    // Four quick actions in a row on a wide page, two beside each other or one
    // under another on a narrower one.
    static constexpr int actionMinWidth = 250;
    // The banner keeps the brand image beside its words only where both have room.
    static constexpr int bannerWithBrand = 640;
    static constexpr int actionPadding = 15;
    static constexpr int actionRadius = 14;
    static constexpr int actionSymbol = 20;
    static constexpr int smallSymbol = 12;
};

// Stands in for a value that has no source, so that it is not taken for a counted zero.
const QString dash = QStringLiteral("—");

// Each card's pair: a named colour of the theme and a lighter step of it.
QList<QColor> pair(AccentColor accent) {
    // Taken from the light theme whatever theme the page has, since metrics() is static and has no
    // widget to ask. lighter(130) makes the second colour 30 percent brighter. Neither is adjusted
    // for contrast here; the callers that put white on them do that.
    const QColor first = Theme::light().named(accent);
    return {first, first.lighter(130)};
}

// Plain text matters because the greeting carries the user's name: a name such as "<b>Ana" is
// shown letter by letter instead of being read as markup. `color` is a ready CSS colour. The
// transparent background lets the painted banner or card show through, and the parent owns the
// label.
QLabel* textLabel(const QString& text, QWidget* parent, const QFont& font, const QString& color, bool wraps = false) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(wraps);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color));
    return label;
}

// The symbol is drawn once in the given colour, so a later change of colour needs a new pixmap.
QLabel* symbolLabel(const QString& symbol, const QColor& color, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(symbolIcon(symbol, color, size).pixmap(size, size));
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    return label;
}

// Spreads the colours evenly along the gradient: two get the stops 0 and 1, three get 0, 0.5 and
// 1. A single colour gets stop 0, which also avoids dividing by zero. `direction` holds the start
// and end points as fractions of the widget, so x1:0 to x2:1 with both y at 0 runs from left to
// right.
QString gradientCss(const QList<QColor>& colors, const char* direction) {
    QString stops;
    for (int index = 0; index < colors.size(); ++index)
        stops += QStringLiteral(", stop:%1 %2").arg(colors.size() > 1 ? double(index) / (colors.size() - 1) : 0.0)
                     .arg(Theme::css(colors.at(index)));
    return QStringLiteral("qlineargradient(%1%2)").arg(QString::fromLatin1(direction), stops);
}

// The greeting banner's painted background and faint corner sparkle.
class Banner : public QWidget {
public:
    explicit Banner(QWidget* parent) : QWidget(parent) {}

    // Keeps a pointer without taking ownership; the constructor passes a child of this banner, so
    // the two go together. The fit is tested at once and again on every resize, because the banner
    // has not been laid out yet when this is called.
    void setBrand(QWidget* brand) {
        m_brand = brand;
        showBrandIfItFits();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The header colours come from the light theme even when the page uses another one.
        const Theme& theme = Theme::light();
        QLinearGradient gradient(0, 0, width(), 0);
        gradient.setColorAt(0, theme.color(Theme::Role::HeaderStart));
        gradient.setColorAt(0.5, theme.color(Theme::Role::HeaderMiddle));
        gradient.setColorAt(1, theme.color(Theme::Role::HeaderEnd));
        // Only the rounded shape is filled, so the corners outside it show whatever lies behind
        // the banner.
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), Look::bannerRadius, Look::bannerRadius);
        painter.fillPath(shape, gradient);
        const QPixmap sparkle = symbolIcon(QStringLiteral("sparkles"), theme.color(Theme::Role::OnAccent, 0.2),
                                           Look::bannerOverlay)
                                    .pixmap(Look::bannerOverlay, Look::bannerOverlay);
        // Placed from the right edge: with a width of 1120 the sparkle starts at 1120 - 20 - 42 =
        // 1058, and 20 pixels from the top.
        painter.drawPixmap(width() - Look::bannerLines * 2 - Look::bannerOverlay, Look::bannerLines * 2, sparkle);
    }

    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        showBrandIfItFits();
    }

private:
    // A narrow page (beside the browser panel) keeps the words and lets the image go.
    void showBrandIfItFits() {
        // The limit itself still shows the image: 640 does, 639 does not. A hidden widget takes no
        // room in the row, so the words get the full width.
        if (m_brand) m_brand->setVisible(width() >= Look::bannerWithBrand);
    }

    QWidget* m_brand = nullptr;
};

// A card's white panel with its coloured hairline and soft shadow.
class MetricCard : public QWidget {
public:
    MetricCard(QColor first, QWidget* parent) : QWidget(parent), m_first(first) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half pixels put the one-pixel border on pixel centres, which keeps its straight
        // edges sharp. The bottom gives up 4 more for the shadow: in a card 154 high the panel
        // ends at 149.5, and the shadow, shifted down by 4, ends at 153.5, still inside the
        // widget.
        const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -4.5);
        QPainterPath shape;
        shape.addRoundedRect(card, Look::cardRadius, Look::cardRadius);
        QColor shadow = m_first;
        shadow.setAlphaF(0.08);
        // The order counts: the shadow lies under the panel, which covers all but its lower edge,
        // and the border is drawn last so that neither fill hides part of it.
        painter.fillPath(shape.translated(0, 4), shadow);
        // The theme is looked up at each paint, so a repaint is enough for the panel to take a new
        // theme's colour.
        painter.fillPath(shape, Theme::of(this).color(Theme::Role::Panel, 0.94));
        QColor border = m_first;
        border.setAlphaF(0.2);
        painter.strokePath(shape, QPen(border, 1));
    }

private:
    QColor m_first;
};

// Runs a card's action, the card holding the keyboard as it does after a click
// or a key: pressed by assistive technology while the keyboard rested
// elsewhere, the section the action opens would otherwise leave it there,
// rather than take it on to its page.
void actOnPress(QPushButton* button, const std::function<void()>& action) {
    // The button is also the connection's context, so the connection ends with it. The lambda
    // keeps its own copy of the action and does not depend on the caller's reference.
    QObject::connect(button, &QPushButton::clicked, button, [button, action] {
        // Focus has to move before the action runs, because the action may already switch to
        // another page. With an empty callback the button still takes the focus and does nothing
        // more.
        button->setFocus(Qt::OtherFocusReason);
        if (action) action();
    });
}

// A quick action: a gradient button whose label is a row of symbol, title and arrow.
QPushButton* quickAction(const QString& title, const QString& symbol, const QList<QColor>& colors,
                         const std::function<void()>& action, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("quickAction"));
    // The button has no text of its own, only labels inside it, so assistive technology would
    // otherwise find no name for it.
    button->setAccessibleName(title);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // The button's own width hint knows nothing of the labels inside, so it is ignored and the
    // grid decides the width. The height is fixed further down.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    const Theme theme = Theme::of(parent);
    const QColor white = theme.color(Theme::Role::OnAccent);
    // Deep enough along the whole gradient that the white title reads on it.
    QList<QColor> deep;
    // Text asks for more contrast than a symbol: 4.5 here against 3.0 for the tiles on the cards.
    // Each colour is adjusted by itself, so both ends of the gradient meet the limit.
    for (const QColor& color : colors) deep << Theme::readableOn(color, white, 4.5);
    // Bound to the object name so that the background and the rounding stay off the labels inside
    // the button.
    button->setStyleSheet(QStringLiteral("#quickAction { border: none; border-radius: %1px; background: %2; }")
                              .arg(Look::actionRadius)
                              .arg(gradientCss(deep, "x1:0, y1:0, x2:1, y2:0")));
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(Look::actionPadding, Look::actionPadding, Look::actionPadding, Look::actionPadding);
    row->setSpacing(10);
    auto* name = new ElidedLabel(title, button);
    name->setObjectName(QStringLiteral("quickActionTitle"));
    name->setFont(pixelFont(button->font(), Look::titleSize, QFont::Bold));
    // Named: white on the tool tip of a cut title would not read.
    name->setStyleSheet(QStringLiteral("#quickActionTitle { color: %1; background: transparent; }").arg(Theme::css(white)));
    // The title sits between its symbol and the arrow. It alone gets a stretch below, so it takes
    // the spare width and the arrow stays at the right edge.
    QWidget* parts[] = {symbolLabel(symbol, white, Look::actionSymbol, button), name,
                        symbolLabel(QStringLiteral("arrow.up.right"), white, Look::smallSymbol, button)};
    row->addWidget(parts[0]);
    row->addWidget(parts[1], 1);
    row->addWidget(parts[2]);
    // Lets the button itself, not a label, receive the mouse over its whole surface, so hovering
    // and clicking work the same on the title as beside it.
    for (QWidget* part : parts) part->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A push button works out its height from its own text and icon and ignores a layout set on
    // it, so the row's height is applied by hand. This must come after the row has all its parts.
    button->setFixedHeight(row->sizeHint().height());
    actOnPress(button, action);
    return button;
}

}  // namespace

// The list has the same cards in the same order whatever the inputs are. showInputs relies on that
// when it pairs values with labels by index, so a card must not be left out for some inputs; give
// it the dash instead. The order here is also the order on the page.
QList<ZindleDashboardMetric> ZindlePerformanceDashboard::metrics(const ZindleDashboardInputs& in,
                                                                 const QLocale& locale) {
    // Groups digits in the manner of the locale: 12345 becomes "12,345" in US English and "12.345"
    // in German.
    const auto count = [&locale](qint64 value) { return locale.toString(value); };
    // Shared by the two cards about sales, which show the dash and this sentence whatever the
    // inputs say.
    const QString checkout = QStringLiteral("Marketplace checkout is not connected");
    return {
        {QStringLiteral("Backslash popups"), count(in.backslashInvocations),
         QStringLiteral("Times Nubo opened from a backslash shortcut"), QStringLiteral("keyboard"),
         pair(AccentColor::purple)},
        {QStringLiteral("Duplicate collections"), count(in.duplicateCollectionCount),
         QStringLiteral("Extra collections with identical saved contents"), QStringLiteral("doc.on.doc.fill"),
         pair(AccentColor::orange)},
        {QStringLiteral("Repeated shortcuts"), count(in.duplicateShortcutCount),
         QStringLiteral("Extra saved shortcuts using a code more than once"), QStringLiteral("text.duplicate"),
         pair(AccentColor::pink)},
        {QStringLiteral("Shortcuts used"), count(in.shortcutsUsed), QStringLiteral("Expansions and selections from the popup"),
         QStringLiteral("bolt.fill"), pair(AccentColor::pink)},
        {QStringLiteral("Share packages"), count(in.sharePackages), QStringLiteral("Shortcuts prepared in share packages"),
         QStringLiteral("square.and.arrow.up"), pair(AccentColor::blue)},
        {QStringLiteral("Apps created"), count(in.appsCreated), QStringLiteral("Your AppBuilder actions"),
         QStringLiteral("app.badge"), pair(AccentColor::orange)},
        {QStringLiteral("Live outputs generated"), count(in.liveOutputs),
         QStringLiteral("Documents or media created by app shortcuts"), QStringLiteral("sparkles"),
         pair(AccentColor::green)},
        {QStringLiteral("Collections published"), count(in.collectionsPublished),
         QStringLiteral("Listings saved in your local Marketplace"), QStringLiteral("shippingbox.fill"),
         pair(AccentColor::purple)},
        {QStringLiteral("Apps published"), dash, QStringLiteral("App listings are not available yet"),
         QStringLiteral("storefront"), pair(AccentColor::indigo)},
        {QStringLiteral("Collections sold"), dash, checkout, QStringLiteral("cart.fill"), pair(AccentColor::indigo)},
        {QStringLiteral("Apps sold"), dash, checkout, QStringLiteral("bag.fill"), pair(AccentColor::purple)},
        {QStringLiteral("Revenue earned"), dash, QStringLiteral("No payment records are connected"),
         QStringLiteral("indianrupeesign.circle.fill"), pair(AccentColor::orange)},
    };
}

QString ZindlePerformanceDashboard::greeting(const QString& username) {
    // Splits at spaces and skips empty parts, so "  Ana Maria" gives "Hey, Ana!". A name without
    // any word in it is used unchanged, which keeps first() from being called on an empty list.
    const QStringList words = username.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return QStringLiteral("Hey, ") + (words.isEmpty() ? username : words.first()) + QLatin1Char('!');
}

// Builds every widget once, from top to bottom. The widgets are owned through their parents; the
// page keeps pointers only to the labels whose text changes and to the card grid. Colours and
// fonts written into the styles here are read at this moment and are not renewed by showInputs.
ZindlePerformanceDashboard::ZindlePerformanceDashboard(const ZindleDashboardInputs& inputs, Callbacks callbacks,
                                                       std::optional<QImage> brandImage, QWidget* parent)
    : QWidget(parent), m_inputs(inputs), m_callbacks(std::move(callbacks)) {
    setObjectName(QStringLiteral("dashboardPage"));
    const Theme theme = Theme::of(this);
    const QColor white = theme.color(Theme::Role::OnAccent);
    const QString secondary = theme.css(Theme::Role::SecondaryText);
    QFont caption = font();
    // pixelSize() is -1 for a font whose size was set in points, and then 11 is used. Otherwise
    // the caption is 85 percent of the page's font: 14 pixels give 11.9, rounded to 12.
    caption.setPixelSize(qRound(font().pixelSize() > 0 ? font().pixelSize() * 0.85 : 11));

    auto* outer = new QHBoxLayout(this);
    // The workspace's scroll view pads every page already.
    outer->setContentsMargins(0, 0, 0, 0);
    // Everything on the page goes into this inner column, which grows with the page up to 1120
    // pixels and then stays that wide, so lines and cards do not stretch without end on a large
    // screen.
    auto* columnWidget = new QWidget(this);
    columnWidget->setMaximumWidth(Look::columnMaxWidth);
    outer->addWidget(columnWidget, 1);
    auto* column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Look::sectionSpacing);

    // Banner.
    auto* banner = new Banner(columnWidget);
    banner->setObjectName(QStringLiteral("dashboardBanner"));
    auto* bannerRow = new QHBoxLayout(banner);
    bannerRow->setContentsMargins(Look::bannerPadding, Look::bannerPadding, Look::bannerPadding, Look::bannerPadding);
    bannerRow->setSpacing(Look::bannerSpacing);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(Look::bannerLines);
    auto* labelRow = new QHBoxLayout;
    // Uses the caption's size as just computed, so this line, its sparkle and the small notes
    // further down all scale together with the page's font.
    QFont eyebrowFont = pixelFont(caption, caption.pixelSize(), QFont::Bold);
    eyebrowFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
    const QColor gold = theme.color(Theme::Role::Slogan);
    labelRow->addWidget(symbolLabel(QStringLiteral("sparkles"), gold, caption.pixelSize(), banner));
    auto* eyebrow = textLabel(QStringLiteral("NUBO · YOUR PERSONAL SCOREBOARD"), banner, eyebrowFont,
                              Theme::css(gold), true);
    labelRow->addWidget(eyebrow, 1);
    lines->addLayout(labelRow);
    // Empty for now: showInputs writes the text here and in the two count labels, so the wording
    // is put together in one place.
    m_greeting = textLabel({}, banner, pixelFont(font(), Look::greetingSize, QFont::Black), Theme::css(white), true);
    m_greeting->setObjectName(QStringLiteral("dashboardGreeting"));
    lines->addWidget(m_greeting);
    lines->addWidget(textLabel(
        QStringLiteral("Every shortcut, collection and app you create makes your day flow a little easier."), banner,
        pixelFont(font(), Look::sentenceSize, QFont::Medium), theme.css(Theme::Role::OnAccent, 0.86), true));
    // The buttons go under each other where the banner is narrow.
    auto* buttons = new FlowLayout(nullptr, 10);
    // Adds a button to the flow layout in the order of the calls. The banner is the parent, so the
    // button is a child of the widget it is shown on even though the flow layout has no parent
    // yet. The style is passed in because only the first button is filled with the brand colour.
    const auto bannerButton = [&](const QString& text, const QString& symbol, const QString& style,
                                  const std::function<void()>& action) {
        auto* button = new QPushButton(symbolIcon(symbol, white, 16), text, banner);
        button->setStyleSheet(style);
        button->setCursor(Qt::PointingHandCursor);
        actOnPress(button, action);
        buttons->addWidget(button);
    };
    bannerButton(QStringLiteral("Make something new"), QStringLiteral("sparkles"),
                 QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 8px; "
                                "padding: 6px 12px; font-weight: bold; }")
                     .arg(Theme::css(white), theme.css(Theme::Role::Brand)),
                 m_callbacks.onCreateApp);
    // Runs the same callback as "Build a collection" among the quick actions, just as the button
    // before it shares one with "Create an app".
    bannerButton(QStringLiteral("Open collections"), QStringLiteral("folder"),
                 QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 8px; "
                                "padding: 6px 12px; }")
                     .arg(Theme::css(white), theme.css(Theme::Role::OnAccent, 0.18)),
                 m_callbacks.onBuildCollection);
    lines->addLayout(buttons);
    bannerRow->addLayout(lines, 1);
    bannerRow->addSpacing(6);
    // Without an image, or with a null one, no label is made and the banner has nothing to show or
    // hide.
    if (brandImage && !brandImage->isNull()) {
        auto* brand = new QLabel(banner);
        brand->setObjectName(QStringLiteral("dashboardBrand"));
        brand->setAlignment(Qt::AlignCenter);
        // Fits the image into the frame without distorting it: 330 by 112 becomes 165 by 56. A
        // smaller image is enlarged until one side fills the frame.
        brand->setPixmap(QPixmap::fromImage(
            brandImage->scaled(Look::brandFrame, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        brand->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px; padding: %3px;")
                                 .arg(theme.css(Theme::Role::OnAccent, 0.92))
                                 .arg(Look::brandRadius)
                                 .arg(Look::brandPadding));
        bannerRow->addWidget(brand, 0, Qt::AlignVCenter);
        // The banner takes over showing and hiding the label from here on.
        banner->setBrand(brand);
    }
    column->addWidget(banner);

    // Summary line.
    auto* summary = new QHBoxLayout;
    summary->setSpacing(10);
    const QColor brandColor = theme.color(Theme::Role::BrandInk);
    QFont summaryFont = font();
    summaryFont.setWeight(QFont::DemiBold);
    summary->addWidget(symbolLabel(QStringLiteral("bolt.square.fill"), brandColor, 16, columnWidget));
    m_shortcutCount = textLabel({}, columnWidget, summaryFont, Theme::css(brandColor));
    summary->addWidget(m_shortcutCount);
    summary->addWidget(textLabel(QStringLiteral("·"), columnWidget, font(), secondary));
    summary->addWidget(symbolLabel(QStringLiteral("folder.fill"), brandColor, 16, columnWidget));
    m_collectionCount = textLabel({}, columnWidget, summaryFont, Theme::css(brandColor));
    summary->addWidget(m_collectionCount);
    // Takes the spare width, so the counts stay at the left and the note goes to the right edge.
    summary->addStretch(1);
    auto* savedNote = new ElidedLabel(QStringLiteral("Your activity is saved locally for this account"), columnWidget);
    savedNote->setObjectName(QStringLiteral("savedNote"));
    savedNote->setFont(caption);
    // The rule names the label, so the colour does not spread to a tool tip, as with the quick
    // action titles.
    savedNote->setStyleSheet(QStringLiteral("#savedNote { color: %1; }").arg(secondary));
    summary->addWidget(savedNote, 0);
    column->addLayout(summary);

    // Section header.
    auto* header = new QHBoxLayout;
    header->addWidget(textLabel(QStringLiteral("Your Nubo scorecard"), columnWidget,
                                pixelFont(font(), Look::headerSize, QFont::Bold), theme.css(Theme::Role::Text)));
    // Takes the rest of the row, so it wraps under itself only where a narrow
    // page leaves it less than its one line.
    auto* since = textLabel(QStringLiteral("Activity from this version onward"), columnWidget, caption, secondary, true);
    since->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    header->addWidget(since, 1);
    column->addLayout(header);

    // Cards.
    auto* grid = new QWidget(columnWidget);
    grid->setObjectName(QStringLiteral("scorecardGrid"));
    // The layout belongs to the grid widget and places the cards in the order in which they are
    // added. minimumCardWidth is the width it works with when it divides the page into columns,
    // and gridGap the space between them.
    m_grid = new AdaptiveGridLayout(minimumCardWidth, Look::gridGap, grid);
    m_grid->setContentsMargins(0, 0, 0, 0);
    // Called without a locale, since the texts, symbols and colours do not depend on one. The
    // values set here are overwritten at the end of the constructor.
    for (const ZindleDashboardMetric& metric : metrics(m_inputs)) {
        // The first colour tints the card's border and shadow. A metric without colours falls back
        // to purple, because first() must not be called on an empty list.
        const QColor first =
            metric.colors.isEmpty() ? theme.named(AccentColor::purple) : metric.colors.first();
        auto* card = new MetricCard(first, grid);
        card->setObjectName(QStringLiteral("metricCard"));
        // Names the card by its title, as the painted panel itself offers assistive technology
        // nothing to read.
        card->setAccessibleName(metric.title);
        card->setMinimumHeight(Look::cardMinHeight);
        auto* items = new QVBoxLayout(card);
        // The extra 4 pixels at the bottom match the strip MetricCard leaves for its shadow, so
        // the space inside the visible panel looks the same above and below.
        items->setContentsMargins(Look::cardPadding, Look::cardPadding, Look::cardPadding, Look::cardPadding + 4);
        items->setSpacing(Look::cardSpacing);
        auto* top = new QHBoxLayout;
        auto* tile = symbolLabel(metric.symbol, white, Look::tileSymbol, card);
        // The symbol is 16 pixels and the tile 38. With the fixed size and the centring, the
        // label's own background becomes the coloured square around it.
        tile->setFixedSize(Look::tileSide, Look::tileSide);
        tile->setAlignment(Qt::AlignCenter);
        // Deep enough that the white symbol reads on it.
        QList<QColor> deep;
        for (const QColor& color : metric.colors) deep << Theme::readableOn(color, white, 3.0);
        tile->setStyleSheet(QStringLiteral("border-radius: %1px; background: %2;")
                                .arg(Look::tileRadius)
                                .arg(gradientCss(deep, "x1:0, y1:0, x2:1, y2:1")));
        top->addWidget(tile);
        top->addStretch(1);
        // The shade is chosen against the panel colour first and made partly transparent
        // afterwards, because the transparency would otherwise have to enter the contrast
        // calculation.
        QColor faint = Theme::readableOn(first, theme.color(Theme::Role::Panel), 3.0);
        faint.setAlphaF(0.65);
        top->addWidget(symbolLabel(QStringLiteral("sparkle"), faint, Look::smallSymbol, card));
        items->addLayout(top);
        auto* value = textLabel(metric.value, card, pixelFont(font(), Look::valueSize, QFont::Black),
                                theme.css(Theme::Role::Text));
        value->setObjectName(QStringLiteral("metricValue"));
        items->addWidget(value);
        items->addWidget(textLabel(metric.title, card, pixelFont(font(), Look::titleSize, QFont::Bold),
                                   theme.css(Theme::Role::Text), true));
        auto* detail = new ElidedLabel(metric.detail, 2, card);
        detail->setObjectName(QStringLiteral("metricDetail"));
        detail->setFont(caption);
        detail->setStyleSheet(QStringLiteral("#metricDetail { color: %1; }").arg(secondary));
        items->addWidget(detail);
        // Where the grid makes a card taller than its texts need, the spare height goes below them
        // and the tiles stay level across a row.
        items->addStretch(1);
        m_grid->addWidget(card);
        // Appended in the order of metrics(), so the label at index 3 belongs to the fourth card.
        // showInputs depends on this order.
        m_values.append(value);
    }
    column->addWidget(grid);

    // Quick actions.
    auto* actionGrid = new QWidget(columnWidget);
    // A grid of its own, with a wider minimum than a short title needs, so the actions break into
    // rows independently of the cards above.
    auto* actions = new AdaptiveGridLayout(Look::actionMinWidth, Look::actionSpacing, actionGrid);
    // The callbacks are copied into the buttons, so a later change to m_callbacks would not reach
    // them.
    actions->addWidget(quickAction(QStringLiteral("New shortcut"), QStringLiteral("plus"), pair(AccentColor::purple),
                                   m_callbacks.onNewShortcut, actionGrid));
    actions->addWidget(quickAction(QStringLiteral("Build a collection"), QStringLiteral("square.stack.3d.up.fill"),
                                   pair(AccentColor::pink), m_callbacks.onBuildCollection, actionGrid));
    actions->addWidget(quickAction(QStringLiteral("Create an app"), QStringLiteral("wand.and.stars"),
                                   pair(AccentColor::blue), m_callbacks.onCreateApp, actionGrid));
    actions->addWidget(quickAction(QStringLiteral("Marketplace"), QStringLiteral("storefront.fill"),
                                   pair(AccentColor::orange), m_callbacks.onMarketplace, actionGrid));
    column->addWidget(actionGrid);

    // Explains the dashes on the cards, so its wording has to change together with the cards in
    // metrics() that show one.
    auto* footnote = textLabel(
        QStringLiteral("Usage counters are local to this account. “Share packages” counts shortcuts prepared for "
                       "sharing. This Marketplace build has no checkout or payment records, so sales and revenue are "
                       "shown as unavailable."),
        columnWidget, caption, secondary, true);
    footnote->setContentsMargins(0, 2, 0, 0);
    column->addWidget(footnote);
    // Spare height gathers under the footnote instead of spreading the sections apart.
    column->addStretch(1);

    // Comes last because it writes into labels that are null until the code above has made them.
    showInputs();
}

void ZindlePerformanceDashboard::setInputs(const ZindleDashboardInputs& inputs) {
    // Equal inputs end here, so a caller may pass the current state as often as it likes without
    // causing new text or layout work. An accepted change rewrites every label, not only those
    // that differ.
    if (inputs == m_inputs) return;
    m_inputs = inputs;
    showInputs();
}

void ZindlePerformanceDashboard::showInputs() {
    // The default locale is read at each call, so a change of it shows at the next refresh.
    const QLocale locale;
    m_greeting->setText(greeting(m_inputs.username) + QLatin1Char(' ') + sloganQuestion);
    // Counts in the locale's digit grouping.
    m_shortcutCount->setText(countText(locale, m_inputs.shortcutCount, QStringLiteral("shortcut")));
    m_collectionCount->setText(countText(locale, m_inputs.collectionCount, QStringLiteral("collection")));
    // Asks for all the cards again although only their values are used, which keeps the number
    // formatting in metrics() alone.
    const QList<ZindleDashboardMetric> cards = metrics(m_inputs, locale);
    // at() needs an entry for each label. That holds because the labels were made from the same
    // list, whose length does not depend on the inputs.
    for (int index = 0; index < m_values.size(); ++index) m_values.at(index)->setText(cards.at(index).value);
}

}  // namespace nubo
