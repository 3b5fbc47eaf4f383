/*
 * Shows the workspace's duplicate results as two folding sections of cards under one folding
 * header. The workspace holds the results and the open state of the header and the shortcut
 * section; the collection section's open state lives in this view. Either workspace signal leads
 * to showState(), which sets counts and visibility and then has the open sections filled. Filling
 * is tied to the workspace's applied generation, so a section's cards are rebuilt when it is open
 * and its generation has moved on. Clicks on cards go back through the workspace or its edit
 * callback.
 */
#include "collections/DuplicateAnalyzerView.h"

#include "collections/CollectionLibraryWorkspace.h"
#include "collections/CollectionLook.h"
#include "core/CountText.h"
#include "ui/FocusRing.h"
#include "ui/IsolatedText.h"
#include "ui/MonospaceFont.h"
#include "ui/SheetLook.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace nubo {

namespace {

struct Look {
    static constexpr double caption = 8.5;
    static constexpr double small = 7;   // the 9-point texts
    static constexpr double badgeFill = 0.14;
    static constexpr double cardFill = 0.055;
    static constexpr int cardRadius = 8;
    static constexpr int cardPadding = 7;
    static constexpr int spacing = 6;
};

// Makes a header whose checked state means open. The caller sets the text and connects toggled;
// the button itself shows or hides nothing. The sheet removes the border, so the focus ring rule
// is appended to keep the keyboard's place visible.
QToolButton* disclosure(const QString& symbol, QWidget* parent) {
    const Theme theme = Theme::of(parent);
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setFont(collectionFont(Look::caption, QFont::DemiBold));
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; border-radius: 6px; }") +
                          focusRingRule(QStringLiteral("QToolButton"), collectionAccent(theme)));
    setSymbol(button, symbol, collectionAccent(theme), 14);
    return button;
}

// Returns the scroll area and hands the layout for its cards back through `cards`. That layout
// belongs to the inner widget, which the scroll area owns, so the caller must delete neither.
QScrollArea* sectionScroll(int maxHeight, QVBoxLayout*& cards, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    // Lets the inner widget follow the viewport's width, so the cards fill the column and their
    // labels wrap to it.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A bar that is always present keeps the viewport's width the same whether the cards fit or
    // not.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumHeight(maxHeight);
    auto* list = new QWidget(scroll);
    cards = new QVBoxLayout(list);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(Look::spacing);
    // Cards stay together at the top instead of spreading over spare height.
    cards->setAlignment(Qt::AlignTop);
    scroll->setWidget(list);
    return scroll;
}

// An empty card in the accent tint; the caller adds the layout and shows the frame. The rule
// selects by object name, so the labels inside do not take on the background.
QFrame* card(QWidget* parent) {
    const Theme theme = Theme::of(parent);
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("duplicateCard"));
    frame->setStyleSheet(QStringLiteral("#duplicateCard { background: %1; border-radius: %2px; }")
                             .arg(Theme::css(tinted(collectionAccent(theme), Look::cardFill)))
                             .arg(Look::cardRadius));
    return frame;
}

// The section keeps the height of its cards, up to its limit, instead of
// yielding it to the collection list below.
void fitSection(QScrollArea* scroll, int maxHeight) {
    // With a limit of 200, cards needing 90 give a minimum of 90, and cards needing 350 give 200
    // with the rest reached by scrolling. The hint leaves out hidden cards, so they must be shown
    // before this call.
    scroll->setMinimumHeight(std::min(scroll->widget()->sizeHint().height(), maxHeight));
}

}  // namespace

