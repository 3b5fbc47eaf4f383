/*
 * Builds the editor of one builder app and keeps it in step with its AIUtilityBuilderState.
 * Widgets do not change each other: a click or a generator result goes into the state through
 * edit(), the state emits changed(), and refresh() carries the values back into the sections,
 * badges and status line. Which steps are open is therefore held in the values, and a section
 * merely reports a click and waits for setOpen(). The app's values load when the editor is first
 * shown, not when it is constructed. Resizing moves the one output column between the row beside
 * the steps and the steps' own scrolling column.
 */
#include "builder/editor/AIUtilityBuilderView.h"

#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/BuilderActionStep.h"
#include "builder/editor/BuilderCollectionStep.h"
#include "builder/editor/BuilderEditorHeader.h"
#include "builder/editor/BuilderEditorWidgets.h"
#include "builder/editor/BuilderFormulaStep.h"
#include "builder/editor/BuilderOutputMembers.h"
#include "builder/editor/BuilderVariablesStep.h"
#include "builder/editor/FormulaOrderModel.h"
#include "builder/output/OutputGenerator.h"
#include "builder/output/panels/AIModelPanel.h"
#include "builder/output/panels/LivePreviewPanel.h"
#include "builder/output/panels/OutputActionPanel.h"
#include "builder/output/panels/OutputReviewPane.h"
#include "builder/output/template/ExternalAIPrompt.h"
#include "builder/output/template/TemplateDesignPane.h"
#include "core/CountText.h"
#include "core/Defaults.h"
#include "ui/AccessibleControls.h"
#include "ui/FootRoom.h"
#include "ui/FootRoomScrollArea.h"
#include "ui/StatusReveal.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>

