/*
 * Lays out the Marketplace page as one column of banner, metrics, browsing area, publish form and
 * note, then keeps it in step with MarketplaceModel. What the user types or picks goes into the
 * model, and the page redraws from the model's signals: changed rebuilds the pack and listing
 * cards in refreshContent, and formChanged copies the form's values back into the widgets in
 * refreshForm. Install, share and publish clicks leave through the callbacks. Both refresh methods
 * use the widget members without a null check, so the constructor builds every section before it
 * connects the signals.
 */
#include "marketplace/MarketplacePage.h"

#include "core/BuiltInCollections.h"
#include "core/CountText.h"
#include "marketplace/MarketplaceModel.h"
#include "ui/AdaptiveGridLayout.h"
#include "ui/ElidedComboBox.h"
#include "ui/ElidedLabel.h"
#include "ui/EmptyStateView.h"
#include "ui/IsolatedText.h"
#include "ui/Mnemonics.h"
#include "ui/ReturnPresses.h"
#include "ui/SheetLook.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

// Sizes are in pixels. The gradient colours are static inline const rather than constexpr, because
// QColor::fromRgbF is evaluated at run time.
struct Look {
    static constexpr int margin = 28;
    static constexpr int sectionGap = 22;
    static constexpr int packColumn = 290;
    static constexpr int packGap = 16;
    static constexpr int listingColumn = 260;
    static constexpr int listingGap = 12;
    static constexpr int emptyHeight = 155;
    static constexpr int searchWidth = 280;
    static constexpr int categoryWidth = 320;
    static constexpr int priceWidth = 240;
    // The publish form's collection box's room before a long name is cut short.
    static constexpr int collectionCharacters = 20;
    // The banner's own gradient, corner to corner.
    static inline const QColor bannerStops[] = {QColor::fromRgbF(0.2f, 0.34f, 0.82f), QColor::fromRgbF(0.55f, 0.25f, 0.78f),
                                                QColor::fromRgbF(0.88f, 0.35f, 0.57f)};
};

// Hands the label back as its own type, so one helper serves both QLabel and ElidedLabel. A size
// of 0 keeps the font's present size, as setPointSize needs a value above 0. An empty colour
// leaves the style sheet unset, for callers that keep the default colour or set a sheet of their
// own; a later setStyleSheet replaces this one whole, colour included.
template <typename Label>
Label* styled(Label* item, int points, bool bold, const QString& colour) {
    QFont font = item->font();
    if (points > 0) font.setPointSize(points);
    font.setBold(bold);
    item->setFont(font);
    if (!colour.isEmpty()) item->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour));
    return item;
}

QLabel* label(const QString& text, int points, bool bold, const QString& colour, QWidget* parent) {
    return styled(new QLabel(text, parent), points, bold, colour);
}

// One line of a card made of text from outside: cut short with "…" at the
// card's edge, the whole line in its tool tip and its accessible name.
ElidedLabel* cardLine(const QString& shown, int points, bool bold, const QString& colour, QWidget* parent) {
    return styled(new ElidedLabel(shown, parent), points, bold, colour);
}

// A symbol beside a text, both in `colour`.
QWidget* symbolLabel(const QString& symbol, const QString& text, const QColor& colour, bool bold, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    auto* icon = new QLabel(box);
    icon->setPixmap(symbolIcon(symbol, colour, 14).pixmap(14, 14));
    row->addWidget(icon);
    auto* words = label(text, 0, bold, Theme::css(colour), box);
    // buildPublishForm finds this label by its object name to change the words later, so the two
    // names must stay the same.
    words->setObjectName(QStringLiteral("text"));
    row->addWidget(words);
    // Takes the spare width, so the symbol and its words stay together at the left.
    row->addStretch();
    return box;
}

// The object name in the selector keeps the style on the frame itself. QLabel derives from QFrame,
// so a plain "QFrame" rule would draw the same border and background round each label inside the
// card. For "pack" with "border-radius: 19px;" the sheet reads "QFrame#pack { border-radius: 19px;
// }".
QFrame* card(const QString& objectName, const QString& style, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(objectName);
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { %2 }").arg(objectName, style));
    return frame;
}

}  // namespace