DuplicateAnalyzerView::DuplicateAnalyzerView(CollectionLibraryWorkspace& workspace, QWidget* parent)
    : QWidget(parent), m_workspace(workspace) {
    const Theme theme = Theme::of(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Look::spacing);

    auto* headerRow = new QHBoxLayout;
    m_header = disclosure(QStringLiteral("doc.on.doc.fill"), this);
    m_header->setText(QStringLiteral("Duplicate analyser"));
    m_header->setObjectName(QStringLiteral("duplicateAnalyzerHeader"));
    m_badge = capsuleBadge(QStringLiteral("0"), theme.color(Theme::Role::Warning), Look::badgeFill, 8, 7, 1, this);
    m_badge->setObjectName(QStringLiteral("duplicateBadge"));
    headerRow->addWidget(m_header);
    headerRow->addStretch();
    headerRow->addWidget(m_badge);
    column->addLayout(headerRow);
    // The click goes to the workspace, not to the body: showState() opens or closes the body when
    // the workspace reports the change.
    connect(m_header, &QToolButton::toggled, &m_workspace, &CollectionLibraryWorkspace::setShowDuplicateAnalyzer);

    m_body = new QWidget(this);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(Look::spacing);
    m_shortcutToggle = disclosure(QStringLiteral("text.duplicate"), m_body);
    m_shortcutToggle->setObjectName(QStringLiteral("repeatedShortcutsToggle"));
    m_shortcutEmpty = captionLabel(QStringLiteral("No repeated shortcut codes found."), m_body, true, Look::caption);
    m_shortcutScroll = sectionScroll(shortcutSectionMaxHeight, m_shortcutCards, m_body);
    m_collectionToggle = disclosure(QStringLiteral("folder.fill"), m_body);
    m_collectionToggle->setObjectName(QStringLiteral("identicalCollectionsToggle"));
    m_collectionEmpty = captionLabel(QStringLiteral("No identical collection contents found."), m_body, true, Look::caption);
    m_collectionScroll = sectionScroll(collectionSectionMaxHeight, m_collectionCards, m_body);
    // The casts give the list one element type, which a braced list in a range-for needs. Its
    // order is the order on screen: toggle, empty message and cards of one section, then of the
    // other.
    for (QWidget* widget : {static_cast<QWidget*>(m_shortcutToggle), static_cast<QWidget*>(m_shortcutEmpty),
                            static_cast<QWidget*>(m_shortcutScroll), static_cast<QWidget*>(m_collectionToggle),
                            static_cast<QWidget*>(m_collectionEmpty), static_cast<QWidget*>(m_collectionScroll)})
        body->addWidget(widget);
    column->addWidget(m_body);
    connect(m_shortcutToggle, &QToolButton::toggled, &m_workspace,
            &CollectionLibraryWorkspace::setShowDuplicateShortcutSection);
    // This open state is the view's own, so no workspace signal follows the click and showState()
    // has to be called here.
    connect(m_collectionToggle, &QToolButton::toggled, this, [this](bool expanded) {
        m_identicalExpanded = expanded;
        showState();
    });

    connect(&m_workspace, &CollectionLibraryWorkspace::changed, this, &DuplicateAnalyzerView::showState);
    connect(&m_workspace, &CollectionLibraryWorkspace::contentChanged, this, &DuplicateAnalyzerView::showState);
    showState();
}

// Brings the widgets in line with the workspace. It may run often and for unrelated changes, so it
// sets texts and visibility directly and leaves the costly card building to the fill methods,
// which skip work already done.
void DuplicateAnalyzerView::showState() {
    const int repeats = m_workspace.duplicateShortcutRepeatCount();
    const int copies = m_workspace.duplicateCollectionCopyCount();
    // The badge adds both kinds: 3 repeated shortcuts and 2 collection copies show 5, also while
    // the analyser is closed.
    m_badge->setText(QString::number(repeats + copies));
    // setChecked() emits toggled on a change. Unblocked, the first two buttons would call back
    // into the workspace and the third would enter this method again.
    const QSignalBlocker headerBlock(m_header), shortcutBlock(m_shortcutToggle), collectionBlock(m_collectionToggle);
    m_header->setChecked(m_workspace.showDuplicateAnalyzer);
    m_body->setVisible(m_workspace.showDuplicateAnalyzer);
    m_shortcutToggle->setText(QStringLiteral("Repeated shortcuts · ") + QString::number(repeats));
    m_shortcutToggle->setChecked(m_workspace.showDuplicateShortcutSection);
    m_collectionToggle->setText(QStringLiteral("Identical collections · ") + QString::number(copies));
    m_collectionToggle->setChecked(m_identicalExpanded);
    // With the body hidden the sections may stay out of date; opening the analyser runs this
    // method again and brings them up to date.
    if (!m_workspace.showDuplicateAnalyzer) return;

    // Cards are built only while their section is open, and once per result.
    const bool shortcutsOpen = m_workspace.showDuplicateShortcutSection;
    const bool noShortcutGroups = m_workspace.duplicateShortcutGroups().isEmpty();
    // In an open section either the message or the card list is visible, not both; a closed
    // section hides the two of them.
    m_shortcutEmpty->setVisible(shortcutsOpen && noShortcutGroups);
    m_shortcutScroll->setVisible(shortcutsOpen && !noShortcutGroups);
    if (shortcutsOpen && !noShortcutGroups) fillShortcutCards();
    const bool noCollectionGroups = m_workspace.duplicateCollectionGroups().isEmpty();
    m_collectionEmpty->setVisible(m_identicalExpanded && noCollectionGroups);
    m_collectionScroll->setVisible(m_identicalExpanded && !noCollectionGroups);
    if (m_identicalExpanded && !noCollectionGroups) fillCollectionCards();
}