namespace nubo {

using namespace builderEditorWidgets;

namespace {

// Pixel sizes. sideBySideHeight() adds up the same margins the constructor sets, so a margin added
// to the layout by another route has to be added to that sum too.
struct Metrics {
    static constexpr int outerMargin = 26;
    static constexpr int columnGap = 16;
    static constexpr int maximumWidth = 1480;
    static constexpr int itemSpacing = 13;
    static constexpr int innerMargin = 16;
    static constexpr int rightColumnWidth = 330;
    // Minimum height of the whole output column while it sits under the steps. The scrolling
    // column offers no height of its own to fill, so the preview gets what the other panels leave
    // of this.
    static constexpr int stackedOutputHeight = 900;
    // What the live preview shows above the floating buttons at least, beside
    // the steps: its action button and some of the card around it.
    static constexpr int previewShown = 200;
    static constexpr int rowFoot = 24;
    static constexpr int tileSize = 30;
};

// One symbol for each setup tab, looked up by the section's position, so the order has to follow
// setupTabs. A position past the end gives an empty name.
const QStringList tabSymbols{QStringLiteral("bolt.fill"), QStringLiteral("square.stack.3d.up.fill"),
                             QStringLiteral("character.cursor.ibeam"), QStringLiteral("function"),
                             QStringLiteral("doc.richtext.fill")};

}  // namespace

// The state, status line and generator exist before any panel, because the panels take the state
// by reference. The sections must all be in place before the closing refresh(), which reaches into
// the list by fixed index.
AIUtilityBuilderView::AIUtilityBuilderView(const BuilderEditorHost& host, const QString& name, QWidget* parent)
    : QWidget(parent), m_host(host),
      m_state(new AIUtilityBuilderState(name, host.defaults ? *host.defaults : Defaults::shared(), host.clips, this)),
      m_status(new QLabel(this)), m_generator(new OutputGenerator(this)) {
    setAccessibleName(QStringLiteral("Builder editor"));
    const auto theme = Theme::of(this);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(Metrics::outerMargin, Metrics::outerMargin, Metrics::outerMargin, Metrics::outerMargin);
    auto* form = new QWidget(this);
    form->setMaximumWidth(Metrics::maximumWidth);
    outer->addWidget(form);
    auto* row = m_row = new QHBoxLayout(form);
    row->setContentsMargins(0, 0, 0, Metrics::rowFoot);
    row->setSpacing(Metrics::columnGap);

    // The steps reach the window's foot beside the preview: their end scrolls clear of the floating buttons.
    auto* scroll = new FootRoomScrollArea(form);
    // Lets the steps follow the width of the scroll area; otherwise they would stay at their own
    // size hint.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // In the smallest window the steps are wider than this column: scrolling
    // sideways keeps their right-hand fields and buttons reachable.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->verticalScrollBar()->setAccessibleName(QStringLiteral("Steps"));
    auto* left = new QWidget(scroll);
    auto* column = m_steps = new QVBoxLayout(left);
    column->setContentsMargins(Metrics::innerMargin, Metrics::innerMargin, Metrics::innerMargin, Metrics::innerMargin);
    column->setSpacing(Metrics::itemSpacing);
    column->addWidget(new BuilderEditorHeader(*m_state, m_host, left));
    // The loop index is the section's position, its symbol and its place in m_sections. section()
    // and refresh() count on m_sections having the order of setupTabs.
    for (int i = 0; i < setupTabs.size(); ++i) {
        const auto& tab = setupTabs.at(i);
        // A closed step is built the first time it opens: most apps are opened
        // with one step showing, and building all five doubled the open.
        auto* section = new BuilderSetupSection(i, tab, [this, tab] { return setupPage(tab); }, left);
        // The click is recorded in the values and nothing opens here; the section opens when
        // refresh() reads the set back. The tab name is captured by copy, since the handler
        // outlives the loop.
        connect(section, &BuilderSetupSection::toggled, this, [this, tab](bool open) {
            m_state->edit([&](BuilderEditorValues& v) {
                if (open) v.expandedBuilderSections.insert(tab);
                else v.expandedBuilderSections.remove(tab);
            });
        });
        m_sections << section;
        column->addWidget(section);
    }
    m_status->setWordWrap(true);
    m_status->setAccessibleName(QStringLiteral("Status"));
    // Read by its message, as the window's notice is; the name stays for an empty line.
    markAsNotice(m_status);
    m_status->setAccessibleDescription(QStringLiteral("Status"));
    m_status->setContentsMargins(11, 11, 11, 11);
    m_status->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; }")
                                .arg(theme.css(Theme::Role::SecondaryText), theme.css(theme.color(Theme::Role::Brand, 0.08))));
    column->addWidget(new OutputReviewPane(*m_state, m_host, left));
    column->addWidget(m_status);
    column->addWidget(note(QStringLiteral("Check generated amounts and document details before sharing. AI usage may "
                                          "incur provider charges."),
                           left));
    // Has to stay the last item of the steps' column: placeOutputColumn() inserts the output
    // column just before it, by count.
    column->addStretch(1);
    scroll->setWidget(left);
    row->addWidget(scroll, 1);

    // The model, output and preview panels of the builder output fill this column.
    auto* right = m_outputColumn = new QWidget(form);
    right->setObjectName(QStringLiteral("builderOutputColumn"));
    right->setFixedWidth(Metrics::rightColumnWidth);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(Metrics::itemSpacing);
    // The prompt is handed over as a function, so it is built from the values as they are when the
    // panel asks, not as they are now.
    rightColumn->addWidget(new AIModelPanel(*m_state, [this] { return externalAIPrompt::makeExternalAIPrompt(*m_state); }, right));
    rightColumn->addWidget(new OutputActionPanel(*m_state, m_host, [this] { generate(); }, right));
    // The preview has to stay the last item, because sideBySideHeight() takes each item before it
    // for a panel of fixed demand. Its stretch gives it the height the panels leave over.
    rightColumn->addWidget(LivePreviewPanel::inScrollArea(*m_state, right), 1);
    // Starting in the row matches m_sideBySide, which starts as true; arrange() moves the column
    // only when that flag has to change.
    row->addWidget(right);

    // The four results go into the values in one edit, so a view never sees a new output beside an
    // old path or busy flag.
    connect(m_generator, &OutputGenerator::changed, this, [this] {
        m_state->edit([&](BuilderEditorValues& v) {
            v.busy = m_generator->busy();
            v.status = m_generator->status();
            v.output = m_generator->output();
            v.outputPath = m_generator->outputPath();
        });
    });

    connect(m_state, &AIUtilityBuilderState::changed, this, &AIUtilityBuilderView::refresh);
    // Shows the values the state starts with, since no changed() has been heard yet.
    refresh();
}

