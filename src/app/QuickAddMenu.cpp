/*
 * Builds a round button with a column of capsule entries above it, and folds or unfolds that
 * column. The constructor turns each record of items() into a button through buildEntry(), which
 * appends it to m_entryButtons in the same order; entry() relies on that order to find a button by
 * its action. The fold state changes only in setQuickAddExpanded(), which both the round button
 * and the entries call, so a click on an entry of the open menu sends expandedChanged(false)
 * before chosen().
 */
#include "app/QuickAddMenu.h"

#include "ui/FocusRing.h"
#include "ui/ShownPartsMask.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QGraphicsDropShadowEffect>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

struct Look {
    static constexpr int spacing = 10;
    static constexpr int entryPixels = 13;
    static constexpr int entryIcon = 15;
    static constexpr int entryHorizontal = 15;
    static constexpr int entryVertical = 11;
    static constexpr double entryOutline = 0.24;
    static constexpr int button = 58;
    static constexpr int buttonSymbol = 20;
    static constexpr double shadow = 0.28;
    static constexpr int shadowRadius = 10;
    static constexpr int shadowDrop = 4;
};

}  // namespace

// Built once, on the first call, and shared by reference. Its order is that of the entries from
// top to bottom, and each record needs an Action of its own, since entry() stops at the first
// match.
const QList<QuickAddMenu::Item>& QuickAddMenu::items() {
    static const QList<Item> list{
        {Action::FromClipboard, QStringLiteral("From clipboard"), QStringLiteral("doc.on.clipboard")},
        {Action::NewShortcut, QStringLiteral("New shortcut"), QStringLiteral("plus.circle")},
        {Action::PasteMany, QStringLiteral("Paste many"), QStringLiteral("text.insert")},
        {Action::BulkMedia, QStringLiteral("Bulk media"), QStringLiteral("photo.stack")},
        {Action::CropScreen, QStringLiteral("Crop Screen"), QStringLiteral("crop.rotate")},
    };
    return list;
}

QuickAddMenu::QuickAddMenu(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("quickAddMenu"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Look::spacing);

    // The entries share a container, so one setVisible() call folds them all, and the layout gives
    // a hidden container no room. It must exist before buildEntry() runs, which makes it the
    // parent of each button.
    m_entries = new QWidget(this);
    auto* entries = new QVBoxLayout(m_entries);
    entries->setContentsMargins(0, 0, 0, 0);
    entries->setSpacing(Look::spacing);
    for (const Item& item : items()) entries->addWidget(buildEntry(item), 0, Qt::AlignRight);
    m_entries->hide();
    column->addWidget(m_entries, 0, Qt::AlignRight);

    const Theme theme = Theme::of(this);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("quickAddButton"));
    m_button->setToolTip(buttonToolTip);
    m_button->setAccessibleName(buttonToolTip);
    // Half of this fixed side is the corner radius in the style below, 58 / 2 = 29, which turns
    // the square into a circle.
    m_button->setFixedSize(Look::button, Look::button);
    m_button->setIconSize(QSize(Look::buttonSymbol, Look::buttonSymbol));
    m_button->setCursor(Qt::PointingHandCursor);
    // The keyboard's ring sits inside the round fill, in the colour of its symbol.
    m_button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: %1px; background: "
                                           "qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %2, stop:1 %3); }")
                                    .arg(Look::button / 2)
                                    .arg(theme.css(Theme::Role::Brand), theme.css(Theme::Role::Accent)) +
                                focusRingRule(QStringLiteral("QToolButton"), theme.color(Theme::Role::OnAccent)));
    connect(m_button, &QToolButton::clicked, this, [this] { setQuickAddExpanded(!m_expanded); });
    column->addWidget(m_button, 0, Qt::AlignRight);
    showButtonSymbol();

    // One shadow around what is shown, drawn outside the menu; the menu takes
    // the mouse only on its round button and its entries.
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(theme.color(Theme::Role::Accent, Look::shadow));
    shadow->setBlurRadius(2 * Look::shadowRadius);
    shadow->setOffset(0, Look::shadowDrop);
    setGraphicsEffect(shadow);
    // Collected after the loop above has filled m_entryButtons; any earlier, the mask would be
    // given the round button alone.
    QList<QWidget*> parts{m_button};
    for (QPushButton* entry : std::as_const(m_entryButtons)) parts << entry;
    new ShownPartsMask(this, parts, {m_button});
}

QPushButton* QuickAddMenu::buildEntry(const Item& item) {
    const Theme theme = Theme::of(this);
    auto* entry = new QPushButton(symbolIcon(item.symbol, theme.color(Theme::Role::Text), Look::entryIcon), item.title,
                                  m_entries);
    entry->setAccessibleName(item.title);
    entry->setCursor(Qt::PointingHandCursor);
    QFont font = entry->font();
    font.setPixelSize(Look::entryPixels);
    font.setWeight(QFont::DemiBold);
    entry->setFont(font);
    // Half the height rounds the ends fully: a font 16 pixels high gives 16 + 2 * 11 = 38 and a
    // radius of 19. The focus padding below makes up for the thicker outline: border 1 and padding
    // 11 make 12, and a ring of 2 pixels, say, with padding 11 + 1 - 2 = 10 makes 12 again.
    const int height = QFontMetrics(font).height() + 2 * Look::entryVertical;
    // Focused, the outline thickens inward: the capsule keeps its size.
    entry->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; "
                                        "border-radius: %4px; padding: %5px %6px; }")
                                 .arg(theme.css(Theme::Role::Text), theme.css(Theme::Role::Panel),
                                      theme.css(Theme::Role::Accent, Look::entryOutline))
                                 .arg(height / 2)
                                 .arg(Look::entryVertical)
                                 .arg(Look::entryHorizontal) +
                             focusRingRule(QStringLiteral("QPushButton"), theme.color(Theme::Role::BrandInk),
                                           QStringLiteral("%1px %2px").arg(Look::entryVertical + 1 - focusRingWidth)
                                               .arg(Look::entryHorizontal + 1 - focusRingWidth)));
    const Action action = item.action;
    connect(entry, &QPushButton::clicked, this, [this, action] {
        // The menu folds before the work starts, so a crop never catches it.
        setQuickAddExpanded(false);
        // Sent even if the menu was folded already: the call above then returns early, but the
        // click still counts.
        emit chosen(action);
    });
    m_entryButtons << entry;
    return entry;
}

// Takes the button at the index its action has in items(); an action that is not listed gives
// nullptr.
QPushButton* QuickAddMenu::entry(Action action) const {
    for (int i = 0; i < items().size(); ++i)
        if (items()[i].action == action) return m_entryButtons.value(i);
    return nullptr;
}

void QuickAddMenu::setQuickAddExpanded(bool expanded) {
    // Setting the state it already has does nothing, so expandedChanged() reports real changes
    // only.
    if (expanded == m_expanded) return;
    m_expanded = expanded;
    m_entries->setVisible(expanded);
    showButtonSymbol();
    // Resized before the signal, so a listener that places the menu reads its new size.
    adjustSize();
    emit expandedChanged(expanded);
}

void QuickAddMenu::showButtonSymbol() {
    const QString symbol = m_expanded ? QStringLiteral("xmark") : QStringLiteral("plus");
    m_button->setIcon(symbolIcon(symbol, Theme::of(this).color(Theme::Role::OnAccent), Look::buttonSymbol));
    m_button->setProperty("symbol", symbol);
}

}  // namespace nubo
