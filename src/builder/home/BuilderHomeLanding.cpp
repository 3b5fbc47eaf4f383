/*
 * Builds the builder home's landing page and its title row, with the cards built lazily. The page
 * holds the search text and category in its fields; refresh() asks the registry which apps match
 * and hands the ordered names to the grid. The grid keeps one card slot per name and fills a slot
 * through the factory once its row comes into view, on scroll, resize, show or a new list. The
 * buttons and cards call straight back into the registry by reference, so the registry must
 * outlive these widgets.
 */
#include "builder/home/BuilderHomeLanding.h"

#include "builder/commands/BuilderStoreKeys.h"
#include "builder/home/AppGalleryCard.h"
#include "builder/home/BuilderAppRegistry.h"
#include "core/BuiltInCollections.h"
#include "ui/ElidedComboBox.h"
#include "ui/EmptyStateView.h"
#include "ui/FocusRing.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QMultiHash>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace nubo {

namespace {

// At this width the grid gets (1260 + 16) / 252 = 5 columns of 239; a wider window leaves the
// surplus as empty space beside the content.
constexpr int maximumContentWidth = 1260;
// The category box's room before a long name is cut short.
constexpr int categoryCharacters = 16;

// The parent owns the returned label. The css has no selector, so it applies to the label itself.
QLabel* styledLabel(const QString& text, const QString& css, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(css);
    return label;
}

// The gradient tile of the title row.
class TitleTile : public QWidget {
public:
    explicit TitleTile(QWidget* parent) : QWidget(parent) { setFixedSize(48, 48); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Theme theme = Theme::of(this);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, theme.color(Theme::Role::AccentFill));
        gradient.setColorAt(0.5, theme.named(AccentColor::pink));
        gradient.setColorAt(1, theme.named(AccentColor::orange));
        // Filling a path rather than the rectangle is what gives the gradient its rounded corners.
        QPainterPath tile;
        tile.addRoundedRect(QRectF(rect()), 14, 14);
        painter.fillPath(tile, gradient);
        // The symbol is a character of the symbol font, so it is drawn as text: the pen sets its
        // colour and the font size its scale.
        painter.setPen(theme.color(Theme::Role::OnAccent));
        painter.setFont(symbolFont(25));
        painter.drawText(rect(), Qt::AlignCenter, symbolGlyph(QStringLiteral("sparkles.rectangle.stack.fill")));
    }
};

// The orange strip that sums up how an app works.
class MagicFlowStrip : public QWidget {
public:
    explicit MagicFlowStrip(QWidget* parent) : QWidget(parent) {
        // The label colours are taken from the theme once, here, while paintEvent looks up the
        // strip's fill again on each paint.
        const Theme theme = Theme::of(this);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 14, 14, 14);
        auto* bolt = styledLabel(symbolGlyph(QStringLiteral("bolt.fill")),
                                 QStringLiteral("color: %1;").arg(Theme::css(theme.named(AccentColor::orange))), this);
        bolt->setFont(symbolFont(16));
        row->addWidget(bolt);
        row->addWidget(styledLabel(QStringLiteral("Magic flow"), QStringLiteral("font-weight: 600;"), this));
        auto* line = styledLabel(QStringLiteral("Define an action + collection codes + variable details \u2192 create a "
                                                "file or phrase \u2192 save as a shortcut \u2192 type it in any app."),
                                 QStringLiteral("color: %1;").arg(theme.css(Theme::Role::SecondaryText)), this);
        line->setWordWrap(true);
        // The stretch gives the sentence the width left by the bolt and the heading, and word wrap
        // lets it grow downwards instead of widening the page.
        row->addWidget(line, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = Theme::of(this).named(AccentColor::orange);
        // At 8 percent opacity the page background shows through, so the strip is only tinted.
        fill.setAlphaF(0.08f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 13, 13);
    }
};

}  // namespace

const QString BuilderHomeLanding::collectionBuilderDescription =
    QStringLiteral("Research a topic and build up to 100 editable shortcuts.");

