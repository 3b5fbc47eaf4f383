/*
 * Shows the saved links as cards and lets the user open, add, edit and delete them. "Add link" and
 * a card's "Edit" fill m_editing and m_fields, then open a sheet whose Save click comes back to
 * save(). That checks the address and hands the link to the store; the grid is not touched there.
 * The store's itemsChanged signal leads to rebuild(), which makes the cards anew. m_editing must
 * be set before the sheet opens, because it later decides between appending and replacing.
 */
#include "apps/links/AppsLinksView.h"

#include "core/Result.h"
#include "ui/AccessibleControls.h"
#include "ui/AdaptiveGridLayout.h"
#include "ui/FocusRing.h"
#include "ui/IsolatedText.h"
#include "ui/SheetLook.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace nubo {

namespace {

// Measures in pixels. The 24 pixel globe in its 44 pixel tile leaves 10 on each side.
struct Look {
    static constexpr int spacing = 18;
    static constexpr int columnMinimum = 240;
    static constexpr int gridGap = 12;
    static constexpr int cardInset = 16;
    static constexpr int cardGap = 12;
    static constexpr int cardRadius = 16;
    static constexpr int iconTile = 44;
    static constexpr int iconRadius = 12;
    static constexpr int iconSize = 24;
    static constexpr int sheetWidth = 420;
    static constexpr int sheetInset = 24;
    static constexpr int sheetGap = 14;
};

// The globe's own blue, the same on every card.
QColor withAlpha(QColor color, double alpha) {
    // Alpha runs from 0 to 1: the 0.08 of the icon tile is about 20 of 255. The colour came by
    // value, so the caller's own stays as it was.
    color.setAlphaF(float(alpha));
    return color;
}

}  // namespace

// The sheet only collects text: Save emits a signal and leaves closing to the receiver, while
// Cancel closes it directly.
AppLinkSheet::AppLinkSheet(bool editing, const WexaAppLink& fields, QWidget* parent) : QDialog(parent) {
    setWindowTitle(editing ? QStringLiteral("Edit app or website") : QStringLiteral("Add app or website"));
    setFixedWidth(Look::sheetWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Look::sheetInset, Look::sheetInset, Look::sheetInset, Look::sheetInset);
    column->setSpacing(Look::sheetGap);
    column->addWidget(titleText(windowTitle(), this, 17));
    // Fields stand in the order of the calls below. The placeholder vanishes once there is text,
    // so the same words also become the accessible name.
    const auto field = [this, column](const QString& placeholder, const QString& text) {
        auto* edit = new QLineEdit(text, this);
        edit->setPlaceholderText(placeholder);
        edit->setAccessibleName(placeholder);
        column->addWidget(edit);
        return edit;
    };
    m_name = field(QStringLiteral("Name"), fields.name);
    m_url = field(QStringLiteral("Website URL (https://…)"), fields.url);
    m_category = field(QStringLiteral("Category"), fields.category);
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("appLinkProblem"));
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::of(this).css(Theme::Role::Danger)));
    markAsNotice(m_problem);
    m_problem->hide();
    column->addWidget(m_problem);
    // textEdited fires for the user's typing only, so the reason disappears as soon as the address
    // is being corrected.
    connect(m_url, &QLineEdit::textEdited, m_problem, &QWidget::hide);
    column->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    m_save = new QPushButton(QStringLiteral("Save"), this);
    // Enter in a field presses the default button, and does nothing while that button is disabled.
    m_save->setDefault(true);
    m_save->setStyleSheet(prominentButtonStyle(this));
    connect(m_save, &QPushButton::clicked, this, &AppLinkSheet::saveRequested);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    // The raw text decides: a name of spaces is a name.
    const auto enableSave = [this] { m_save->setEnabled(!m_name->text().isEmpty() && !m_url->text().isEmpty()); };
    connect(m_name, &QLineEdit::textChanged, this, enableSave);
    connect(m_url, &QLineEdit::textChanged, this, enableSave);
    enableSave();
}