// The page holds the model by reference and its signals end in the model, so the model must
// outlive the page. The callbacks are moved in and may be left empty; each one is tested before it
// is called.
MarketplacePage::MarketplacePage(MarketplaceModel& model, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), m_model(model), m_callbacks(std::move(callbacks)) {
    const Theme theme = Theme::of(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Look::margin, Look::margin, Look::margin, Look::margin);
    column->setSpacing(Look::sectionGap);
    column->addWidget(buildBanner());
    column->addWidget(buildMetrics());

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(label(QStringLiteral("Browse Marketplace"), 17, true, {}, this));
    searchRow->addStretch();
    auto* search = new QLineEdit(this);
    search->setPlaceholderText(QStringLiteral("Search apps and collections\u2026"));
    search->setAccessibleName(QStringLiteral("Search apps and collections"));
    search->setFixedWidth(Look::searchWidth);
    // Filters while the user types: each change of the text goes to the model, whose changed
    // signal then rebuilds the cards.
    connect(search, &QLineEdit::textChanged, &m_model, &MarketplaceModel::setSearch);
    searchRow->addWidget(search);
    column->addLayout(searchRow);

    auto* category = new QComboBox(this);
    category->setAccessibleName(QStringLiteral("Category"));
    category->addItems(MarketplaceModel::categoryOptions());
    category->setMaximumWidth(Look::categoryWidth);
    // Connected after addItems on purpose: filling an empty combo box selects its first entry and
    // emits currentTextChanged. Made earlier, the connection would call setCategory while the page
    // is still being built; as it stands, the model keeps its own starting category until the user
    // picks one.
    connect(category, &QComboBox::currentTextChanged, &m_model, &MarketplaceModel::setCategory);
    column->addWidget(category, 0, Qt::AlignLeft);

    // The cards get a container of their own, so refreshContent can empty and hide the whole group
    // without touching the rest of the column.
    m_packs = new QWidget(this);
    m_packGrid = new AdaptiveGridLayout(Look::packColumn, Look::packGap, m_packs);
    column->addWidget(m_packs);

    auto* header = new QHBoxLayout;
    header->addWidget(label(QStringLiteral("Published apps & collections"), 16, true, {}, this));
    header->addStretch();
    // Starts empty; refreshContent writes the counts.
    m_listingCount = label({}, 0, false, theme.css(Theme::Role::SecondaryText), this);
    header->addWidget(m_listingCount);
    column->addLayout(header);
    m_listings = new QWidget(this);
    m_listingGrid = new AdaptiveGridLayout(Look::listingColumn, Look::listingGap, m_listings);
    column->addWidget(m_listings);
    m_empty = new EmptyStateView(QStringLiteral("square.stack.3d.up"), this);
    m_empty->setFixedHeight(Look::emptyHeight);
    column->addWidget(m_empty);

    column->addWidget(buildPublishForm());
    auto* note = label(QStringLiteral("Marketplace publishing in this build saves your listing locally and shares it with "
                                      "its INR asking price. Online discovery and payment checkout require a marketplace "
                                      "service and payment provider."),
                       0, false, theme.css(Theme::Role::SecondaryText), this);
    note->setWordWrap(true);
    note->setContentsMargins(14, 14, 14, 14);
    QColor noteFill = theme.named(AccentColor::blue);
    noteFill.setAlphaF(0.06f);
    // Replaces the sheet that label() has just set, so the text colour has to be given again here.
    note->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 12px;")
                            .arg(theme.css(Theme::Role::SecondaryText), Theme::css(noteFill)));
    column->addWidget(note);
    column->addStretch();

    // Connected before applyFormDefaults runs below, so a formChanged from that call already
    // reaches refreshForm.
    connect(&m_model, &MarketplaceModel::changed, this, &MarketplacePage::refreshContent);
    connect(&m_model, &MarketplaceModel::formChanged, this, &MarketplacePage::refreshForm);
    // Comes after all the building above, because it uses both grids, both containers, the count
    // label and the empty view.
    refreshContent();
    m_model.applyFormDefaults();
}

void MarketplacePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs again on every show event, after the call in the constructor. Qt also sends a show
    // event when a minimised window is restored, so applyFormDefaults must bear being called many
    // times over the page's life.
    m_model.applyFormDefaults();
}