// The parent owns the button and also supplies the theme, whose colours are written into the style
// sheet once, at creation.
QWidget* createAppButton(BuilderAppRegistry& registry, QWidget* parent) {
    const Theme theme = Theme::of(parent);
    auto* button = new QPushButton(symbolIcon(QStringLiteral("plus"), theme.color(Theme::Role::OnAccent)),
                                   QStringLiteral("Create app"), parent);
    button->setCursor(Qt::PointingHandCursor);
    // The padding passed to the focus ring rule is smaller by the ring's width on each side, so
    // that ring and padding together take the same room as the plain 6 and 12. A ring 2 wide would
    // give 4px 10px.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px;"
                                         " padding: 6px 12px; font-weight: 600; }")
                              .arg(theme.css(Theme::Role::AccentFill), theme.css(Theme::Role::OnAccent)) +
                          focusRingRule(QStringLiteral("QPushButton"), theme.color(Theme::Role::OnAccent),
                                        QStringLiteral("%1px %2px").arg(6 - focusRingWidth).arg(12 - focusRingWidth)));
    // The button is the connection's context, so the connection ends with it; the registry is
    // captured by reference and has to live at least as long.
    QObject::connect(button, &QPushButton::clicked, button, [&registry] { registry.startNewAction(); });
    return button;
}

QWidget* builderHomeTitleRow(BuilderAppRegistry& registry, QWidget* parent) {
    auto* row = new QWidget(parent);
    const Theme theme = Theme::of(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(12);
    layout->addWidget(new TitleTile(row));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(styledLabel(QStringLiteral("AppBuilder"), QStringLiteral("font-size: 23px; font-weight: bold;"), row));
    titles->addWidget(styledLabel(QStringLiteral("Build reusable tools from your shortcuts and prompts."),
                                  QStringLiteral("color: %1;").arg(theme.css(Theme::Role::SecondaryText)), row));
    layout->addLayout(titles);
    // The stretch takes up the spare width and so pushes the button to the right edge.
    layout->addStretch();
    layout->addWidget(createAppButton(registry, row));
    return row;
}

// Gathers what a card shows from the registry's per-app settings, with a fallback for each setting
// that is absent. The collection builder gets its own description, sample and colours; its icon,
// cover and credits are looked up under its name like those of an app.
AppGalleryCard* BuilderHomeLanding::card(BuilderAppRegistry& registry, const QString& entry, QWidget* parent) {
    const Theme theme = Theme::of(parent);
    using namespace builderStore;
    const bool builder = entry == BuilderAppRegistry::collectionBuilder;
    AppGalleryCard::Inputs inputs;
    inputs.title = entry;
    inputs.description = builder ? collectionBuilderDescription
                                 : registry.text(description, entry).value_or(QStringLiteral("A reusable utility app."));
    inputs.sample = builder ? QStringLiteral("AS1   AS2   AS3") : registry.formulaPreview(entry);
    // The category is suggested from the description, so the description must be filled in first,
    // fallback text included.
    inputs.category = suggestedWexaCategory(entry, inputs.description);
    inputs.icon = registry.text(appIconSymbol, entry).value_or(automaticAppIcon(entry));
    inputs.iconPath = registry.text(appIcon, entry).value_or(QString());
    inputs.coverPath = registry.text(appCover, entry).value_or(QString());
    inputs.credits = registry.text(creditCost, entry).value_or(QStringLiteral("1"));
    inputs.colors = builder ? QList<QColor>{theme.named(AccentColor::purple), theme.named(AccentColor::blue)}
                            : QList<QColor>{theme.named(AccentColor::orange), theme.named(AccentColor::pink)};
    // The name is captured by value because the action runs on a later click, when the caller's
    // string may be gone.
    inputs.action = [&registry, entry] { registry.select(entry); };
    return new AppGalleryCard(std::move(inputs), parent);
}

// The scroll area may be null; the grid then treats its whole rectangle as visible. The height
// depends on the width, since a narrower grid has fewer columns and so more rows.
LandingCardGrid::LandingCardGrid(QScrollArea* scroll, CardFactory factory, QWidget* parent)
    : QWidget(parent), m_scroll(scroll), m_factory(std::move(factory)) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (m_scroll) connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { buildVisible(); });
}

// Swaps the list while reusing cards by name. With cards built for A and C, a change from A, B, C
// to C, D moves C's card to slot 0, deletes A's and leaves D's slot null until its row is visible.
void LandingCardGrid::setEntries(const QStringList& entries) {
    // A card whose app stays listed is kept (a keystroke that narrows the
    // search moves cards instead of building them again).
    // A list may hold a name twice, so each kept card is taken once.
    QMultiHash<QString, AppGalleryCard*> built;
    // m_cards[i] belongs to m_entries[i], so the old names have to stay in place until this loop
    // has paired them with their cards.
    for (qsizetype i = 0; i < m_cards.size(); ++i)
        if (m_cards[i]) built.insert(m_entries[i], m_cards[i]);
    m_cards = QList<AppGalleryCard*>(entries.size(), nullptr);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const auto kept = built.find(entries[i]);
        if (kept == built.end()) continue;
        m_cards[i] = *kept;
        // A reused card must leave the hash, or a second entry of the same name would take it too
        // and the cleanup below would delete it while in use.
        built.erase(kept);
    }
    qDeleteAll(built);
    m_entries = entries;
    // The number of rows may have changed, so the layout has to ask for the height again.
    updateGeometry();
    buildVisible();
}