// Builds one card per repeated code: the code with its counts, the collections it occurs in, and a
// line with an edit button for each clip.
void DuplicateAnalyzerView::fillShortcutCards() {
    const Theme theme = Theme::of(this);
    const auto& groups = m_workspace.duplicateShortcutGroups();
    // The generation stands for the result the cards were built from. Returning here keeps the
    // existing buttons, and with them the keyboard focus, through changes such as a new selection.
    if (m_shownShortcutGroups == m_workspace.appliedGeneration()) return;
    // The two sections keep separate marks, because one may be opened long after the other was
    // filled for the same generation.
    m_shownShortcutGroups = m_workspace.appliedGeneration();
    // The old cards must go first, as the loop appends to the same layout.
    clearRows(m_shortcutCards);
    QWidget* list = m_shortcutScroll->widget();
    QFont code = monospaceFont();
    code.setPointSizeF(Look::caption);
    code.setBold(true);
    for (const DuplicateShortcutGroup& group : groups) {
        QFrame* frame = card(list);
        auto* column = new QVBoxLayout(frame);
        column->setContentsMargins(Look::cardPadding, Look::cardPadding, Look::cardPadding, Look::cardPadding);
        column->setSpacing(3);
        auto* header = new QHBoxLayout;
        auto* shortcut = new QLabel(u'\\' + group.shortcut, frame);
        // QLabel otherwise guesses the format, and a code that looks like markup would be rendered
        // instead of shown as typed.
        shortcut->setTextFormat(Qt::PlainText);
        shortcut->setFont(code);
        shortcut->setStyleSheet(QStringLiteral("color: %1;").arg(collectionAccent(theme).name()));
        header->addWidget(shortcut);
        header->addStretch();
        // The first occurrence is not a repeat: a group of 3 clips counts 3 occurrences and 2
        // repeats.
        header->addWidget(captionLabel(countText(group.clips.size(), QStringLiteral("occurrence")) + QStringLiteral(" · ") +
                                           countText(group.clips.size() - 1, QStringLiteral("repeat")),
                                       frame, true, Look::small));
        column->addLayout(header);
        if (!group.collections.isEmpty()) {
            // A copy, because the isolation marks are for display and the group belongs to the
            // workspace's result.
            QStringList collections = group.collections;
            for (QString& name : collections) name = isolatedText(name);   // one name's direction never turns the next
            QLabel* names = captionLabel(collections.join(QStringLiteral(" · ")), frame, true, Look::small);
            names->setWordWrap(true);
            // Limits the wrapped names to the height of two lines, so a code used in many
            // collections does not stretch its card.
            names->setMaximumHeight(2 * names->fontMetrics().lineSpacing());
            column->addWidget(names);
        }
        for (const Clip& clip : group.clips) {
            auto* row = new QHBoxLayout;
            // A clip without a name is listed by its key, which also goes into the button's
            // accessible name.
            const QString label = clip.name.isEmpty() ? clip.key : clip.name;
            row->addWidget(captionLabel(label, frame, false, Look::caption), 1);
            QToolButton* edit = symbolToolButton(QStringLiteral("pencil"), theme.color(Theme::Role::SecondaryText),
                                                 QStringLiteral("Edit this repeated shortcut"), frame, 13);
            // The copies share their code, and often their name: the collections tell them apart.
            QStringList groups = clip.allGroups();
            for (QString& name : groups) name = isolatedText(name);
            edit->setAccessibleName(QStringLiteral("Edit %1 in %2").arg(isolatedText(label), groups.join(QStringLiteral(", "))));
            // The clip is captured by value: the button outlives this loop, and the workspace may
            // replace its groups before the click. An unset callback makes the click do nothing.
            connect(edit, &QToolButton::clicked, this, [this, clip] {
                if (m_workspace.callbacks().onEditShortcut) m_workspace.callbacks().onEditShortcut(clip);
            });
            row->addWidget(edit);
            column->addLayout(row);
        }
        m_shortcutCards->addWidget(frame);
        frame->show();   // now, so the section's height below counts it
    }
    // Comes after the loop because the height is taken from the finished, shown cards.
    fitSection(m_shortcutScroll, shortcutSectionMaxHeight);
}