QWidget* MarketplacePage::buildBanner() {
    const Theme theme = Theme::of(this);
    auto* banner = card(QStringLiteral("marketplaceBanner"),
                        QStringLiteral("border-radius: 24px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                                       "stop:0 %1, stop:0.5 %2, stop:1 %3);")
                            .arg(Theme::css(Look::bannerStops[0]), Theme::css(Look::bannerStops[1]),
                                 Theme::css(Look::bannerStops[2])),
                        this);
    const QString onBanner = theme.css(Theme::Role::OnAccent);
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(Look::margin, Look::margin, Look::margin, Look::margin);
    row->setSpacing(20);
    auto* text = new QVBoxLayout;
    text->setSpacing(12);
    text->addWidget(label(QStringLiteral("NUBO MARKETPLACE"), 0, true, onBanner, banner));
    text->addWidget(label(QStringLiteral("A little more joy.\nA lot less setup."), 24, true, onBanner, banner));
    auto* blurb = label(QStringLiteral("Add expressive shortcut collections in one click, or package your own collection "
                                       "to share with a price in rupees."),
                        11, false, onBanner, banner);
    blurb->setWordWrap(true);
    text->addWidget(blurb);
    text->addWidget(symbolLabel(QStringLiteral("checkmark.circle.fill"),
                                QStringLiteral("Free packs install directly into your collections"),
                                theme.color(Theme::Role::OnAccent), true, banner));
    // The stretch gives the words all the width that the fixed-size badge leaves.
    row->addLayout(text, 1);
    auto* badge = label(QString::fromUtf8("\u2728\U0001F60A\U0001F389"), 24, false, {}, banner);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(110, 110);
    // A radius of 55 is half the fixed 110 by 110 size, which makes the badge a circle. Change the
    // two together.
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 55px;").arg(theme.css(Theme::Role::OnAccent, 0.15)));
    row->addWidget(badge);
    return banner;
}

QWidget* MarketplacePage::buildMetrics() {
    const Theme theme = Theme::of(this);
    auto* metrics = new QWidget(this);
    auto* row = new QHBoxLayout(metrics);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Fixed texts, not read from the model. The 18 matches the starter packs' rows, 10 emoticons
    // and 8 GIF shortcuts, so a row added to or dropped from either pack means changing it here
    // too.
    const std::tuple<QString, QString, QString, AccentColor> items[] = {
        {"18", "Ready-to-add shortcuts", "sparkles", AccentColor::purple},
        {"Free", "Starter collections", "gift.fill", AccentColor::orange},
        {"INR", "Creator pricing", "indianrupeesign.circle.fill", AccentColor::blue},
    };
    for (const auto& [value, text, symbol, accent] : items) {
        auto* metric = card(QStringLiteral("metric"),
                            QStringLiteral("background: %1; border: 1px solid %2; border-radius: 15px;")
                                .arg(theme.css(Theme::Role::Panel), theme.css(Theme::Role::Separator)),
                            metrics);
        auto* line = new QHBoxLayout(metric);
        line->setContentsMargins(14, 14, 14, 14);
        line->setSpacing(12);
        auto* icon = new QLabel(metric);
        icon->setFixedSize(42, 42);
        icon->setAlignment(Qt::AlignCenter);
        // The symbol's colour goes through Theme::readableOn against the panel, while the tile
        // behind it uses the plain accent at 12% opacity. The 22 pixel symbol, centred in the 42
        // pixel tile, leaves 10 pixels on each side.
        icon->setPixmap(symbolIcon(symbol, Theme::readableOn(theme.named(accent), theme.color(Theme::Role::Panel), 3.0), 22)
                            .pixmap(22, 22));
        QColor tile = theme.named(accent);
        tile.setAlphaF(0.12f);
        icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;").arg(Theme::css(tile)));
        line->addWidget(icon);
        auto* words = new QVBoxLayout;
        words->setSpacing(2);
        words->addWidget(label(value, 14, true, {}, metric));
        // The three share the page's width: at the smallest window their words wrap rather than widen it.
        QLabel* caption = label(text, 0, false, theme.css(Theme::Role::SecondaryText), metric);
        caption->setWordWrap(true);
        words->addWidget(caption);
        line->addLayout(words, 1);
        // Equal stretch factors share the row's width among the metrics, whatever the length of
        // their words.
        row->addWidget(metric, 1);
    }
    return metrics;
}