AIUtilityBuilderView::~AIUtilityBuilderView() = default;

// The page is returned without a parent, and the section that asked for it takes it over by adding
// it to its layout. The step inside is likewise made without a parent and adopted by the box's
// layout.
QWidget* AIUtilityBuilderView::setupPage(const QString& tab) {
    QWidget* content = nullptr;
    if (tab == QLatin1String("Action")) content = new BuilderActionStep(*m_state, m_host);
    else if (tab == QLatin1String("Collection")) content = new BuilderCollectionStep(*m_state, m_host);
    else if (tab == QLatin1String("Information")) content = new BuilderVariablesStep(*m_state);
    else if (tab == QLatin1String("Formula")) content = new BuilderFormulaStep(*m_state, m_host);
    else content = new TemplateDesignPane(*m_state, m_host);
    auto* box = new QGroupBox;
    box->setObjectName(QStringLiteral("setupPage:") + tab);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(content);
    return box;
}

// A second press during a run does nothing, as busy stays set in the values until the generator
// reports otherwise. Pending watches run before the snapshot is taken, because they can change
// values themselves and the run should use the result.
void AIUtilityBuilderView::generate() {
    if (m_state->values().busy) return;
    m_state->runWatches();
    m_generator->generate(generationSnapshot(m_state->name(), m_state->values(), m_state->clips(),
                                             m_host.attachmentDirectory, m_state->actionPurposeText()));
}

// Gives null for a name that is not among the setup tabs, so a caller with a free name has to
// check.
BuilderSetupSection* AIUtilityBuilderView::section(const QString& tab) const {
    const auto index = setupTabs.indexOf(tab);
    return index < 0 ? nullptr : m_sections.at(index);
}

// A widget gets a show event each time it is shown again, and loading then would replace what the
// editor holds. The flag is set before the load, so a show event during it cannot start another.
void AIUtilityBuilderView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_loaded) return;
    m_loaded = true;
    m_state->loadConfiguration();
}

void AIUtilityBuilderView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

// Side by side needs the width for both columns and the height for the output
// column's panels over a preview that shows more than the floating buttons cover.
void AIUtilityBuilderView::arrange() {
    // Both limits are inclusive: a width of 900 can be side by side, 899 is stacked whatever the
    // height.
    const bool sideBySide = width() >= sideBySideWidth && height() >= sideBySideHeight();
    // Acts on a change of arrangement alone, so ordinary resizing does not take the column out of
    // its layout, and the resizing caused by a move does not repeat the move.
    if (sideBySide != m_sideBySide) placeOutputColumn(sideBySide);
}

// The margins and the preview's share come to 2 * 26 + 24 + 200 = 276, to which the floating
// buttons and the panels are added. Two panels of 150 and 100 add 250 and two spacings of 13, so
// 276 more. Panels are measured at the side column's width even while stacked, so the current
// arrangement does not sway the answer.
int AIUtilityBuilderView::sideBySideHeight() const {
    const QLayout* column = m_outputColumn->layout();
    int panels = 0;
    // Every panel but the preview at the height it asks for in the column's width.
    for (int i = 0; i + 1 < column->count(); ++i) {
        const QLayoutItem* item = column->itemAt(i);
        // Panels with wrapping text get taller as they get narrower, so their plain size hint
        // would not give the height they need at this width.
        panels += (item->hasHeightForWidth() ? item->heightForWidth(Metrics::rightColumnWidth) : item->sizeHint().height()) +
                  column->spacing();
    }
    return 2 * Metrics::outerMargin + Metrics::rowFoot + panels + footRoom::floatingButtonsHeight + Metrics::previewShown;
}