QList<AppGalleryCard*> LandingCardGrid::builtCards() const {
    QList<AppGalleryCard*> built;
    for (AppGalleryCard* card : m_cards)
        if (card) built.append(card);
    return built;
}

LandingCardGrid::Grid LandingCardGrid::grid(int width) const {
    // Each column needs its minimum plus a gap, except the last, which has no gap; adding one gap
    // to the width evens that out. Width 800 gives 816 / 252 = 3 columns of (800 - 32) / 3 = 256
    // and no margin. Width 400 gives one column, capped at 300, with 50 on the left. Below 236 the
    // single column shrinks with the grid.
    const int columns = std::max(1, (width + gap) / (minimumColumn + gap));
    const int columnWidth = std::min(maximumColumn, (width - gap * (columns - 1)) / columns);
    const int used = columns * columnWidth + gap * (columns - 1);
    return {columns, columnWidth, std::max(0, (width - used) / 2)};
}

int LandingCardGrid::heightForWidth(int width) const {
    if (m_entries.isEmpty()) return 0;
    // Rounds up so that a partly filled last row counts: 7 entries in 3 columns give (7 + 2) / 3 =
    // 3 rows, with 2 gaps between them.
    const int rows = int((m_entries.size() + grid(width).columns - 1) / grid(width).columns);
    return rows * AppGalleryCard::cardHeight + (rows - 1) * gap;
}

// Before the grid has a width, 800 stands in for it so that a height can be given.
QSize LandingCardGrid::sizeHint() const { return {minimumColumn, heightForWidth(width() > 0 ? width() : 800)}; }

void LandingCardGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new width can change the column count, the column width and the left margin, so built
    // cards need new places as well.
    buildVisible();
}

void LandingCardGrid::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Catches a grid that is shown without a resize or scroll since its last pass.
    buildVisible();
}

// Creates the missing cards of the visible rows and places every built card. Cards scrolled out of
// view are kept, so scrolling back costs nothing. It relies on m_cards being as long as m_entries.
void LandingCardGrid::buildVisible() {
    if (m_entries.isEmpty()) return;
    const Grid g = grid(width());
    // The part of the grid inside the scroll view.
    QRect visible = rect();
    // mapFrom needs the viewport to be an ancestor, which it is not until the page has been put
    // into the scroll area; until then the grid's own rectangle is used.
    if (m_scroll && m_scroll->viewport()->isAncestorOf(this))
        visible = QRect(mapFrom(m_scroll->viewport(), QPoint(0, 0)), m_scroll->viewport()->size());
    const int step = AppGalleryCard::cardHeight + gap;
    // If a step were 216, a viewport showing y 500 to 1099 would cover rows 2 to 5. While the grid
    // starts below the viewport's top edge, top is negative and is clamped to row 0.
    const int firstRow = std::max(0, visible.top() / step);
    const int lastRow = std::max(0, visible.bottom() / step);
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const int row = int(i / g.columns);
        const int column = int(i % g.columns);
        // Entry 7 in 3 columns lands in row 2, column 1; at width 800 its x is 0 + 1 * (256 + 16)
        // = 272.
        const QRect cell(g.left + column * (g.columnWidth + gap), row * step, g.columnWidth, AppGalleryCard::cardHeight);
        if (!m_cards[i]) {
            // Only unbuilt cards are skipped outside the visible rows; built ones go on to be
            // placed, because their cell may have moved.
            if (row < firstRow || row > lastRow) continue;
            m_cards[i] = m_factory(m_entries[i], this);
            // A child created after its parent was shown stays hidden until it is shown
            // explicitly.
            m_cards[i]->show();
        }
        m_cards[i]->setGeometry(cell);
    }
}