// Builds a new card from the pack's fixed data and its installed state at this moment. Nothing on
// the card is updated later: when the state changes, refreshContent drops the card and calls this
// again.
QWidget* MarketplacePage::packCard(const QString& identifier) {
    const Theme theme = Theme::of(this);
    // Relies on the order of MarketplaceModel::packs(): emoticons at 0, the other pack at 1. Any
    // identifier but "emoticons" gets the second pack's data, and the gradient colours below
    // follow the same test, so a third pack would need changes in each of these places.
    const MarketplaceModel::Pack& pack = MarketplaceModel::packs()[identifier == u"emoticons" ? 0 : 1];
    const QColor purple = theme.named(AccentColor::purple);
    const QColor green = theme.named(AccentColor::green);
    QColor outline = purple;
    outline.setAlphaF(0.15f);
    auto* frame = card(QStringLiteral("pack"),
                       QStringLiteral("background: %1; border: 1px solid %2; border-radius: 19px;")
                           .arg(theme.css(Theme::Role::Panel), Theme::css(outline)),
                       m_packs);
    frame->setAccessibleName(pack.title);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);
    auto* top = new QHBoxLayout;
    auto* icon = label(pack.icon, 14, false, {}, frame);
    icon->setFixedSize(58, 58);
    icon->setAlignment(Qt::AlignCenter);
    const QColor from = theme.named(identifier == u"emoticons" ? AccentColor::pink : AccentColor::purple);
    const QColor to = theme.named(identifier == u"emoticons" ? AccentColor::orange : AccentColor::blue);
    QColor a = from, b = to;
    a.setAlphaF(0.18f);
    b.setAlphaF(0.18f);
    icon->setStyleSheet(QStringLiteral("border-radius: 16px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2);")
                            .arg(Theme::css(a), Theme::css(b)));
    top->addWidget(icon);
    top->addStretch();
    QColor greenFill = green;
    greenFill.setAlphaF(0.1f);
    auto* freeBadge = label(QStringLiteral("FREE"), 0, true, {}, frame);
    // The badge was made without a colour, so this sheet sets text, fill and shape in one go.
    freeBadge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 6px 10px;")
                                 .arg(theme.css(Theme::Role::SuccessText), Theme::css(greenFill)));
    top->addWidget(freeBadge, 0, Qt::AlignTop);
    column->addLayout(top);
    column->addWidget(label(pack.title, 15, true, {}, frame));
    auto* description = label(pack.description, 0, false, theme.css(Theme::Role::SecondaryText), frame);
    description->setWordWrap(true);
    column->addWidget(description);
    auto* info = new QHBoxLayout;
    const QColor secondary = theme.color(Theme::Role::SecondaryText);
    info->addWidget(symbolLabel(QStringLiteral("command.square"), countText(pack.count, QStringLiteral("shortcut")),
                                secondary, false, frame));
    info->addStretch();
    info->addWidget(symbolLabel(pack.symbol, pack.collection, secondary, false, frame));
    column->addLayout(info);
    // Read once and used for the button's words, symbol and fill, so the three agree with each
    // other.
    const bool installed = m_model.isInstalled(identifier);
    auto* button = new QPushButton(installed ? QStringLiteral("Added to My Collections") : QStringLiteral("Add free collection"),
                                   frame);
    const QColor tint = theme.color(installed ? Theme::Role::SuccessFill : Theme::Role::AccentFill);
    button->setIcon(symbolIcon(installed ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("plus.circle.fill"),
                               theme.color(Theme::Role::OnAccent)));
    button->setProperty("tint", Theme::css(tint));
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; font-weight: bold; padding: 10px; "
                                         "border-radius: 8px; }")
                              .arg(Theme::css(tint), theme.css(Theme::Role::OnAccent)));
    // Captures the identifier by value, because the parameter refers to a pack in refreshContent's
    // local list, which is gone by the time of a click. The button stays enabled when the pack is
    // installed, so onInstall can also be called for a pack that is already added.
    connect(button, &QPushButton::clicked, this, [this, identifier] {
        if (m_callbacks.onInstall) m_callbacks.onInstall(identifier);
    });
    column->addWidget(button);
    return frame;
}

