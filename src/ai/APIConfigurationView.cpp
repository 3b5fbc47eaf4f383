/*
 * Builds the configuration page: a header, a note, one card per profile and a status line. The
 * view keeps no profile data of its own between signals; user actions go to the model, and the
 * model's signals bring the results back. A changed list rebuilds all cards, while a changed key
 * only refills the fields of the cards on that account. Each key field carries its profile's
 * position in the model's list, which ties the two together, so the cards have to be rebuilt
 * whenever that list changes.
 */
#include "ai/APIConfigurationView.h"

#include "ai/APIConfigurationModel.h"
#include "ai/AddCollectionModelSheet.h"
#include "core/KeyStore.h"
#include "ui/ElidedLabel.h"
#include "ui/IsolatedText.h"
#include "ui/StatusReveal.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

struct Look {
    static constexpr int maxColumnWidth = 1000;
    static constexpr int inset = 24;
    static constexpr int columnSpacing = 16;
    static constexpr int cardInset = 14;
    static constexpr int cardSpacing = 9;
    static constexpr int keyFieldWidth = 280;
    static constexpr int keyFieldMinWidth = 150;
    static constexpr int tileSize = 42;
    static constexpr int headerTileSize = 52;
    // The tile width of 42 plus the spacing of 12 in a card's top row, so the billing button
    // starts level with the profile's name.
    static constexpr int billingRowIndent = 54;
    static constexpr int tileRadius = 11;
    static constexpr int headerTileRadius = 15;
    static constexpr int buttonSymbol = 16;
};

using Role = Theme::Role;

// The rule has no selector, so it also reaches children of the widget it is set on. Where that
// matters, wrap it in a named rule, as the price line does.
QString secondaryStyle(const QWidget* parent) {
    return QStringLiteral("color: %1;").arg(Theme::of(parent).css(Role::SecondaryText));
}

QLabel* secondary(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(secondaryStyle(parent));
    return label;
}

// The header's tile is filled with the brand gradient, a card's tile with a faint brand tint.
QLabel* symbolTile(const QString& symbol, int size, bool header, QWidget* parent) {
    const Theme theme = Theme::of(parent);
    auto* tile = new QLabel(symbolGlyph(symbol), parent);
    tile->setFixedSize(size, size);
    tile->setAlignment(Qt::AlignCenter);
    // The glyph takes half the tile: 21 for a card's tile of 42, 26 for the header's tile of 52.
    tile->setFont(symbolFont(size / 2));
    // Each arg call fills the lowest numbers still open, so the order of the calls matters: in the
    // header the two colors take %1 and %2, the radius %3 and the text color %4.
    tile->setStyleSheet(
        header ? QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2);"
                                " border-radius: %3px; color: %4;")
                     .arg(theme.css(Role::Brand), Theme::css(theme.named(AccentColor::pink)))
                     .arg(Look::headerTileRadius)
                     .arg(theme.css(Role::OnAccent))
               : QStringLiteral("background: %1; border-radius: %2px; color: %3;")
                     .arg(theme.css(Role::Brand, 0.08))
                     .arg(Look::tileRadius)
                     .arg(theme.css(Role::BrandInk)));
    // The label's text is only the glyph, so the symbol's name is kept as a property beside it.
    tile->setProperty("symbol", symbol);
    tile->setObjectName(QStringLiteral("tile"));
    return tile;
}

const QString keyPlaceholder = QStringLiteral("API key");

// A field whose key is on its way from the keyring still takes typing: the
// typed key is written after the read and wins over its late answer.
void showKeyLoading(QLineEdit* field, bool loading) {
    // Only the placeholder changes, and Qt shows it only in an empty field; the field stays
    // enabled and its text is left alone.
    field->setPlaceholderText(loading ? KeyStore::loadingPlaceholder : keyPlaceholder);
}

}  // namespace

