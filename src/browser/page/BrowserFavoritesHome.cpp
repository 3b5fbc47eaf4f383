/*
 * Shows saved links as a scrolling grid of clickable cards, with a heading and an add button
 * above. setSaved() is the one way in for data: it keeps a copy of the list, throws away the old
 * cards and builds new ones, or shows the empty notice instead. A theme change runs the same path
 * with the kept copy, since the cards take their colours when they are made. Clicking a card opens
 * its address through the tab store.
 */
#include "browser/page/BrowserFavoritesHome.h"

#include "browser/WexaBrowserTabs.h"
#include "browser/page/BrowserTwoPartRow.h"
#include "core/BuiltInCollections.h"
#include "ui/AdaptiveGridLayout.h"
#include "ui/ElidedLabel.h"
#include "ui/EmptyStateView.h"
#include "ui/IsolatedText.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "ui/ThemeChanges.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

// Sizes in pixels. The card padding and the tile also enter the fixed height worked out at the end
// of card(), so a change here changes that height too.
struct Look {
    static constexpr int padding = 22;
    static constexpr int spacing = 18;
    static constexpr int maximumWidth = 1050;
    static constexpr int cardPadding = 14;
    static constexpr int tile = 42;
};

// Gives the theme's purple at an opacity from 0 to 1: 0.035 for the page, 0.10 behind the symbol
// and 0.15 for a card's border.
QColor purpleAt(const Theme& theme, double alpha) {
    QColor color = theme.named(AccentColor::purple);
    color.setAlphaF(alpha);
    return color;
}

}  // namespace

// Lays out the fixed parts and leaves the grid empty for setSaved(). The store is held by
// reference and must outlive the page.
BrowserFavoritesHome::BrowserFavoritesHome(WexaBrowserTabs& state, std::function<void()> onAddFavorite, QWidget* parent)
    : FootRoomScrollArea(parent), m_state(state) {
    setObjectName(QStringLiteral("browserStartPage"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const Theme theme = Theme::of(this);
    const QColor purple = theme.named(AccentColor::purple);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("browserStartContent"));
    content->setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QHBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* columnWidget = new QWidget(content);
    columnWidget->setMaximumWidth(Look::maximumWidth);
    // Up to its maximum width at the leading side; an aligned item would keep its hint width.
    outer->addWidget(columnWidget, 1);
    // Takes the width left over once the column has reached its maximum, which keeps the column at
    // the leading side.
    outer->addStretch(0);
    auto* column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(Look::padding, Look::padding, Look::padding, Look::padding);
    column->setSpacing(Look::spacing);

    // The title and the add button; in a narrow pane (split view, the side
    // panel) the button goes under the title.
    auto* heading = new QWidget(columnWidget);
    auto* header = new QHBoxLayout(heading);
    header->setContentsMargins(0, 0, 0, 0);
    auto* sparkles = new QLabel(columnWidget);
    // The start page stays while the theme changes: its symbol follows.
    followTheme(sparkles, [sparkles](const Theme& current) {
        sparkles->setPixmap(symbolIcon(QStringLiteral("sparkles"), current.named(AccentColor::purple), 26).pixmap(26, 26));
    });
    header->addWidget(sparkles);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    auto* title = new QLabel(QStringLiteral("Your Nubo start page"), columnWidget);
    QFont big = title->font();
    big.setPixelSize(25);
    big.setBold(true);
    title->setFont(big);
    title->setWordWrap(true);
    titles->addWidget(title);
    auto* subtitle = new QLabel(QStringLiteral("Your favorite links, ready to open."), columnWidget);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    auto* add = new QPushButton(symbolIcon(QStringLiteral("plus"), theme.color(Theme::Role::OnAccent), 14),
                                QStringLiteral("Add favorite link"), columnWidget);
    add->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px; padding: 5px 12px; }")
                           .arg(theme.css(Theme::Role::AccentFill), theme.css(Theme::Role::OnAccent)));
    // The handler owns a copy of the callback and tests it, so a page made without one has a
    // button that does nothing.
    connect(add, &QPushButton::clicked, this, [onAddFavorite] {
        if (onAddFavorite) onAddFavorite();
    });
    // The two-part row arranges whole widgets. This holder gives it one to move while the button
    // inside keeps its own size at the top leading corner.
    auto* addHolder = new QWidget(columnWidget);
    auto* addRow = new QHBoxLayout(addHolder);
    addRow->setContentsMargins(0, 0, 0, 0);
    addRow->addWidget(add, 0, Qt::AlignTop | Qt::AlignLeading);
    column->addWidget(new BrowserTwoPartRow(heading, addHolder, Look::spacing, columnWidget));

    m_empty = new EmptyStateView(QStringLiteral("star"), columnWidget);
    m_empty->setTexts(QStringLiteral("No favorite links yet"),
                      QStringLiteral("Open a website and save it to the Favorites collection."));
    // No wider than one column of cards, so a narrow pane holds it too.
    m_empty->setMinimumWidth(cardMinimumWidth);
    column->addWidget(m_empty);
    // Shares its place in the column with the empty notice; setSaved() shows one and hides the
    // other.
    m_cards = new QWidget(columnWidget);
    m_grid = new AdaptiveGridLayout(cardMinimumWidth, gap, m_cards);
    column->addWidget(m_cards);
    column->addStretch(1);
    // The scroll area becomes the owner of the content, which was created without a parent.
    setWidget(content);
    // Comes after the notice, the cards' container and the grid are created, because the callback
    // reaches all three through setSaved().
    followTheme(this, [this, content, subtitle](const Theme& current) {
        content->setStyleSheet(
            QStringLiteral("#browserStartContent { background: %1; }").arg(Theme::css(purpleAt(current, 0.035))));
        subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(current.css(Theme::Role::SecondaryText)));
        setSaved(m_saved);   // the cards are drawn in the theme they were made in
    });
}