// Builds a card for one published listing. Like a pack card it is a snapshot, replaced as a whole
// on the next refreshContent.
QWidget* MarketplacePage::listingCard(const MarketplaceListing& listing) {
    const Theme theme = Theme::of(this);
    const QColor purple = theme.named(AccentColor::purple);
    auto* frame = card(QStringLiteral("listing"),
                       QStringLiteral("background: %1; border: 1px solid %2; border-radius: 15px;")
                           .arg(theme.css(Theme::Role::Panel), theme.css(Theme::Role::Separator)),
                       m_listings);
    // The visible title may be cut short at the card's edge, so the frame's accessible name
    // carries it in full.
    frame->setAccessibleName(isolatedText(listing.title));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    auto* top = new QHBoxLayout;
    auto* box = new QLabel(frame);
    box->setPixmap(symbolIcon(QStringLiteral("shippingbox.fill"), purple).pixmap(18, 18));
    top->addWidget(box);
    QColor fill = purple;
    fill.setAlphaF(0.09f);
    auto* category = label(listing.category(), 0, true, {}, frame);
    category->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 9px; padding: 5px 9px;")
                                .arg(Theme::css(purple), Theme::css(fill)));
    top->addWidget(category);
    top->addStretch();
    // Exactly 0 counts as free, the same value for which priceText answers "FREE". A price of 0
    // gives "FREE" in green, while 49 gives the rupee sign and 49 in blue.
    const bool free = listing.priceINR == 0;
    auto* price = label(MarketplaceModel::priceText(listing.priceINR), 12, true,
                        Theme::css(theme.named(free ? AccentColor::green : AccentColor::blue)), frame);
    price->setObjectName(QStringLiteral("price"));
    top->addWidget(price);
    column->addLayout(top);
    column->addWidget(cardLine(listing.title, 12, true, {}, frame));
    const QString dot = QStringLiteral(" \u00B7 ");
    const QString shortcuts = countText(listing.shortcutCount, QStringLiteral("shortcut"));
    // Where outside text shares a line with the page's own words, the outside part goes through
    // isolatedText before it is joined. The title above has its line to itself and is passed as it
    // is.
    column->addWidget(cardLine(isolatedText(listing.collection) + dot + shortcuts, 0, false,
                               theme.css(Theme::Role::SecondaryText), frame));
    column->addWidget(cardLine(QStringLiteral("By ") + isolatedText(listing.seller), 0, false,
                               theme.css(Theme::Role::SecondaryText), frame));
    auto* share = new QPushButton(symbolIcon(QStringLiteral("square.and.arrow.up"), theme.color(Theme::Role::Text)),
                                  QStringLiteral("Share listing package"), frame);
    // Copies the whole listing into the handler: the parameter refers to an element of a list that
    // ends with refreshContent, while the button lives on until the next rebuild.
    connect(share, &QPushButton::clicked, this, [this, listing] {
        if (m_callbacks.onShare) m_callbacks.onShare(listing);
    });
    column->addWidget(share, 0, Qt::AlignLeft);
    return frame;
}