// The model is a child of the view and goes with it. A key write still under way then finds its
// owner gone, and the profile store finishes the list change by itself.
APIConfigurationView::APIConfigurationView(QWidget* parent)
    : QWidget(parent), m_model(new APIConfigurationModel(this)) {
    // The workspace scrolls the page; the column gives way to a narrow window.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("page"));
    // Lets a plain widget paint the background from its style sheet. The rule below names the
    // page, so the widgets inside do not take the background over.
    page->setAttribute(Qt::WA_StyledBackground);
    const Theme theme = Theme::of(this);
    page->setStyleSheet(QStringLiteral("QWidget#page { background: %1; }").arg(theme.css(Role::WorkspaceBackground)));
    outer->addWidget(page);
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(Look::inset, Look::inset, Look::inset, Look::inset);
    auto* columnWidget = new QWidget(page);
    columnWidget->setMaximumWidth(Look::maxColumnWidth);
    pageLayout->addWidget(columnWidget, 1, Qt::AlignLeft | Qt::AlignTop);
    auto* column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Look::columnSpacing);

    auto* header = new QHBoxLayout;
    header->addWidget(symbolTile(QStringLiteral("key.horizontal.fill"), Look::headerTileSize, true, columnWidget));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto* title = new QLabel(QStringLiteral("API configuration"), columnWidget);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSize(19);
    title->setFont(titleFont);
    titles->addWidget(title);
    auto* subtitle = secondary(QStringLiteral("One shared model library for AppBuilder and Collection Builder."),
                               columnWidget);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    auto* add = new QPushButton(QStringLiteral("Add model"), columnWidget);
    header->addWidget(add);
    column->addLayout(header);

    auto* info = new QLabel(QStringLiteral("API keys are stored in the system keyring. Select a saved model in either "
                                           "builder. Provider usage may be chargeable."),
                            columnWidget);
    info->setWordWrap(true);
    info->setStyleSheet(QStringLiteral("background: %1; border-radius: 13px; padding: 14px;"
                                       " color: palette(placeholder-text);")
                            .arg(theme.css(Role::Brand, 0.07)));
    column->addWidget(info);

    // The cards have a layout of their own, so that rebuildCards can empty it without touching the
    // header, the note or the status line.
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(Look::columnSpacing);
    column->addLayout(m_cards);
    m_status = secondary(QString(), columnWidget);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    column->addWidget(m_status);
    // Takes up the spare height, so the cards keep to the top when there are few of them.
    column->addStretch(1);

    connect(add, &QPushButton::clicked, this, [this] { showAddSheet(); });
    connect(m_model, &APIConfigurationModel::profilesChanged, this, &APIConfigurationView::rebuildCards);
    connect(m_model, &APIConfigurationModel::messageChanged, this, [this] {
        showStatus(m_status, m_model->message());
    });
    // A key typed into one card shows in every card that shares its account.
    connect(m_model, &APIConfigurationModel::keyChanged, this, [this](const QString& account) {
        const auto& profiles = m_model->profiles();
        for (auto* field : findChildren<QLineEdit*>(QStringLiteral("keyField"))) {
            const int index = field->property("profileIndex").toInt();
            // Cards waiting for their deferred deletion are still found here, and their index may
            // lie past the end. After five profiles become four, the old field with index 4 is
            // skipped.
            if (index >= profiles.size() || profiles[index].keyAccount != account) continue;
            // Nothing here means that the keyring has yet to answer: the text is then left as it
            // is and the field goes on showing that it is loading.
            const auto known = m_model->knownKey(profiles[index]);
            // The field being typed into keeps its text, even when a fast refusal already took the key back.
            if (known && field != m_typing && !field->hasFocus()) field->setText(*known);
            // Done for the field being typed into as well, since its placeholder must stop saying
            // that the key is loading once the key is known.
            showKeyLoading(field, !known);
        }
    });
    m_status->setVisible(false);
    // Comes after the connections, because a card may ask the keyring for its key at once and the
    // answer arrives through keyChanged.
    rebuildCards();
}

AddCollectionModelSheet* APIConfigurationView::showAddSheet() {
    // The sheet and the model are both children of this view, so neither can count on the other
    // while the view is torn down; the guarded pointer turns a late submission into nothing.
    QPointer<APIConfigurationModel> model = m_model;
    auto* sheet = new AddCollectionModelSheet(
        [model](const CollectionAIModelProfile& profile, const QString& key, AddCollectionModelSheet::Answer answer) {
            if (model) model->add(profile, key, std::move(answer));
        },
        this);
    // The sheet deletes itself when closed, so the returned pointer is good only until then.
    // open() returns at once, and the result comes through the answer function.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
    return sheet;
}

