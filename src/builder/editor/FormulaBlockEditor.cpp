/*
 * Lets the user put together a command from blocks: a palette of draggable chips, a canvas with
 * one row per block in the current order, and coloured previews of the command and its formulas.
 * Drops, menu choices and buttons do not move widgets; they change the order held in the shared
 * builder state, mostly through formulaOrder functions. The state's changed signal then runs
 * refresh, which compares the new palette, order and collections with those last shown and
 * rebuilds the parts that differ. Drag events and the canvas painting go through one event filter,
 * since the canvas and rows are plain frames.
 */
#include "builder/editor/FormulaBlockEditor.h"

#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/BuilderCollectionsModel.h"
#include "builder/editor/BuilderEditorWidgets.h"
#include "builder/editor/FormulaOrderModel.h"
#include "ui/Mnemonics.h"
#include "ui/SidewaysWheel.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace nubo {

using namespace builderEditorWidgets;

namespace {

constexpr int canvasMinimumHeight = 78;
constexpr int emptyTextHeight = 64;

// Marks a row frame with its place in the order.
constexpr const char* rowIndexProperty = "formulaRowIndex";

// Turns a drag into the list the drop methods take. The whole text becomes a single block without
// being split, and a drag without text gives an empty list.
QStringList droppedBlocks(const QMimeData* data) {
    if (!data || !data->hasText()) return {};
    return {data->text()};
}

QString escaped(const QString& text) { return text.toHtmlEscaped(); }

}  // namespace

// The title is what the user reads, while the block is the text a drag carries, so the drop side
// receives the block and never its title.
FormulaBlockChip::FormulaBlockChip(const QString& block, const QString& title, bool draggable, QWidget* parent)
    : QLabel(title, parent), m_block(block), m_draggable(draggable) {
    const auto theme = Theme::of(parent);
    setAccessibleName(title);
    setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 10px; padding: 3px 9px; "
                                 "font-weight: 600; }")
                      .arg(theme.css(theme.color(Theme::Role::Brand, 0.08)), theme.css(theme.color(Theme::Role::Brand, 0.35))));
    if (draggable) setCursor(Qt::OpenHandCursor);
}

void FormulaBlockChip::mousePressEvent(QMouseEvent* event) {
    // Kept so that mouseMoveEvent can measure how far the pointer has gone since the press.
    m_pressAt = event->position().toPoint();
    QLabel::mousePressEvent(event);
}

