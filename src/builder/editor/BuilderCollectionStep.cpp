/*
 * Shows the collection picker, one card for each chosen collection and the media switch, all drawn
 * from the shared builder state. User input goes into the state through edit(); the state's
 * changed() signal then leads to refresh(), which brings the widgets in line again. refresh()
 * repeats its scan of the shortcuts only when its inputs differ, and rebuildCards() replaces the
 * cards only when the chosen collections or picks differ. Widgets are therefore a view of the
 * state and can be replaced at a rebuild, so no code should hold on to a card.
 */
#include "builder/editor/BuilderCollectionStep.h"

#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/BuilderCollectionsModel.h"
#include "builder/editor/BuilderEditorWidgets.h"
#include "builder/editor/CollectionMultiSelectDropdown.h"
#include "core/BuiltInCollections.h"
#include "core/CountText.h"
#include "ui/IsolatedText.h"
#include "ui/Mnemonics.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace nubo {

using namespace builderEditorWidgets;
namespace model = builderCollections;

namespace {
const QString middleDot = QStringLiteral("   ·   ");
}

// Members are initialised in the order the class declares them: m_cardsArea has to stay declared
// before m_cards, whose layout is installed on it.
BuilderCollectionStep::BuilderCollectionStep(AIUtilityBuilderState& state, const BuilderEditorHost& host,
                                             QWidget* parent)
    : QWidget(parent), m_state(state), m_host(host), m_dropdown(new CollectionMultiSelectDropdown(this)),
      m_cardsArea(new QWidget(this)), m_cards(new QVBoxLayout(m_cardsArea)),
      m_mediaSwitch(new QCheckBox(QStringLiteral("Use selected shortcuts’ images as prompt references"), this)),
      m_mediaNote(note(QStringLiteral("Nubo will attach up to 3 selected images when generating an image. Other media "
                                      "stays linked to its shortcut and is shown in preview."),
                       this)),
      m_footer(note(QString(), this)) {
    auto* column = new QVBoxLayout(this);
    auto* title = heading(QStringLiteral("2 · Collection information"), 15, this);
    title->setToolTip(QStringLiteral("Collection (Shortcuts): expandable libraries of saved snippets, clauses, styles, "
                                     "data, and media. Pick records to include their expanded contents in the "
                                     "preview and generation."));
    column->addWidget(title);
    column->addWidget(note(QStringLiteral("Choose one or more collections and the saved shortcuts this action can use. "
                                          "Their expanded text and attached media appear in the live preview; the "
                                          "selected data is passed to generation when needed."),
                           this));
    column->addWidget(m_dropdown);
    m_cards->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_cardsArea);
    column->addWidget(m_mediaSwitch);
    column->addWidget(m_mediaNote);
    column->addWidget(m_footer);

    // The handlers only edit the state and leave the widgets to refresh(), so a change made
    // elsewhere takes the same path as one made here.
    connect(m_dropdown, &CollectionMultiSelectDropdown::selectionChanged, this, [this](const QSet<QString>& chosen) {
        m_state.edit([&](BuilderEditorValues& v) { v.selectedCollections = chosen; });
    });
    connect(m_dropdown, &CollectionMultiSelectDropdown::createRequested, this, [this](const QString& name) {
        // The host callbacks are optional, hence the tests. This one runs before the state is
        // edited, so the host hears of the new collection before it is selected here.
        if (m_host.onEnsureCollections) m_host.onEnsureCollections({name});
        m_state.edit([&](BuilderEditorValues& v) { model::addCreatedCollection(v, name); });
    });
    connect(m_dropdown, &CollectionMultiSelectDropdown::openBuilderRequested, this, [this] {
        if (m_host.onOpenCollectionBuilder) m_host.onOpenCollectionBuilder();
    });
    connect(m_mediaSwitch, &QCheckBox::toggled, this, [this](bool on) {
        m_state.edit([&](BuilderEditorValues& v) { v.includeSelectedMediaAsReference = on; });
    });
    // The direct call fills the widgets for the first time, since the state may not signal until
    // something is edited.
    connect(&m_state, &AIUtilityBuilderState::changed, this, &BuilderCollectionStep::refresh);
    refresh();
}

// Relies on the object name and the "collection" property that buildCard() sets; null for a
// collection that has no card.
QWidget* BuilderCollectionStep::card(const QString& collection) const {
    for (auto* card : m_cardsArea->findChildren<QWidget*>(QStringLiteral("builderCard")))
        if (card->property("collection").toString() == collection) return card;
    return nullptr;
}