void APIConfigurationView::rebuildCards() {
    // Taking an item out of the layout deletes neither the item nor its widget, so both are
    // disposed of here. The widget goes later, from the event loop, because the rebuild may have
    // been started by something that is still running in that card.
    while (QLayoutItem* item = m_cards->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // The positions run from 0 in the order of the model's list, which the keyChanged handler
    // relies on when it looks up a field's profile.
    for (int i = 0; i < m_model->profiles().size(); ++i) m_cards->addWidget(makeCard(i));
}

// The card is created without a parent and gets one when the caller adds it to the layout. The
// index must be valid for the model's present list.
QWidget* APIConfigurationView::makeCard(int index) {
    // A copy, since the model replaces its list on each change while the handlers connected below
    // live as long as the card.
    const CollectionAIModelProfile profile = m_model->profiles().at(index);
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("card"));
    card->setProperty("profileId", profile.id);
    const Theme theme = Theme::of(this);
    // Labels are frames too in Qt, so a rule for QFrame alone would also draw this border around
    // the texts inside; the object name limits it to the card.
    card->setStyleSheet(QStringLiteral("QFrame#card { background: %1; border: 1px solid %2; border-radius: 14px; }")
                            .arg(theme.css(Role::Panel, 0.88), theme.css(Role::Brand, 0.15)));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(Look::cardInset, Look::cardInset, Look::cardInset, Look::cardInset);
    layout->setSpacing(Look::cardSpacing);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(symbolTile(APIConfigurationModel::tileSymbol(profile.provider), Look::tileSize, false, card));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* name = new QLabel(profile.name, card);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    texts->addWidget(name);
    auto* detail = secondary(profile.provider + QStringLiteral(" · ") + profile.model, card);
    detail->setFont(QFont(QStringLiteral("monospace")));
    texts->addWidget(detail);
    auto* pricing = new ElidedLabel(profile.pricingHelp(), card);
    pricing->setObjectName(QStringLiteral("pricing"));
    // Named: a cut price line shows its whole text in a tool tip, which would take a bare rule too.
    pricing->setStyleSheet(QStringLiteral("#pricing { %1 }").arg(secondaryStyle(card)));
    // The width hint is ignored, so a long price line is cut to the room there is and does not
    // widen the card.
    pricing->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    texts->addWidget(pricing);
    top->addLayout(texts, 1);

    auto* key = new QLineEdit(card);
    key->setObjectName(QStringLiteral("keyField"));
    // Read back by the keyChanged handler to find this field's profile.
    key->setProperty("profileIndex", index);
    key->setPlaceholderText(keyPlaceholder);
    key->setAccessibleName(QStringLiteral("API key of ") + isolatedText(profile.name));
    key->setEchoMode(QLineEdit::Password);
    key->setMinimumWidth(Look::keyFieldMinWidth);
    key->setMaximumWidth(Look::keyFieldWidth);
    // A locked keyring may wait for its unlock prompt: the field says it is loading meanwhile.
    if (const auto known = m_model->knownKey(profile)) {
        key->setText(*known);
    } else {
        // Set before the request goes out; the keyChanged that answers it fills the field and puts
        // the usual placeholder back.
        showKeyLoading(key, true);
        m_model->readKey(profile.keyAccount);
    }
    top->addWidget(key);
    // textEdited comes only from the user's editing, not from setText, so a key filled in by the
    // keyChanged handler is not written to the keyring again.
    connect(key, &QLineEdit::textEdited, this, [this, key, profile](const QString& text) {
        // setKey emits keyChanged before it returns, and the handler must not overwrite this field
        // in the middle of an edit. The rollback restores the earlier value on leaving the
        // function.
        const QScopedValueRollback<QLineEdit*> typing(m_typing, key);
        // Runs on each edit, so emptying the field deletes the stored key. The result can be
        // ignored because a refusal reaches the status line through messageChanged.
        m_model->setKey(profile, text);
    });

    // The starter profile gets no button, and this is what keeps it in the list, as the model's
    // remove() takes any id.
    if (APIConfigurationModel::canRemove(profile)) {
        auto* trash = new QToolButton(card);
        trash->setObjectName(QStringLiteral("removeButton"));
        trash->setProperty("symbol", QStringLiteral("trash"));
        trash->setAccessibleName(QStringLiteral("Remove ") + isolatedText(profile.name));
        trash->setToolTip(QStringLiteral("Remove"));
        trash->setIcon(symbolIcon(QStringLiteral("trash"), theme.color(Role::Danger), Look::buttonSymbol));
        trash->setAutoRaise(true);
        top->addWidget(trash);
        const QString id = profile.id;
        // Queued: the click must finish before the card that holds the button is rebuilt.
        connect(trash, &QToolButton::clicked, this, [this, id] { m_model->remove(id); }, Qt::QueuedConnection);
    }
    layout->addLayout(top);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(Look::billingRowIndent, 0, 0, 0);
    auto* billing = new QPushButton(QStringLiteral("Open billing"), card);
    billing->setProperty("symbol", QStringLiteral("creditcard"));
    billing->setIcon(symbolIcon(QStringLiteral("creditcard"), theme.color(Role::BrandInk), Look::buttonSymbol));
    connect(billing, &QPushButton::clicked, this, [this, profile] { m_model->openBilling(profile); });
    bottom->addWidget(billing);
    bottom->addWidget(secondary(QStringLiteral("Opens in Nubo Browser"), card));
    bottom->addStretch(1);
    layout->addLayout(bottom);
    return card;
}

}  // namespace nubo