// The store is held by reference and must outlive the page.
AppsLinksView::AppsLinksView(WexaAppLinks& store, Open open, QWidget* parent)
    : QWidget(parent), m_store(store), m_open(std::move(open)) {
    const Theme theme = Theme::of(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Look::spacing);
    auto* toolbar = new QHBoxLayout;
    auto* add = new QPushButton(symbolIcon(QStringLiteral("plus"), theme.color(Theme::Role::OnAccent), 16),
                                QStringLiteral("Add link"), this);
    add->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; padding: 5px 12px; border-radius: 6px; }")
                           .arg(theme.css(Theme::Role::AccentFill), theme.css(Theme::Role::OnAccent)));
    connect(add, &QPushButton::clicked, this, &AppsLinksView::startNew);
    toolbar->addWidget(add);
    toolbar->addStretch();
    column->addLayout(toolbar);
    m_grid = new QWidget(this);
    m_cards = new AdaptiveGridLayout(Look::columnMinimum, Look::gridGap, m_grid);
    column->addWidget(m_grid);
    column->addStretch();
    // Every change to the list arrives here, whoever made it, so the methods below need not
    // refresh the cards themselves.
    connect(&m_store, &WexaAppLinks::itemsChanged, this, &AppsLinksView::rebuild);
    // The signal reports later changes only; links already loaded are drawn here.
    rebuild();
}

void AppLinkSheet::refuse(const QString& why) {
    m_problem->setText(why);
    m_problem->show();
}

namespace {

// The stored address of `typed`, or why there is none.
Result<QString> checkedAddress(const QString& typed) {
    // Refusals share one domain and code; only the sentence shown to the user differs.
    const auto refused = [](const QString& why) { return Failure{QStringLiteral("AppLinks"), 1, why}; };
    QString text = typed.trimmed();
    if (!text.contains(QStringLiteral("://"))) text.prepend(QStringLiteral("https://"));
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return refused(QStringLiteral("This is not a valid web address."));
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return refused(QStringLiteral("Only web addresses can be saved: they start with http:// or https://."));
    if (url.host().isEmpty()) return refused(QStringLiteral("Add the website's name after https://, as in https://example.com."));
    return url.toString();
}

}  // namespace

// Runs the same check as save() but drops the reason for a refusal.
std::optional<QString> AppsLinksView::storedAddress(const QString& typed) {
    Result<QString> address = checkedAddress(typed);
    if (!address) return std::nullopt;
    return std::move(address).value();
}

void AppsLinksView::startNew() {
    // With nothing being edited, save() appends.
    m_editing.reset();
    m_fields = WexaAppLink{.name = QString(), .url = QStringLiteral("https://"), .category = QStringLiteral("Apps")};
    showSheet();
}

void AppsLinksView::startEditing(const WexaAppLink& link) {
    // A copy, because the cards and the store's list may change while the sheet is open; its id
    // finds the link again on saving.
    m_editing = link;
    m_fields = link;
    showSheet();
}

void AppsLinksView::showSheet() {
    // At most one sheet is in use. The old one goes later, from the event loop, as it may still be
    // handling an event.
    if (m_sheet) m_sheet->deleteLater();
    m_sheet = new AppLinkSheet(m_editing.has_value(), m_fields, this);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_sheet, &AppLinkSheet::saveRequested, this, &AppsLinksView::save);
    // open() returns at once; the outcome arrives through saveRequested.
    m_sheet->open();
}

void AppsLinksView::save() {
    // The pointer becomes null when a closed sheet is deleted, so a call without a sheet does
    // nothing.
    if (!m_sheet) return;
    const Result<QString> address = checkedAddress(m_sheet->urlField()->text());
    if (!address) {
        // The sheet keeps the text and says what is wrong with it.
        m_sheet->refuse(address.error());
        return;
    }
    const QString name = m_sheet->nameField()->text();
    const QString category = m_sheet->categoryField()->text();
    // Leaving out the id lets the struct make a fresh UUID for a new link. An edit passes the old
    // id, which is how the store finds the entry and keeps its place.
    if (!m_editing) m_store.append(WexaAppLink{.name = name, .url = *address, .category = category});
    else m_store.replace(WexaAppLink{m_editing->id, name, *address, category});
    m_sheet->accept();
    // Deletion on close is deferred, so the pointer is cleared by hand; sheet() then reports none
    // right away.
    m_sheet = nullptr;
}