// Runs after each change of the state, including each character typed into an alias field, so it
// has to stay cheap.
void BuilderCollectionStep::refresh() {
    const auto& v = m_state.values();
    const auto clips = m_state.clips();
    // The data pointer and the length stand for the whole list, as comparing every shortcut would
    // cost about as much as the scan. The initial count of -1 matches no list, so the first call
    // always scans.
    if (clips.constData() != m_scan.clipsData || clips.size() != m_scan.clipsCount ||
        v.collectionsText != m_scan.collectionsText || v.selectedRecordIDs != m_scan.picks) {
        m_scan.clipsData = clips.constData();
        m_scan.clipsCount = clips.size();
        m_scan.collectionsText = v.collectionsText;
        m_scan.picks = v.selectedRecordIDs;
        m_scan.options = model::collectionOptions(v, clips);
        const auto picked = model::selectedSourceRecords(v, clips);
        // Only picked records count: a file attached to an unpicked shortcut does not bring up the
        // media switch.
        m_scan.pickedMedia =
            std::any_of(picked.begin(), picked.end(), [](const Clip& c) { return !c.files.isEmpty(); });
    }
    const auto count = v.selectedCollections.size();
    m_dropdown->setTitle(count == 0 ? QStringLiteral("Select one or more collections")
                                    : countText(count, QStringLiteral("collection")) + QStringLiteral(" selected"));
    m_dropdown->setOptions(m_scan.options);
    // Set only on a difference, so a choice that came from the dropdown itself is not pushed back
    // into it.
    if (m_dropdown->selection() != v.selectedCollections) m_dropdown->setSelection(v.selectedCollections);
    rebuildCards();
    // Hiding the switch does not clear its value, which is there again once a record with media is
    // picked.
    m_mediaSwitch->setVisible(m_scan.pickedMedia);
    m_mediaNote->setVisible(m_scan.pickedMedia);
    // A changed check mark emits toggled(), whose handler writes to the state; here it writes the
    // value the state already holds.
    if (m_mediaSwitch->isChecked() != v.includeSelectedMediaAsReference)
        m_mediaSwitch->setChecked(v.includeSelectedMediaAsReference);
    m_footer->setText(countText(count, QStringLiteral("source collection")) +
                      QStringLiteral(" · shortcut text and media appear in the live preview."));
}

void BuilderCollectionStep::rebuildCards() {
    const auto& v = m_state.values();
    // A set has no fixed order, so both lists are sorted; otherwise the same choice could give a
    // different key and rebuild the cards for nothing.
    QStringList names(v.selectedCollections.begin(), v.selectedCollections.end());
    std::sort(names.begin(), names.end());
    QStringList picks(v.selectedRecordIDs.begin(), v.selectedRecordIDs.end());
    std::sort(picks.begin(), picks.end());
    // Collections B and A with pick X give "A", a line break, "B", the separator and "X". The
    // aliases are not part of the key: typing one edits the state, and a rebuild would destroy the
    // field being typed in.
    const auto shown = names.join(u'\n') + u'\x1f' + picks.join(u',');
    if (shown == m_cardsShown) {
        // Only the aliases may have changed; fields being typed in keep their text.
        for (const auto& name : names)
            if (auto* field = m_cardsArea->findChild<QLineEdit*>(QStringLiteral("alias:") + name))
                showText(field, v.collectionValues.value(name));
        return;
    }
    m_cardsShown = shown;
    // A record picked from a card's menu rebuilds the cards under the keyboard.
    const int focused = focusedItem(m_cards);
    clearLayout(m_cards);
    m_cardsArea->setVisible(!names.isEmpty());
    if (!names.isEmpty()) {
        auto* line = new QFrame(m_cardsArea);
        line->setFrameShape(QFrame::HLine);
        m_cards->addWidget(line);
        m_cards->addWidget(heading(QStringLiteral("Choose records from each collection"), 12, m_cardsArea));
        // Fetched once for all names, so the shortcuts are walked a single time; value() below
        // gives an empty list for a collection without records.
        const auto records = model::collectionRecords(m_state.clips(), names);
        for (const auto& name : names) m_cards->addWidget(buildCard(name, records.value(name)));
    }
    // The focus goes back to the same position in the new layout, aimed at the button that chooses
    // records.
    if (focused >= 0) refocusItem(m_cards, focused, QStringLiteral("chooseRecords"), m_dropdown);
}