// Side by side the output column keeps its width and scrolls its preview on
// its own; in a narrow or short window it follows the steps in their scrolling
// column, at full width, its preview given a fixed height.
void AIUtilityBuilderView::placeOutputColumn(bool sideBySide) {
    m_sideBySide = sideBySide;
    if (sideBySide) {
        // The column leaves its old layout before it joins the other, as a widget can be managed
        // by one layout at a time.
        m_steps->removeWidget(m_outputColumn);
        m_outputColumn->setParent(m_row->parentWidget());
        m_outputColumn->setFixedWidth(Metrics::rightColumnWidth);
        // Drops the stacked minimum; kept, it would force the whole row to that height.
        m_outputColumn->setMinimumHeight(0);
        m_row->addWidget(m_outputColumn);
    } else {
        m_row->removeWidget(m_outputColumn);
        // The fixed width had set both the minimum and the maximum, so both are lifted to let the
        // column fill the steps' width.
        m_outputColumn->setMinimumWidth(0);
        m_outputColumn->setMaximumWidth(QWIDGETSIZE_MAX);
        m_outputColumn->setMinimumHeight(Metrics::stackedOutputHeight);
        // Before the closing stretch.
        m_steps->insertWidget(m_steps->count() - 1, m_outputColumn);
    }
    // Changing a widget's parent hides it, so it has to be shown again after the move.
    m_outputColumn->show();
}

// Runs on each change of the state, so it has to be cheap when little changed: setOpen() returns
// at once for a section that is already right. Opening a section for the first time builds its
// step here, and that may change the values and call this again.
void AIUtilityBuilderView::refresh() {
    const auto& v = m_state->values();
    for (int i = 0; i < m_sections.size(); ++i) m_sections.at(i)->setOpen(v.expandedBuilderSections.contains(setupTabs.at(i)));
    // The badges go by position: 1 counts the selected collections, 2 the inputs and 4 names the
    // output format. Reordering setupTabs means changing these indexes too. An empty text hides
    // the badge.
    m_sections.at(1)->setBadge(v.selectedCollections.isEmpty() ? QString()
                                                               : QStringLiteral("%1 selected").arg(v.selectedCollections.size()));
    const auto inputs = variableList(v).size();
    m_sections.at(2)->setBadge(inputs == 0 ? QString() : countText(inputs, QStringLiteral("input")));
    m_sections.at(4)->setBadge(v.outputFormat.toUpper());
    // The count goes along because the same text set twice leaves the string equal, and the second
    // time is still news.
    showStatus(m_status, v.status, m_state->statusCount());
}

// Builds the header row alone and keeps makeContent for content() to call later. Title and badge
// start as children of the section and move into the button, so that the whole row acts as one
// control.
BuilderSetupSection::BuilderSetupSection(int position, const QString& tab, std::function<QWidget*()> makeContent,
                                         QWidget* parent)
    : QWidget(parent), m_label(new QPushButton(this)), m_title(new QLabel(this)), m_badge(new QLabel(this)),
      m_makeContent(std::move(makeContent)) {
    const auto theme = Theme::of(this);
    setAccessibleName(tab);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 5, 12, 12);
    auto* label = new QHBoxLayout(m_label);
    // A push button sizes itself by its own text, of which it has none: the
    // row it holds sets its height.
    label->setSizeConstraint(QLayout::SetMinimumSize);
    label->setContentsMargins(0, 5, 0, 5);
    label->setSpacing(10);
    auto* tile = new QLabel(m_label);
    tile->setFixedSize(Metrics::tileSize, Metrics::tileSize);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(symbolIcon(tabSymbols.value(position), theme.color(Theme::Role::OnAccent), 14).pixmap(14));
    tile->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); "
                                       "border-radius: 8px;")
                            .arg(theme.css(Theme::Role::AccentFill), Theme::css(theme.named(AccentColor::pink))));
    label->addWidget(tile);
    // Positions count from zero and titles from one: position 0 with the tab Action reads "1.
    // Action".
    m_title->setText(QStringLiteral("%1. %2").arg(position + 1).arg(tab));
    auto font = m_title->font();
    font.setBold(true);
    font.setPointSize(13);
    m_title->setFont(font);
    m_title->setParent(m_label);
    label->addWidget(m_title);
    m_badge->setParent(m_label);
    auto badgeFont = m_badge->font();
    badgeFont.setBold(true);
    badgeFont.setPointSizeF(badgeFont.pointSizeF() * 0.85);
    m_badge->setFont(badgeFont);
    // The style is chosen once, by tab: Template gets a filled pill, the others plain coloured
    // text.
    m_badge->setStyleSheet(tab == QLatin1String("Template")
                               ? QStringLiteral("QLabel { background: %1; border-radius: 7px; padding: 1px 7px; }")
                                     .arg(theme.css(Theme::Role::Separator))
                               : QStringLiteral("QLabel { color: %1; }")
                                     .arg(tab == QLatin1String("Collection") ? theme.css(Theme::Role::BrandInk)
                                                                             : theme.css(theme.color(Theme::Role::Text, 0.75))));
    label->addWidget(m_badge);
    label->addStretch(1);
    // The header row is a button, so the keyboard and assistive technology
    // can open and close the step as a click does.
    m_label->setCursor(Qt::PointingHandCursor);
    // The button has no text of its own, so without this a screen reader would have no name for
    // it.
    m_label->setAccessibleName(m_title->text());
    m_label->setFlat(true);
    m_label->setAutoDefault(false);
    m_label->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    connect(m_label, &QPushButton::clicked, this, &BuilderSetupSection::toggle);
    column->addWidget(m_label);
    column->addSpacing(10);
}