int BrowserFavoritesHome::columns() const { return m_grid->columns(); }

// Replaces all cards, with no attempt to match old ones to new. The list is shown complete and in
// the order given, so any choice of links is up to the caller.
void BrowserFavoritesHome::setSaved(const QList<WexaSavedSite>& saved) {
    // On a theme change the argument is m_saved itself; assigning a QList to itself leaves it as
    // it was, so the loop below still sees the full list.
    m_saved = saved;
    // takeAt(0) hands over the first item until the grid is empty and returns null. The layout
    // item does not own its widget, so both are deleted; otherwise the old cards would stay as
    // children of the container.
    while (QLayoutItem* item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& site : saved) m_grid->addWidget(card(site));
    m_empty->setVisible(saved.isEmpty());
    m_cards->setVisible(!saved.isEmpty());
}

// Makes the card as one push button with labels laid out on it, so the whole area is clickable and
// can be reached by keyboard. The caller adds it to the grid.
QWidget* BrowserFavoritesHome::card(const WexaSavedSite& site) {
    const Theme theme = Theme::current();
    const QColor purple = theme.named(AccentColor::purple);
    auto* button = new QPushButton(m_cards);
    button->setObjectName(QStringLiteral("browserFavoriteCard"));
    button->setAccessibleName(isolatedText(site.title));
    button->setToolTip(isolatedText(site.url));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("#browserFavoriteCard { background: %1; border: 1px solid %2; border-radius: 14px; }")
                              .arg(theme.css(Theme::Role::Panel), Theme::css(purpleAt(theme, 0.15))));
    auto* column = new QVBoxLayout(button);
    column->setContentsMargins(Look::cardPadding, Look::cardPadding, Look::cardPadding, Look::cardPadding);
    column->setSpacing(8);
    auto* tile = new QLabel(button);
    tile->setFixedSize(Look::tile, Look::tile);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(symbolIcon(QStringLiteral("globe"), purple, 24).pixmap(24, 24));
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;").arg(Theme::css(purpleAt(theme, 0.10))));
    column->addWidget(tile);
    // Adds one line of text that is cut when too long. The scale applies to the label's own font
    // size: at 10 points the address at 0.85 becomes 8.5 and the tags at 0.8 become 8. An empty
    // colour keeps the normal text colour.
    const auto line = [button, column](const QString& text, double scale, bool bold, const QString& color) {
        auto* label = new ElidedLabel(text, button);
        label->setObjectName(QStringLiteral("browserFavoriteLine"));
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * scale);
        font.setBold(bold);
        label->setFont(font);
        // Named: a rule without a selector would colour the tool tip of a cut line too.
        if (!color.isEmpty()) label->setStyleSheet(QStringLiteral("#browserFavoriteLine { color: %1; }").arg(color));
        // Lets mouse events through to the button beneath, so pressing on the text counts as
        // pressing the card.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(label);
    };
    line(site.title, 1.0, true, QString());
    line(site.url, 0.85, false, theme.css(Theme::Role::SecondaryText));
    if (!site.tags.isEmpty()) line(site.tags.join(QStringLiteral(" · ")), 0.8, false, Theme::css(purple));
    // Takes the spare height at the bottom, so on a card without tags the other lines stay at the
    // top, level with those of its neighbours.
    column->addStretch(1);
    // Copies the address, because the click comes long after the site passed in may have gone.
    connect(button, &QPushButton::clicked, this, [this, url = site.url] { m_state.open(url); });
    // Every card is as tall as one with tags, so rows line up and no card
    // runs into the row below it.
    const int lineHeight = button->fontMetrics().height();
    // Adds the padding above and below, the tile, three gaps of 8, three lines of text and 4 spare
    // pixels. With a line height of 16 that is 28 + 42 + 24 + 48 + 4 = 146. The 8 repeats the
    // column spacing set above, so the two must change together.
    button->setFixedHeight(2 * Look::cardPadding + Look::tile + 3 * 8 + 3 * lineHeight + 4);
    return button;
}

}  // namespace nubo
