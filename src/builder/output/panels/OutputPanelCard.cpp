/*
 * Paints the rounded card behind a panel and builds the labels and header rows placed in it. The
 * constructor installs the body layout on the card itself, so content added through it stays
 * inside the margins that keep it off the painted outline. The card reads its theme at each paint,
 * while symbols and coloured labels take their colours once, when they are created.
 */
#include "builder/output/panels/OutputPanelCard.h"

#include "ui/SymbolIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace nubo {

namespace {

struct Metrics {
    static constexpr int padding = 14;
    static constexpr int spacing = 10;
    static constexpr qreal radius = 14;
};

}  // namespace

OutputPanelCard::OutputPanelCard(QWidget* parent) : QWidget(parent), m_body(new QVBoxLayout(this)) {
    m_body->setContentsMargins(Metrics::padding, Metrics::padding, Metrics::padding, Metrics::padding);
    m_body->setSpacing(Metrics::spacing);
}

void OutputPanelCard::paintEvent(QPaintEvent*) {
    const auto theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A pen one pixel wide is centred on its path, so the half-pixel inset keeps the outline
    // whole: on a card 200 wide the path runs from 0.5 to 199.5 and the stroke from 0 to 200.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Metrics::radius, Metrics::radius);
    painter.fillPath(path, theme.color(Theme::Role::Panel));
    painter.setPen(QPen(theme.color(Theme::Role::Brand, 0.22), 1));
    painter.drawPath(path);
}

QLabel* panelLabel(const QString& text, PanelText style, QWidget* parent, QFont::Weight weight, Theme::Role role) {
    auto* label = new QLabel(text, parent);
    auto font = label->font();
    // A font sized in pixels reports a point size of -1, hence the fallback. A base of 10 gives
    // 11.5, 9 and 8.2 points for the three styles.
    const qreal base = font.pointSizeF() > 0 ? font.pointSizeF() : 10;
    font.setPointSizeF(style == PanelText::Headline ? base * 1.15 : style == PanelText::Caption ? base * 0.9 : base * 0.82);
    // Headlines ignore both the weight and the role passed in.
    font.setWeight(style == PanelText::Headline ? QFont::Bold : weight);
    label->setFont(font);
    if (style != PanelText::Headline)
        label->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(Theme::of(parent).css(role)));
    return label;
}

QLabel* panelSymbol(const QString& symbol, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(symbolIcon(symbol, Theme::of(parent).color(Theme::Role::BrandInk), size).pixmap(size));
    label->setFixedSize(size, size);
    return label;
}

QHBoxLayout* panelHeader(const QString& symbol, const QString& title, QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->setSpacing(7);
    row->addWidget(panelSymbol(symbol, 18, parent));
    row->addWidget(panelLabel(title, PanelText::Headline, parent));
    row->addStretch(1);
    return row;
}

}  // namespace nubo
