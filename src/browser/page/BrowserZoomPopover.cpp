/*
 * Builds a popup whose controls hold no settings of their own: page zoom belongs to the browser
 * store, the lens switch and sizes to the page's model. A user's move is converted from the
 * slider's integer scale and handed to its owner, whose signal leads back to sync(), which
 * refreshes all the controls together. sync() silences the controls while it does so, or the
 * refresh would count as another move. Hiding the popup clears the model's flag that asked for it.
 */
#include "browser/page/BrowserZoomPopover.h"

#include "browser/WexaBrowserTabs.h"
#include "browser/page/BrowserWorkspaceModel.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "ui/ThemeChanges.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace nubo {

namespace {

// The width includes the insets, which leaves at most 270 - 2 * 14 = 242 for the controls.
struct Look {
    static constexpr int width = 270;
    static constexpr int inset = 14;
    static constexpr int spacing = 10;
};

// Page step equals single step, so keys and clicks on the groove move by the same amount. A drag
// ignores the step and can stop at any integer in the range.
QSlider* slider(QWidget* parent, int minimum, int maximum, int step, const QString& name) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setRange(minimum, maximum);
    s->setSingleStep(step);
    s->setPageStep(step);
    s->setAccessibleName(name);
    return s;
}

}  // namespace

BrowserZoomPopover::BrowserZoomPopover(BrowserWorkspaceModel& model, QWidget* parent)
    : QFrame(parent, Qt::Popup), m_model(model) {
    setObjectName(QStringLiteral("browserZoomPopover"));
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(Look::width);
    WexaBrowserTabs& state = m_model.state();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Look::inset, Look::inset, Look::inset, Look::inset);
    column->setSpacing(Look::spacing);

    auto* heading = new QLabel(QStringLiteral("Page zoom"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);
    auto* zoomRow = new QHBoxLayout;
    zoomRow->setSpacing(Look::spacing);
    const auto step = [this](const QString& symbol, const QString& help) {
        auto* b = new QToolButton(this);
        b->setAutoRaise(true);
        setThemedSymbol(b, symbol, Theme::Role::Text, 16);
        b->setToolTip(help);
        b->setAccessibleName(help);
        return b;
    };
    auto* out = step(QStringLiteral("minus.magnifyingglass"), QStringLiteral("Zoom out page"));
    // Zoom changes by five points a press, from 1.00 to 1.05 for example. With the store as
    // context object, the connection ends with whichever of the button and the store goes first.
    connect(out, &QToolButton::clicked, &state, [&state] { state.adjustZoom(-0.05); });
    m_zoom = slider(this, 50, 250, 1, QStringLiteral("Page zoom"));
    // The slider counts in percent: 125 sets a zoom of 1.25.
    connect(m_zoom, &QSlider::valueChanged, &state, [&state](int value) { state.setZoom(value / 100.0); });
    auto* in = step(QStringLiteral("plus.magnifyingglass"), QStringLiteral("Zoom in page"));
    connect(in, &QToolButton::clicked, &state, [&state] { state.adjustZoom(0.05); });
    zoomRow->addWidget(out);
    zoomRow->addWidget(m_zoom, 1);
    zoomRow->addWidget(in);
    column->addLayout(zoomRow);
    m_reset = new QPushButton(this);
    connect(m_reset, &QPushButton::clicked, &state, &WexaBrowserTabs::resetZoom);
    column->addWidget(m_reset, 0, Qt::AlignLeft);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
    m_lens = new QCheckBox(QStringLiteral("Show movable magnifier"), this);
    connect(m_lens, &QCheckBox::toggled, this, [this](bool on) { m_model.setMagnifierEnabled(on); });
    column->addWidget(m_lens);
    column->addWidget(new QLabel(QStringLiteral("Magnifying lens size · vertical reel"), this));

    auto* grid = new QGridLayout;
    // `value` is a reference to a member pointer, so each call also fills the label that sync()
    // later writes to. The minimum width keeps the slider from shifting as the text grows, say
    // from "95" to "100".
    const auto row = [this, grid](int at, const QString& label, QSlider* s, QLabel*& value) {
        grid->addWidget(new QLabel(label, this), at, 0);
        grid->addWidget(s, at, 1);
        value = new QLabel(this);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(42);
        grid->addWidget(value, at, 2);
    };
    m_width = slider(this, 80, 190, 5, QStringLiteral("Width"));
    m_height = slider(this, 130, 330, 10, QStringLiteral("Height"));
    // Tenths of a power: 15 to 40 stand for 1.5 to 4.0.
    m_power = slider(this, 15, 40, 1, QStringLiteral("Magnification"));
    row(0, QStringLiteral("Width"), m_width, m_widthText);
    row(1, QStringLiteral("Height"), m_height, m_heightText);
    row(2, QStringLiteral("Magnification"), m_power, m_powerText);
    column->addLayout(grid);
    // Sizes move in their own steps; a value between steps snaps to the nearer one.
    connect(m_width, &QSlider::valueChanged, this, [this](int v) { m_model.setMagnifierWidth(std::round(v / 5.0) * 5); });
    // A drag to 194 passes on 190, and one to 195 passes on 200.
    connect(m_height, &QSlider::valueChanged, this,
            [this](int v) { m_model.setMagnifierHeight(std::round(v / 10.0) * 10); });
    connect(m_power, &QSlider::valueChanged, this, [this](int v) { m_model.setMagnifierPower(v / 10.0); });

    // Zoom is announced by the store and the rest by the model, so both signals are needed to keep
    // the popover current.
    connect(&state, &WexaBrowserTabs::zoomChanged, this, &BrowserZoomPopover::sync);
    connect(&m_model, &BrowserWorkspaceModel::changed, this, &BrowserZoomPopover::sync);
    // Fills the texts left empty so far. It has to come last, since it touches controls created
    // throughout the constructor.
    sync();
}