// A drag begins only after the pointer has travelled the platform's start distance with the left
// button down, so a slightly shaky click is not taken for one. With a distance of 10, moving 6
// across and 3 down is not enough, but 6 and 4 is.
void FormulaBlockChip::mouseMoveEvent(QMouseEvent* event) {
    if (!m_draggable || !(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return QLabel::mouseMoveEvent(event);
    auto* data = new QMimeData;
    data->setText(m_block);
    // The drag takes over the mime data, and Qt deletes the drag object when it is done, so
    // neither is deleted here.
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(grab());
    // Returns when the drag has ended. The result is not used: the chip does not remove itself
    // after a move, as changing the order is left to the place that took the drop.
    drag->exec(Qt::MoveAction | Qt::CopyAction);
}

// The palette is created without a parent because the scroll area becomes its owner further down.
// Rows and chips are not made here but in refresh, which runs at the end and again on each state
// change.
FormulaBlockEditor::FormulaBlockEditor(AIUtilityBuilderState& state, const BuilderEditorHost& host, QWidget* parent)
    : QFrame(parent), m_state(state), m_host(host), m_palette(new QWidget), m_paletteRow(new QHBoxLayout(m_palette)),
      m_canvas(new QFrame(this)), m_rows(new QVBoxLayout(m_canvas)), m_command(new QLabel(this)),
      m_formulas(new QLabel(this)) {
    const auto theme = Theme::of(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->addWidget(heading(QStringLiteral("Available blocks"), 9, this));
    header->addWidget(note(QStringLiteral("Drag into the expression"), this));
    header->addStretch(1);
    auto* reset = m_reset = new QToolButton(this);
    reset->setText(QStringLiteral("Reset"));
    reset->setIcon(symbolIcon(QStringLiteral("arrow.counterclockwise"), theme.color(Theme::Role::BrandInk), 14));
    reset->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    reset->setAutoRaise(true);
    connect(reset, &QToolButton::clicked, this, [this] {
        m_state.edit([&](BuilderEditorValues& v) { formulaOrder::reset(v, m_state.name(), m_state.defaults()); });
    });
    header->addWidget(reset);
    column->addLayout(header);

    m_paletteRow->setContentsMargins(0, 0, 0, 0);
    m_paletteRow->setSpacing(8);
    auto* paletteScroll = new QScrollArea(this);
    paletteScroll->setWidget(m_palette);
    paletteScroll->setWidgetResizable(true);
    paletteScroll->setFrameShape(QFrame::NoFrame);
    // Both scroll bars are hidden to keep the palette a single low strip, so the wheel handler
    // installed below is what brings chips beyond the edge into view.
    paletteScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    paletteScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollSidewaysWithWheel(paletteScroll);
    paletteScroll->setFixedHeight(36);
    column->addWidget(paletteScroll);

    m_canvas->setAccessibleName(QStringLiteral("Command blocks"));
    m_canvas->setAcceptDrops(true);
    m_canvas->setMinimumHeight(canvasMinimumHeight);
    // The canvas is a plain QFrame with no event handlers of its own, so its drops and its
    // painting are handled in eventFilter.
    m_canvas->installEventFilter(this);
    m_rows->setContentsMargins(10, 10, 10, 10);
    m_rows->setSpacing(8);
    column->addWidget(m_canvas);

    for (auto* label : {m_command, m_formulas}) {
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setFont(monospaced(label->font()));
        column->addWidget(label);
    }
    // The command is coloured by the editor, around names it has escaped.
    m_command->setTextFormat(Qt::RichText);
    // Formulas are shown as typed; plain text keeps a character such as "<" from being read as
    // markup.
    m_formulas->setTextFormat(Qt::PlainText);
    auto* legend = new QHBoxLayout;
    legend->setSpacing(10);
    const std::pair<const char*, const char*> entries[] = {{"Action", "bolt.fill"}, {"Collection", "folder.fill"},
                                                           {"Formula", "function"}, {"Variable", "character.cursor.ibeam"},
                                                           {"Output", "doc.text"}};
    // Matched to the entries above by index, so both arrays and the loop count have to change
    // together. They repeat the colours refresh gives to the preview pieces and the formula lines,
    // which is what makes the legend fit.
    const QColor colours[] = {theme.named(AccentColor::blue), theme.named(AccentColor::pink), theme.named(AccentColor::green),
                              theme.color(Theme::Role::Text), theme.color(Theme::Role::Danger)};
    for (int i = 0; i < 5; ++i) {
        auto* item = new QToolButton(this);
        item->setText(QLatin1String(entries[i].first));
        item->setIcon(symbolIcon(QLatin1String(entries[i].second), colours[i], 12));
        item->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        item->setAutoRaise(true);
        // The legend is built from tool buttons for their icon and text, but nothing is connected
        // to them, so they are kept out of the tab order.
        item->setFocusPolicy(Qt::NoFocus);
        item->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 10pt; font-weight: 600; border: none; }")
                                .arg(Theme::css(colours[i])));
        legend->addWidget(item);
    }
    legend->addStretch(1);
    column->addLayout(legend);

    connect(&m_state, &AIUtilityBuilderState::changed, this, &FormulaBlockEditor::refresh);
    refresh();
}

// Runs each time the widget is shown, not just the first time, so coming back to the editor loads
// the order again.
void FormulaBlockEditor::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    // The stored order takes effect when the block editor comes into view.
    m_state.edit([&](BuilderEditorValues& v) { formulaOrder::load(v, m_state.name(), m_state.defaults()); });
}