// Builds the form's widgets with no model values in them; refreshForm fills them in. Edits travel
// the other way, from each widget's signal into a setter of the model, and the publish button
// reads the model rather than the widgets.
QWidget* MarketplacePage::buildPublishForm() {
    const Theme theme = Theme::of(this);
    const QColor purple = theme.named(AccentColor::purple);
    QColor from = purple, to = theme.named(AccentColor::blue), outline = purple;
    from.setAlphaF(0.07f);
    to.setAlphaF(0.05f);
    outline.setAlphaF(0.16f);
    auto* form = card(QStringLiteral("publishForm"),
                      QStringLiteral("border: 1px solid %1; border-radius: 18px; background: qlineargradient(x1:0, y1:0, "
                                     "x2:1, y2:1, stop:0 %2, stop:1 %3);")
                          .arg(Theme::css(outline), Theme::css(from), Theme::css(to)),
                      this);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    auto* header = new QHBoxLayout;
    auto* symbol = new QLabel(form);
    symbol->setPixmap(symbolIcon(QStringLiteral("storefront.fill"), purple, 26).pixmap(26, 26));
    header->addWidget(symbol);
    auto* words = new QVBoxLayout;
    words->setSpacing(3);
    words->addWidget(label(QStringLiteral("Publish your collection"), 16, true, {}, form));
    words->addWidget(label(QStringLiteral("Select a collection, add a title, then set your price in INR."), 0, false,
                           theme.css(Theme::Role::SecondaryText), form));
    header->addLayout(words, 1);
    column->addLayout(header);
    // Stands in for m_formFields when there is no eligible collection. refreshForm shows exactly
    // one of the two.
    m_noCollection = label(QStringLiteral("Create a collection and add shortcuts before publishing."), 0, false,
                           theme.css(Theme::Role::SecondaryText), form);
    column->addWidget(m_noCollection);

    m_formFields = new QWidget(form);
    auto* fields = new QVBoxLayout(m_formFields);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(14);
    m_collection = new ElidedComboBox(Look::collectionCharacters, m_formFields);
    m_collection->setAccessibleName(QStringLiteral("Collection"));
    // The activated signal comes from the user's choice alone, so the refilling and reselecting in
    // refreshForm do not come back here as a new choice. The index is looked up in the model's
    // list, which refreshForm keeps in the same order as the box; value() gives an empty string
    // for an index out of range.
    connect(m_collection, &QComboBox::activated, this,
            [this](int index) { m_model.chooseCollection(m_model.eligibleCollections().value(index)); });
    fields->addWidget(m_collection);
    m_title = new QLineEdit(m_formFields);
    m_title->setPlaceholderText(QStringLiteral("Listing title"));
    m_title->setAccessibleName(QStringLiteral("Listing title"));
    // Uses textEdited, which setText does not emit, rather than textChanged. When refreshForm
    // writes a title into the field, the model therefore does not take it for something the user
    // typed. The price field below works the same way.
    connect(m_title, &QLineEdit::textEdited, &m_model, &MarketplaceModel::setListingTitle);
    fields->addWidget(m_title);
    QWidget* suggested = symbolLabel(QStringLiteral("tag.fill"), {}, purple, true, m_formFields);
    // The words start empty and are set by refreshForm. findChild returns null when no label has
    // this name, and refreshForm uses the pointer without a test.
    m_category = suggested->findChild<QLabel*>(QStringLiteral("text"));
    fields->addWidget(suggested);
    auto* priceRow = new QHBoxLayout;
    // The rupee sign stands outside the field, as parsePrice takes a bare number with nothing
    // around it: "1,499" gives 1499, while a sign typed in front gives no price.
    priceRow->addWidget(label(QStringLiteral("\u20B9"), 16, true, theme.css(Theme::Role::SecondaryText), m_formFields));
    m_price = new QLineEdit(m_formFields);
    m_price->setPlaceholderText(QStringLiteral("Price in INR (use 0 for free)"));
    m_price->setAccessibleName(QStringLiteral("Price in INR"));
    m_price->setMaximumWidth(Look::priceWidth);
    connect(m_price, &QLineEdit::textEdited, &m_model, &MarketplaceModel::setPrice);
    priceRow->addWidget(m_price);
    priceRow->addStretch();
    m_publish = new QPushButton(symbolIcon(QStringLiteral("paperplane.fill"), theme.color(Theme::Role::OnAccent)),
                                QStringLiteral("Publish & share"), m_formFields);
    // A single "&" in a button's text marks a shortcut key and is not drawn, so the text set in
    // the constructor is replaced with an escaped one. The accessible name is no button text and
    // keeps the plain "&".
    m_publish->setText(escapeMnemonics(QStringLiteral("Publish & share")));
    m_publish->setAccessibleName(QStringLiteral("Publish & share"));
    // The disabled rule changes the background alone; text colour, padding and radius still come
    // from the first rule.
    m_publish->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; font-weight: bold; padding: 8px 14px; "
                                            "border-radius: 8px; } QPushButton:disabled { background: %3; }")
                                 .arg(theme.css(Theme::Role::AccentFill), theme.css(Theme::Role::OnAccent),
                                      theme.css(Theme::Role::Separator)));
    connect(m_publish, &QPushButton::clicked, this, &MarketplacePage::publish);
    // Ties the Return key in the title and price fields to the publish button.
    pressOnReturn(m_publish, {m_title, m_price});
    priceRow->addWidget(m_publish);
    fields->addLayout(priceRow);
    auto* hint = label(QStringLiteral("The asking price is included in the Nubo package. Use the Share sheet to send it "
                                      "to your audience."),
                       0, false, theme.css(Theme::Role::SecondaryText), m_formFields);
    hint->setWordWrap(true);
    fields->addWidget(hint);
    column->addWidget(m_formFields);
    return form;
}