void BrowserZoomPopover::sync() {
    // Without the blockers, setValue() would write the rounded figure back: a zoom of 1.234 would
    // show as 123 and then be stored as 1.23. They lift by themselves when the function returns.
    const QSignalBlocker zoom(m_zoom), lens(m_lens), width(m_width), height(m_height), power(m_power);
    const double current = m_model.state().currentZoom();
    // A slider clamps to its range while the texts don't: a zoom of 3.0 would put the handle at
    // 250 and still read 300% on the reset button.
    m_zoom->setValue(int(std::lround(current * 100)));
    m_reset->setText(QStringLiteral("Reset page zoom · ") + BrowserWorkspaceModel::zoomText(current));
    m_lens->setChecked(m_model.magnifierEnabled());
    m_width->setValue(int(std::lround(m_model.magnifierWidth())));
    m_height->setValue(int(std::lround(m_model.magnifierHeight())));
    // Rounded, since a power times ten can land just under the whole number and a cut would move
    // the handle one step down.
    m_power->setValue(int(std::lround(m_model.magnifierPower() * 10)));
    m_widthText->setText(BrowserWorkspaceModel::sizeText(m_model.magnifierWidth()));
    m_heightText->setText(BrowserWorkspaceModel::sizeText(m_model.magnifierHeight()));
    m_powerText->setText(BrowserWorkspaceModel::powerText(m_model.magnifierPower()));
}

void BrowserZoomPopover::popUp(QWidget* anchor) {
    // The size has to be settled before width() is used for centring, as the popover may not have
    // been shown yet.
    adjustSize();
    // Centres the popover under the anchor, its top at the anchor's lower edge. For an anchor 30
    // wide, x is 15 - 135 = -120, so it starts 120 to the left of the anchor.
    const QPoint below = anchor->mapToGlobal(QPoint(anchor->width() / 2 - width() / 2, anchor->height()));
    move(below);
    show();
}

// Runs however the popover gets hidden, so the flag can't stay set behind a closed popup. If the
// flag was already cleared, the setter finds no difference and emits nothing.
void BrowserZoomPopover::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    // A click outside closes the popover and clears its flag.
    m_model.setShowZoomPopover(false);
}

}  // namespace nubo