// Works like fillShortcutCards() for collections with the same contents, but a whole line is the
// button and opens the collection by name.
void DuplicateAnalyzerView::fillCollectionCards() {
    const Theme theme = Theme::of(this);
    const auto& groups = m_workspace.duplicateCollectionGroups();
    // Checked against this section's own mark, so filling the shortcut cards does not count as
    // filling these.
    if (m_shownCollectionGroups == m_workspace.appliedGeneration()) return;
    m_shownCollectionGroups = m_workspace.appliedGeneration();
    clearRows(m_collectionCards);
    QWidget* list = m_collectionScroll->widget();
    for (const DuplicateCollectionGroup& group : groups) {
        QFrame* frame = card(list);
        auto* column = new QVBoxLayout(frame);
        column->setContentsMargins(Look::cardPadding, Look::cardPadding, Look::cardPadding, Look::cardPadding);
        column->setSpacing(3);
        // Two collections sharing five items read "2 collections · 5 matching items".
        QLabel* title = captionLabel(countText(group.collectionNames.size(), QStringLiteral("collection")) + QStringLiteral(" · ") +
                                         countText(group.matchingItems, QStringLiteral("matching item")),
                                     frame, false, Look::caption);
        title->setFont(collectionFont(Look::caption, QFont::Bold));
        column->addWidget(title);
        for (const QString& name : group.collectionNames) {
            auto* open = new QPushButton(frame);
            open->setFlat(true);
            // In a dialog a push button may otherwise become the default one and be pressed by
            // Enter from another field.
            open->setAutoDefault(false);
            // The visible name sits in a child label and the button's own text is empty, so
            // assistive technology needs the name set here.
            open->setAccessibleName(isolatedText(name));
            open->setToolTip(QStringLiteral("Open to edit"));
            auto* row = new QHBoxLayout(open);
            row->setContentsMargins(2, 2, 2, 2);
            auto* icon = new QLabel(open);
            icon->setPixmap(cachedSymbolIcon(QStringLiteral("folder.fill"), collectionAccent(theme), 13).pixmap(13, 13));
            row->addWidget(icon);
            row->addWidget(captionLabel(name, open, false, Look::caption), 1);
            row->addWidget(captionLabel(QStringLiteral("Open to edit"), open, true, Look::small));
            // QPushButton derives its size hint from its own text and icon, not from a layout
            // placed in it. Without this minimum the line could be lower than its labels.
            open->setMinimumHeight(row->sizeHint().height());
            // The name is copied into the handler, since the group it comes from may be replaced
            // before the click.
            connect(open, &QPushButton::clicked, &m_workspace, [this, name] { m_workspace.openDuplicateCollection(name); });
            column->addWidget(open);
        }
        m_collectionCards->addWidget(frame);
        // A child added to a widget already on screen stays hidden until shown, and the height
        // taken below would leave it out.
        frame->show();
    }
    fitSection(m_collectionScroll, collectionSectionMaxHeight);
}

}  // namespace nubo