// Everything is parented to the frame and goes with it. The handlers capture copies, since `link`
// refers into the store's list, which changes under them.
QWidget* AppsLinksView::card(const WexaAppLink& link) {
    const Theme theme = Theme::of(this);
    auto* frame = new QFrame(m_grid);
    frame->setObjectName(QStringLiteral("appLinkCard"));
    frame->setAccessibleName(isolatedText(link.name));
    // The name in the selector matters: QLabel is a QFrame too, and a plain QFrame rule would put
    // a border around each text on the card.
    frame->setStyleSheet(QStringLiteral("QFrame#appLinkCard { background: %1; border: 1px solid %2; border-radius: %3px; }")
                             .arg(theme.css(Theme::Role::Panel), theme.css(Theme::Role::Separator))
                             .arg(Look::cardRadius));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(Look::cardInset, Look::cardInset, Look::cardInset, Look::cardInset);
    column->setSpacing(Look::cardGap);

    auto* icon = new QLabel(frame);
    icon->setFixedSize(Look::iconTile, Look::iconTile);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                            .arg(Theme::css(withAlpha(theme.named(AccentColor::blue), 0.08)))
                            .arg(Look::iconRadius));
    icon->setPixmap(
        symbolIcon(QStringLiteral("globe.americas.fill"), theme.named(AccentColor::blue), Look::iconSize).pixmap(Look::iconSize));
    column->addWidget(icon);
    column->addWidget(titleText(link.name, frame, 13));
    auto* url = secondaryText(link.url, frame, 0.85);
    url->setWordWrap(false);
    url->setObjectName(QStringLiteral("url"));
    column->addWidget(url);
    const QColor purple = theme.named(AccentColor::purple);
    auto* tag = capsuleBadge(link.category, purple, 0.08, 9, 9, 5, frame);
    tag->setObjectName(QStringLiteral("category"));
    column->addWidget(tag, 0, Qt::AlignLeft);

    auto* actions = new QHBoxLayout;
    auto* open = new QPushButton(symbolIcon(QStringLiteral("arrow.up.right"), theme.color(Theme::Role::OnAccent), 14),
                                 QStringLiteral("Open in Nubo"), frame);
    open->setStyleSheet(prominentButtonStyle(this) +
                          QStringLiteral(" QPushButton { border: none; border-radius: 6px; padding: 5px 12px; }"));
    const QString address = link.url;
    connect(open, &QPushButton::clicked, this, [this, address] {
        // Calling an empty std::function would throw.
        if (m_open) m_open(address);
    });
    actions->addWidget(open);
    actions->addStretch();
    auto* more = new QToolButton(frame);
    more->setAccessibleName(QStringLiteral("More for ") + isolatedText(link.name));   // every card has one: say whose
    more->setIcon(symbolIcon(QStringLiteral("ellipsis"), theme.color(Theme::Role::SecondaryText), 16));
    more->setFixedSize(30, 28);
    more->setPopupMode(QToolButton::InstantPopup);
    more->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 6px; } QToolButton::menu-indicator { image: none; }") +
                        focusRingRule(QStringLiteral("QToolButton"), theme.color(Theme::Role::BrandInk)));
    // setMenu() does not take ownership, so the button is made the menu's parent.
    auto* menu = new QMenu(more);
    connect(menu->addAction(QStringLiteral("Edit")), &QAction::triggered, this, [this, link] { startEditing(link); });
    const QString id = link.id;
    connect(menu->addAction(QStringLiteral("Delete")), &QAction::triggered, this, [this, id] { m_store.remove(id); });
    more->setMenu(menu);
    actions->addWidget(more);
    column->addLayout(actions);
    return frame;
}

// Makes all cards again instead of looking for the one that changed, so the grid follows the
// store's order.
void AppsLinksView::rebuild() {
    clearRows(m_cards);
    for (const WexaAppLink& link : m_store.items()) {
        QWidget* shown = card(link);
        m_cards->addWidget(shown);
        // A child created under an already visible parent starts hidden.
        shown->show();
    }
}

}  // namespace nubo