// Rebuilds all cards from the model's filtered lists instead of working out what changed. Runs
// once from the constructor and then on every changed signal, so also for each letter typed in the
// search that makes the model emit it.
void MarketplacePage::refreshContent() {
    // The old cards go first; otherwise each refresh would add a second set to the grid.
    clearRows(m_packGrid);
    const QList<MarketplaceModel::Pack> packs = m_model.visiblePacks();
    // Shown at once: a layout would show its new widgets only on the next turn of the event loop.
    for (const MarketplaceModel::Pack& pack : packs) {
        QWidget* card = packCard(pack.identifier);
        m_packGrid->addWidget(card);
        card->show();
    }
    // With no pack to show, the container is hidden, so the column keeps no gap for it.
    m_packs->setVisible(!packs.isEmpty());

    clearRows(m_listingGrid);
    const QList<MarketplaceListing> listings = m_model.visibleListings();
    for (const MarketplaceListing& listing : listings) {
        QWidget* card = listingCard(listing);
        m_listingGrid->addWidget(card);
        card->show();
    }
    // The first number is what passes the search and the category, the second is the model's full
    // count. With 5 listings of which 2 match, it reads "2 shown · 5 total".
    m_listingCount->setText(QStringLiteral("%1 shown \u00B7 %2 total").arg(listings.size()).arg(m_model.listingCount()));
    m_listings->setVisible(!listings.isEmpty());
    m_empty->setVisible(listings.isEmpty());
    // Tells two kinds of empty apart. With 5 listings and no match, the user is told to change the
    // filter; with none at all, to publish a first one. The texts are set even while the view is
    // hidden, which does no harm.
    if (m_model.listingCount() > 0)
        m_empty->setTexts(QStringLiteral("No listings in this category"), QStringLiteral("Try All categories or change your search."));
    else
        m_empty->setTexts(QStringLiteral("Your creator shelf is empty"),
                          QStringLiteral("Choose one of your collections below and publish it with an INR price."));
}

// Copies the model's values into the form. It may run while the user is in the middle of typing,
// so the fields and the collection box are written to only where they differ from the model.
void MarketplacePage::refreshForm() {
    const QStringList& eligible = m_model.eligibleCollections();
    m_noCollection->setVisible(eligible.isEmpty());
    m_formFields->setVisible(!eligible.isEmpty());
    // Reads back what the box holds now, so that an unchanged list is not cleared and filled again
    // when, say, just the title has changed.
    QStringList shown;
    for (int i = 0; i < m_collection->count(); ++i) shown.append(m_collection->itemText(i));
    if (shown != eligible) {
        m_collection->clear();
        m_collection->addItems(eligible);
    }
    // A collection that lost its last shortcut shows no selection but stays chosen.
    m_collection->setCurrentIndex(int(eligible.indexOf(m_model.selectedCollection())));
    // setText moves the cursor to the end and drops the undo history. If the user types 5 between
    // the digits of "10", the model and the field both hold "150" when this runs; the test skips
    // the write and the cursor stays after the 5.
    if (m_title->text() != m_model.listingTitle()) m_title->setText(m_model.listingTitle());
    if (m_price->text() != m_model.price()) m_price->setText(m_model.price());
    m_category->setText(QStringLiteral("Suggested category \u00B7 ") + m_model.suggestedCategory());
    // Asked anew on each formChanged, so the button follows the model's own rule rather than a
    // copy of it here.
    m_publish->setEnabled(m_model.publishAllowed());
}

// Sends the model's collection and title on with the price as a number. The model keeps the price
// as the text the user typed, so it is parsed here, at the moment of publishing.
void MarketplacePage::publish() {
    const auto price = MarketplaceModel::parsePrice(m_model.price());
    // Without a valid price nothing is sent and no message is shown. The callback is tested too,
    // since calling an empty std::function throws.
    if (!price || !m_callbacks.onPublish) return;
    m_callbacks.onPublish(m_model.selectedCollection(), m_model.listingTitle(), *price);
}

}  // namespace nubo