// The fields get their starting values before their signals are connected, so building the page
// reports nothing through onFilter. The closing refresh() fills the grid instead, and needs the
// fields, the grid and the empty state to exist.
BuilderHomeLanding::BuilderHomeLanding(BuilderAppRegistry& registry, QScrollArea* scroll, const QString& search,
                                       const QString& category, std::function<void(QString, QString)> onFilter,
                                       QWidget* parent)
    : QWidget(parent), m_registry(registry), m_onFilter(std::move(onFilter)) {
    const Theme theme = Theme::of(this);
    const QString secondary = QStringLiteral("color: %1;").arg(theme.css(Theme::Role::SecondaryText));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(26, 26, 26, 26);
    auto* content = new QWidget(this);
    content->setMaximumWidth(maximumContentWidth);
    outer->addWidget(content, 1);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(19);

    column->addWidget(styledLabel(QStringLiteral("Choose an app to get started"),
                                  QStringLiteral("font-size: 25px; font-weight: bold;"), content));
    auto* lead = styledLabel(QStringLiteral("Search or browse by category. Each app guides you through its inputs and "
                                            "saves its output as a shortcut."),
                             secondary, content);
    lead->setWordWrap(true);
    lead->setMaximumWidth(780);
    column->addWidget(lead);

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(10);
    m_search = new QLineEdit(search, content);
    m_search->setPlaceholderText(QStringLiteral("Search apps, collections, or actions\u2026"));
    m_search->setClearButtonEnabled(true);
    m_search->setAccessibleName(QStringLiteral("Search apps"));
    m_category = new ElidedComboBox(categoryCharacters, content);
    m_category->setAccessibleName(QStringLiteral("Category"));
    m_category->setToolTip(QStringLiteral("Category"));
    // The items must be there before the starting category can be selected by name.
    m_category->addItems(builderHomeCategories());
    m_category->setCurrentText(category);
    m_category->setFixedWidth(220);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_category);
    searchRow->addWidget(createAppButton(registry, content));
    column->addLayout(searchRow);

    // The factory runs long after this constructor, on scrolls and resizes, so it goes through the
    // member reference instead of the constructor's parameter.
    m_grid = new LandingCardGrid(
        scroll, [this](const QString& entry, QWidget* parent) { return card(m_registry, entry, parent); }, content);
    column->addWidget(m_grid);
    m_empty = new EmptyStateView(QStringLiteral("magnifyingglass"), content);
    m_empty->setTexts(QStringLiteral("No apps match"), QStringLiteral("Try another search or category."));
    column->addWidget(m_empty);

    auto* guide = new QGroupBox(QStringLiteral("AppBuilder \u00B7 quick guide"), content);
    auto* guideLayout = new QVBoxLayout(guide);
    auto* steps = styledLabel(QStringLiteral("1. Choose an app or create one.  2. Set its action formula and template.  "
                                             "3. Select source and output collections.  4. Define variables and add a "
                                             "logo or form.  5. Generate, review, and save the result as a shortcut."),
                              secondary, guide);
    steps->setWordWrap(true);
    guideLayout->addWidget(steps);
    column->addWidget(guide);
    column->addWidget(new MagicFlowStrip(content));
    column->addStretch();

    connect(m_search, &QLineEdit::textChanged, this, [this] {
        refresh();
        // The page is already up to date when the callback runs. The callback may be empty, and
        // calling an empty std::function would throw.
        if (m_onFilter) m_onFilter(m_search->text(), m_category->currentText());
    });
    connect(m_category, &QComboBox::currentTextChanged, this, [this] {
        refresh();
        if (m_onFilter) m_onFilter(m_search->text(), m_category->currentText());
    });
    refresh();
}

// Runs on each change of the search text or category. It reads both fields afresh, so a caller
// needs to pass nothing after changing the registry.
void BuilderHomeLanding::refresh() {
    const QString search = m_search->text();
    const QString category = m_category->currentText();
    QStringList entries;
    const bool builder = m_registry.matches(BuilderAppRegistry::collectionBuilder, search, category);
    // The collection builder goes in ahead of the sorted apps, so it stays first whatever their
    // names are. It still has to pass the filter.
    if (builder) entries.append(BuilderAppRegistry::collectionBuilder);
    QStringList apps;
    for (const QString& app : m_registry.userApps())
        if (m_registry.matches(app, search, category)) apps.append(app);
    entries += BuilderAppRegistry::landingOrder(apps);
    m_grid->setEntries(entries);
    // With no entries the grid's height for any width is 0, so the message takes the place of the
    // cards.
    m_empty->setVisible(entries.isEmpty());
}

}  // namespace nubo