// The card is a snapshot: its check marks, counts and summary are worked out here once, and a new
// pick shows because it causes a rebuild.
QWidget* BuilderCollectionStep::buildCard(const QString& collection, const QList<Clip>& records) {
    const auto theme = Theme::of(this);
    const auto& v = m_state.values();
    auto* card = new QFrame(m_cardsArea);
    // The style sheet below selects by this name. QLabel is a QFrame as well, so a plain QFrame
    // rule would draw the border around each label in the card.
    card->setObjectName(QStringLiteral("builderCard"));
    card->setProperty("collection", collection);
    card->setAccessibleName(isolatedText(collection));
    card->setStyleSheet(QStringLiteral("QFrame#builderCard { background: %1; border: 1px solid %2; border-radius: 8px; }")
                            .arg(theme.css(theme.color(Theme::Role::Brand, 0.04)), theme.css(Theme::Role::Separator)));
    auto* column = new QVBoxLayout(card);

    // Follows the order of `records`, which is sorted by name. The media count adds up files, not
    // records: two picks with 2 and 1 files give 3.
    QList<Clip> picked;
    int mediaCount = 0;
    for (const auto& clip : records) {
        if (!v.selectedRecordIDs.contains(model::idText(clip))) continue;
        picked << clip;
        mediaCount += clip.files.size();
    }

    auto* header = new QHBoxLayout;
    auto* symbol = new QLabel(card);
    symbol->setPixmap(symbolIcon(collectionSymbol(collection), theme.named(collectionAccent(collection)), 18).pixmap(18));
    header->addWidget(symbol);
    header->addWidget(heading(collection, 11, card));
    header->addWidget(note(countText(records.size(), QStringLiteral("record")), card));
    header->addStretch(1);
    auto* menuButton = new QToolButton(card);
    menuButton->setObjectName(QStringLiteral("chooseRecords"));
    menuButton->setText(picked.isEmpty() ? QStringLiteral("Choose shortcuts")
                                         : QStringLiteral("%1 selected").arg(picked.size()));
    menuButton->setIcon(symbolIcon(QStringLiteral("list.bullet.rectangle.portrait"), theme.color(Theme::Role::BrandInk), 16));
    menuButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    // The button is the menu's parent because setMenu() does not take ownership; this way the menu
    // goes away with its card.
    auto* menu = new QMenu(menuButton);
    if (records.isEmpty()) {
        menu->addAction(QStringLiteral("No shortcuts in this collection yet"))->setEnabled(false);
    } else {
        // Each action keeps its own copy of the clip and the collection name, since `records` is
        // gone by the time the menu is used. The label is escaped because an "&" in a name would
        // otherwise turn into a keyboard mnemonic.
        for (const auto& clip : records) {
            const bool on = v.selectedRecordIDs.contains(model::idText(clip));
            menu->addAction(symbolIcon(on ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                                       theme.color(Theme::Role::BrandInk), 16),
                            escapeMnemonics(model::shownCode(clip) + QStringLiteral(" · ") + clip.name), this, [this, clip, collection] {
                                m_state.edit([&](BuilderEditorValues& values) { model::toggleRecord(values, clip, collection); });
                                // Comes after the edit, so that the new picks are the ones stored.
                                m_state.storeSelectedRecords();
                            });
        }
        menu->addSeparator();
        menu->addAction(symbolIcon(QStringLiteral("xmark.circle"), theme.color(Theme::Role::Text), 16),
                        QStringLiteral("Clear this collection selection"), this, [this, collection] {
                            // Picks are one set of IDs for all collections, so clearing here also
                            // unpicks a record that another chosen collection shows.
                            const auto clips = m_state.clips();
                            m_state.edit([&](BuilderEditorValues& values) {
                                model::clearCollectionPicks(values, clips, collection);
                            });
                            m_state.storeSelectedRecords();
                        });
    }
    menuButton->setMenu(menu);
    header->addWidget(menuButton);
    column->addLayout(header);

    if (picked.isEmpty()) {
        column->addWidget(note(QStringLiteral("Pick one or more shortcuts for the live preview and template data."), card));
    } else {
        QStringList items;
        for (const auto& clip : picked) items << model::shownCode(clip) + QStringLiteral("  ") + clip.name;
        auto* summary = new QLabel(items.join(middleDot), card);
        summary->setWordWrap(true);
        // Room for two lines and 4 pixels; a longer list of picks is cut off instead of stretching
        // the card.
        summary->setMaximumHeight(summary->fontMetrics().lineSpacing() * 2 + 4);
        column->addWidget(summary);
        if (mediaCount > 0)
            column->addWidget(note(countText(mediaCount, QStringLiteral("attached media file")) + QStringLiteral(" · available as generation references"), card));
    }

    auto* aliasRow = new QHBoxLayout;
    aliasRow->addWidget(new QLabel(QStringLiteral("Command alias"), card));
    auto* alias = new QLineEdit(v.collectionValues.value(collection), card);
    // rebuildCards() finds the field by this name to update its text without a rebuild, so the two
    // spellings must match.
    alias->setObjectName(QStringLiteral("alias:") + collection);
    alias->setPlaceholderText(QStringLiteral("e.g. mad"));
    alias->setAccessibleName(QStringLiteral("Command alias for ") + isolatedText(collection));
    // textEdited fires for typing only, so text set by rebuildCards() does not come back as
    // another edit.
    connect(alias, &QLineEdit::textEdited, this, [this, collection](const QString& text) {
        m_state.edit([&](BuilderEditorValues& values) { values.collectionValues.insert(collection, text); });
    });
    aliasRow->addWidget(alias, 1);
    // Beside the field on one line: wrapped, the narrow window folds it into a
    // column under the field's height.
    QLabel* aliasNote = note(QStringLiteral("used in shortcut code"), card);
    aliasNote->setWordWrap(false);
    aliasRow->addWidget(aliasNote);
    column->addLayout(aliasRow);
    return card;
}

}  // namespace nubo