QString BuilderSetupSection::title() const { return m_title->text(); }
// Asks whether the badge would show if the section did, so the answer holds before the window is
// on screen. The cast is there because isVisibleTo() takes a non-const pointer; nothing is changed
// through it.
QString BuilderSetupSection::badge() const { return m_badge->isVisibleTo(const_cast<BuilderSetupSection*>(this)) ? m_badge->text() : QString(); }
// False until the content has been made. It looks at the content's own hidden flag, so an open
// section stays open while its window is not shown.
bool BuilderSetupSection::isOpen() const { return m_content && !m_content->isHidden(); }

// Makes the step on the first call and returns the same widget afterwards. m_building covers the
// time in which m_content is still null: a change saved by the step's constructor can lead back to
// setOpen(), which would otherwise start making a second one.
QWidget* BuilderSetupSection::content() {
    if (m_content) return m_content;
    m_building = true;
    m_content = m_makeContent();
    m_building = false;
    // Hidden explicitly before joining the layout, because a layout shows a new child of a visible
    // parent unless it was hidden on purpose. setOpen() decides when it appears.
    m_content->setVisible(false);
    static_cast<QVBoxLayout*>(layout())->addWidget(m_content);
    // A widget made now joins the end of the window's Tab order; the step's
    // fields belong right after its header.
    QList<QWidget*> stops;
    // Walks the focus chain from the content until it leaves the content's descendants. The stops
    // are gathered first, since setTabOrder() relinks the very chain being walked.
    for (QWidget* w = m_content; w == m_content || m_content->isAncestorOf(w); w = w->nextInFocusChain())
        if (w->focusPolicy() != Qt::NoFocus) stops << w;
    QWidget* previous = m_label;
    for (QWidget* w : std::as_const(stops)) {
        setTabOrder(previous, w);
        previous = w;
    }
    return m_content;
}

// Closing a section that was never opened returns here, so it does not build the step just to hide
// it.
void BuilderSetupSection::setOpen(bool open) {
    // A step being made may save a value of its own, which comes back here.
    if (open == isOpen() || m_building) return;
    content()->setVisible(open);
    // The border depends on the open state, so the section itself needs repainting, not just its
    // content.
    update();
}

void BuilderSetupSection::setBadge(const QString& badge) {
    m_badge->setText(badge);
    m_badge->setVisible(!badge.isEmpty());
}

// Asks for the opposite state and changes nothing itself. The section stays as it is unless a
// listener answers with setOpen().
void BuilderSetupSection::toggle() { emit toggled(!isOpen()); }

// The outline is inset by 1 pixel so that the pen fits: at its widest, 1.4, it reaches 0.7 beyond
// the path and is not clipped at the widget's edge.
void BuilderSetupSection::paintEvent(QPaintEvent*) {
    const auto theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
    painter.fillPath(path, theme.color(Theme::Role::Panel, 0.88));
    const bool open = isOpen();
    painter.setPen(QPen(theme.color(Theme::Role::Brand, open ? 0.35 : 0.13), open ? 1.4 : 1.0));
    painter.drawPath(path);
}

// Returns a plain QWidget, so callers need not know the view's class. The parent owns the editor;
// without one, the caller does.
QWidget* createBuilderEditor(const BuilderEditorHost& host, const QString& appName, QWidget* parent) {
    return new AIUtilityBuilderView(host, appName, parent);
}

}  // namespace nubo