// Serves the canvas and all the rows. Only row frames carry the index property, so a valid value
// tells a row from the canvas and also says which row it is. Returning true ends the handling of
// an event here; anything not dealt with goes on to QFrame.
bool FormulaBlockEditor::eventFilter(QObject* watched, QEvent* event) {
    // A whole row takes a drop, not only its chip: the handle, the space and
    // the remove button pass it up to the row. The canvas takes the rest.
    const QVariant row = watched->property(rowIndexProperty);
    if (row.isValid() || watched == m_canvas) {
        if (event->type() == QEvent::DragEnter) {
            auto* enter = static_cast<QDragEnterEvent*>(event);
            // Drags without text are left unaccepted, as droppedBlocks could make nothing of them.
            if (enter->mimeData()->hasText()) enter->acceptProposedAction();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            const auto blocks = droppedBlocks(drop->mimeData());
            // The drop is accepted only if the order took the block, so the drag source can tell a
            // refused drop from a successful one.
            if (row.isValid() ? dropOnRow(row.toInt(), blocks) : dropOnCanvas(blocks)) drop->acceptProposedAction();
            else drop->ignore();
            return true;
        }
    }
    if (watched == m_canvas) {
        // Paints the tinted background and dashed outline in place of the frame's own painting,
        // which returning true suppresses. The rows are child widgets and still paint themselves
        // on top.
        if (event->type() == QEvent::Paint) {
            const auto theme = Theme::of(m_canvas);
            QPainter painter(m_canvas);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(QRectF(m_canvas->rect()).adjusted(1, 1, -1, -1), 12, 12);
            painter.fillPath(path, theme.color(Theme::Role::Brand, 0.05));
            QPen pen(theme.color(Theme::Role::Brand, 0.45), 1);
            pen.setDashPattern({6, 4});
            painter.setPen(pen);
            painter.drawPath(path);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

bool FormulaBlockEditor::dropOnRow(int index, const QStringList& blocks) {
    return m_state.moveFormulaBlock(blocks, index);
}

// The answer is set inside the callback and read after edit, so this depends on edit running the
// callback before it returns.
bool FormulaBlockEditor::dropOnCanvas(const QStringList& blocks) {
    bool taken = false;
    m_state.edit([&](BuilderEditorValues& v) {
        taken = formulaOrder::appendDropped(v, m_state.name(), m_state.defaults(), blocks);
    });
    return taken;
}

// Selects a newly named collection, adds it to the collections text and puts it in the row, all
// within one edit so the three stay in step.
void FormulaBlockEditor::createCollectionForRow(int index) {
    QString name;
    m_state.edit([&](BuilderEditorValues& v) {
        // Counted before the insertion: with two collections selected the name is "Collection 3".
        name = QStringLiteral("Collection %1").arg(v.selectedCollections.size() + 1);
        v.selectedCollections.insert(name);
        v.collectionsText = v.collectionsText.isEmpty() ? name : v.collectionsText + QStringLiteral(", ") + name;
        formulaOrder::replaceCollection(v, m_state.name(), m_state.defaults(), index, name);
    });
    // Called after the edit, when the state already holds the name. The host may leave this
    // callback unset.
    if (m_host.onEnsureCollections) m_host.onEnsureCollections({name});
}

// Joins the same pieces that refresh colours, so it gives the command as plain text without the
// markup.
QString FormulaBlockEditor::commandPreviewText() const {
    QString text;
    for (const auto& piece : formulaCommandPreview(m_state.values())) text += piece.text;
    return text;
}

// Builds the row for one place in the order. The handlers capture the index and not the block, so
// a row is valid only while the order stays the same; refresh replaces the rows when it changes. A
// collection block gets a button with a menu for swapping the collection, while other blocks get a
// draggable chip.
QWidget* FormulaBlockEditor::buildRow(const QString& block, int index) {
    const auto theme = Theme::of(this);
    const auto& v = m_state.values();
    auto* row = new QFrame(m_canvas);
    row->setObjectName(QStringLiteral("formulaRow"));
    // eventFilter reads this to learn where a drop landed, so it has to equal the row's place in
    // the order.
    row->setProperty(rowIndexProperty, index);
    row->setAcceptDrops(true);
    row->installEventFilter(this);
    row->setStyleSheet(QStringLiteral("QFrame#formulaRow { background: %1; border: 1px solid %2; border-radius: 9px; }")
                           .arg(theme.css(theme.color(Theme::Role::Panel, 0.65)), theme.css(theme.color(Theme::Role::Brand, 0.25))));
    auto* line = new QHBoxLayout(row);
    line->setSpacing(8);
    auto* handle = new QLabel(row);
    handle->setPixmap(symbolIcon(QStringLiteral("line.3.horizontal"), theme.color(Theme::Role::SecondaryText), 14).pixmap(14));
    line->addWidget(handle);
    const auto title = formulaBlockTitle(v, block);
    if (block.startsWith(formulaBlocks::collection)) {
        auto* button = new QToolButton(row);
        // The visible text is escaped so that an "&" in a name is shown and not taken as a
        // shortcut mark; the accessible name gets the title unescaped.
        button->setText(escapeMnemonics(title));
        button->setAccessibleName(title);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setAutoRaise(true);
        auto* menu = new QMenu(button);
        // The options are read when the row is built, not when the menu opens. Each action keeps
        // the unescaped name, so the edit receives the real collection name and not the menu text.
        for (const auto& name : builderCollections::collectionOptions(v, m_state.clips()))
            menu->addAction(escapeMnemonics(name), this, [this, index, name] {
                m_state.edit([&](BuilderEditorValues& values) {
                    formulaOrder::replaceCollection(values, m_state.name(), m_state.defaults(), index, name);
                });
            });
        menu->addAction(symbolIcon(QStringLiteral("folder.badge.plus"), theme.color(Theme::Role::Text), 14),
                        QStringLiteral("Create collection…"), this, [this, index] { createCollectionForRow(index); });
        menu->addSeparator();
        menu->addAction(symbolIcon(QStringLiteral("sparkles"), theme.color(Theme::Role::Text), 14),
                        QStringLiteral("Open Collection Builder"), this, [this] {
                            if (m_host.onOpenCollectionBuilder) m_host.onOpenCollectionBuilder();
                        });
        // With the instant popup mode set above, a click opens this menu straight away, and the
        // button needs no click handler.
        button->setMenu(menu);
        line->addWidget(button);
    } else {
        line->addWidget(new FormulaBlockChip(block, title, true, row));
    }
    line->addStretch(1);
    auto* remove = new QToolButton(row);
    remove->setIcon(symbolIcon(QStringLiteral("xmark.circle.fill"), theme.color(Theme::Role::SecondaryText), 16));
    remove->setToolTip(QStringLiteral("Remove block from the expression"));
    remove->setAccessibleName(QStringLiteral("Remove %1 from the expression").arg(title));   // which row it takes away
    remove->setObjectName(QStringLiteral("removeBlock"));
    remove->setAutoRaise(true);
    connect(remove, &QToolButton::clicked, this, [this, index] {
        m_state.edit([&](BuilderEditorValues& values) {
            formulaOrder::remove(values, m_state.name(), m_state.defaults(), index);
        });
    });
    line->addWidget(remove);
    return row;
}

// Runs on every state change, so it rebuilds chips and rows only when what they show has changed
// and leaves them alone otherwise. The two preview labels are cheap and are set again on each
// call.
void FormulaBlockEditor::refresh() {
    const auto& v = m_state.values();
    const auto theme = Theme::of(this);
    QStringList chosen(v.selectedCollections.begin(), v.selectedCollections.end());
    // A set gives its names in no fixed order. Sorting makes equal selections give equal text, so
    // B and A compare the same as A and B and cause no needless rebuild.
    std::sort(chosen.begin(), chosen.end());
    const auto collections = chosen.join(u'\n');
    const auto tokens = formulaTokens(v);
    // The collections count as well as the tokens, because a chip's title is worked out from the
    // values and can change while its token stays the same.
    if (tokens != m_shownPalette || collections != m_shownCollections) {
        m_shownPalette = tokens;
        clearLayout(m_paletteRow);
        for (const auto& block : tokens) {
            auto* chip = new FormulaBlockChip(block, formulaBlockTitle(v, block), true, m_palette);
            m_paletteRow->addWidget(chip);
        }
        m_paletteRow->addStretch(1);
    }
    const auto order = effectiveFormulaOrder(v);
    if (order != m_shownRows || collections != m_shownCollections) {
        m_shownRows = order;
        // Noted before the rows are cleared, so that focus can be put back near the same place
        // after, for example, a block was removed with the keyboard.
        const int focused = focusedItem(m_rows);
        clearLayout(m_rows);
        // An empty order gets a hint in place of rows, so the canvas still says what to drop
        // there.
        if (order.isEmpty()) {
            auto* empty = note(QStringLiteral("Drop Action, Collection, or Variable blocks here"), m_canvas);
            empty->setAlignment(Qt::AlignCenter);
            empty->setMinimumHeight(emptyTextHeight);
            m_rows->addWidget(empty);
        }
        for (int i = 0; i < order.size(); ++i) m_rows->addWidget(buildRow(order.at(i), i));
        if (focused >= 0) refocusItem(m_rows, focused, QStringLiteral("removeBlock"), m_reset);
    }
    // Stored after both comparisons on purpose. Setting it in the palette step would make the row
    // check see no change, and the rows would keep their old collection titles and menus.
    m_shownCollections = collections;

    using Kind = FormulaPreviewPiece::Kind;
    QString html;
    for (const auto& piece : formulaCommandPreview(v)) {
        QColor colour;
        // Label and separator pieces share the muted colour; the other kinds use the colours of
        // the legend.
        switch (piece.kind) {
        case Kind::Label:
        case Kind::Separator: colour = theme.color(Theme::Role::SecondaryText); break;
        case Kind::Action: colour = theme.named(AccentColor::blue); break;
        case Kind::Collection: colour = theme.named(AccentColor::pink); break;
        case Kind::Variable: colour = theme.color(Theme::Role::Text); break;
        case Kind::Output: colour = theme.color(Theme::Role::Danger); break;
        }
        // The label shows rich text, so each piece is escaped before it is wrapped. Both values go
        // into one arg call, which fills the places together; a piece containing "%1" is therefore
        // not filled in again.
        html += QStringLiteral("<span style=\"color:%1\">%2</span>").arg(Theme::css(colour), escaped(piece.text));
    }
    m_command->setText(html);
    const auto lines = formulaLinesPreview(v);
    // Hidden when there are no formula lines, so that no blank line is left under the command.
    m_formulas->setVisible(!lines.isEmpty());
    m_formulas->setText(lines);
    m_formulas->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(theme.named(AccentColor::green))));
}

}  // namespace nubo
