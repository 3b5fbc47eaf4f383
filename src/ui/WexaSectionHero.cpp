/*
 * Builds and paints a page's header band. The constructor lays out child labels for the badge
 * symbol, the texts and the watermark; paintEvent draws what lies behind them: shadow, gradient,
 * corner circle and outlines. The two meet in the layout: the bottom margin leaves room for the
 * shadow that band() cuts off, and the badge's background is painted at the geometry of its label.
 * The given colours are kept unchanged and darkened for legibility only while painting.
 */
#include "ui/WexaSectionHero.h"

#include "ui/ElidedLabel.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace nubo {

namespace {

struct Look {
    static constexpr int paddingX = 23;
    static constexpr int paddingY = 18;
    static constexpr int rowSpacing = 17;
    static constexpr int textSpacing = 5;
    static constexpr int badgeSide = 60;
    static constexpr int badgeRadius = 18;
    static constexpr int badgeSymbol = 27;
    static constexpr int watermarkSymbol = 65;
    static constexpr int watermarkTrailing = 8;
    static constexpr int minimumGap = 4;
    static constexpr int eyebrowSize = 10;
    static constexpr double eyebrowTracking = 1.6;
    static constexpr int titleSize = 27;
    static constexpr int subtitleSize = 14;
    static constexpr int maxLines = 2;
    static constexpr int circleSide = 120;
    static constexpr QPointF circleShift{18, 34};
    static constexpr int shadowBlur = 14;
    static constexpr int shadowDrop = 6;
    // Room under the band for its shadow.
    static constexpr int shadowRoom = 12;
};

QFont sized(QFont font, int pixelSize, QFont::Weight weight) {
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// The faintest line of the band: white at this opacity.
constexpr double faintestText = 0.85;

// Each colour of the band darkened, keeping its hue, until the faintest line
// of white text reads on it.
QList<QColor> readableUnderWhite(QList<QColor> colors) {
    // The text is not pure white: at 0.85 opacity it mixes with the band, so a channel of 0.5
    // gives text of 0.85 + 0.15 * 0.5 = 0.925. The mix is worked out again after each darkening.
    // The 30 steps bound the loop should the contrast not be reached.
    for (QColor& color : colors) {
        for (int step = 0; step < 30; ++step) {
            const QColor text = QColor::fromRgbF(float(faintestText + (1 - faintestText) * color.redF()),
                                                 float(faintestText + (1 - faintestText) * color.greenF()),
                                                 float(faintestText + (1 - faintestText) * color.blueF()));
            if (Theme::contrast(text, color) >= 4.8) break;
            color = color.darker(106);
        }
    }
    return colors;
}

QPainterPath rounded(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

}  // namespace

WexaSectionHero::WexaSectionHero(const QString& title, const QString& subtitle, const QString& symbol,
                                 const QString& eyebrow, const QList<QColor>& colors, QWidget* parent)
    : QWidget(parent), m_colors(colors) {
    setObjectName(QStringLiteral("sectionHero"));
    // Maximum makes the size hint the upper limit of the height, so spare room on a page does not
    // stretch the band.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    const Theme theme = Theme::of(this);
    const QColor white = theme.color(Theme::Role::OnAccent);

    auto* row = new QHBoxLayout(this);
    // The shadow room is added to the bottom margin alone, which keeps the contents centred in the
    // painted band rather than in the taller widget.
    row->setContentsMargins(Look::paddingX, Look::paddingY, Look::paddingX, Look::paddingY + Look::shadowRoom);
    row->setSpacing(Look::rowSpacing);

    auto* badge = new QLabel(this);
    badge->setObjectName(QStringLiteral("heroBadge"));
    badge->setFixedSize(Look::badgeSide, Look::badgeSide);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(symbolIcon(symbol, white, Look::badgeSymbol).pixmap(Look::badgeSymbol, Look::badgeSymbol));
    // Kept because paintEvent needs its geometry; the label itself shows just the symbol, over the
    // background its parent has painted.
    m_badge = badge;
    row->addWidget(badge, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(Look::textSpacing);
    // Styles and adds one text line. The lines appear from top to bottom in the order of the
    // calls.
    const auto line = [&](QLabel* label, const char* name, const QFont& font, double alpha) {
        label->setObjectName(QString::fromLatin1(name));
        label->setFont(font);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(theme.css(Theme::Role::OnAccent, alpha)));
        texts->addWidget(label);
    };
    auto* eyebrowLabel = new QLabel(eyebrow, this);
    eyebrowLabel->setTextFormat(Qt::PlainText);
    eyebrowLabel->setWordWrap(true);
    QFont eyebrowFont = sized(font(), Look::eyebrowSize, QFont::Black);
    eyebrowFont.setLetterSpacing(QFont::AbsoluteSpacing, Look::eyebrowTracking);
    line(eyebrowLabel, "heroEyebrow", eyebrowFont, faintestText);
    line(new ElidedLabel(title, Look::maxLines, this), "heroTitle", sized(font(), Look::titleSize, QFont::Bold),
         1.0);
    line(new ElidedLabel(subtitle, Look::maxLines, this), "heroSubtitle",
         sized(font(), Look::subtitleSize, QFont::Medium), faintestText);
    // The stretch of 1 gives the texts the spare width and so pushes the watermark to the trailing
    // edge.
    row->addLayout(texts, 1);
    row->addSpacing(Look::minimumGap);

    auto* watermark = new QLabel(this);
    watermark->setObjectName(QStringLiteral("heroWatermark"));
    const QColor faint = theme.color(Theme::Role::OnAccent, 0.1);
    watermark->setPixmap(
        symbolIcon(symbol, faint, Look::watermarkSymbol).pixmap(Look::watermarkSymbol, Look::watermarkSymbol));
    row->addWidget(watermark, 0, Qt::AlignVCenter);
    row->addSpacing(Look::watermarkTrailing);
}

// Taken from the light theme whatever theme is in use, so the default band has the same colours in
// each.
QList<QColor> WexaSectionHero::defaultColors() {
    const Theme& theme = Theme::light();
    return {theme.color(Theme::Role::HeroStart), theme.color(Theme::Role::HeroEnd)};
}

// Three colours land at 0, 0.5 and 1. A single colour is set apart because its position would be 0
// divided by 0; one stop fills the band evenly. With no stops Qt would paint black to white, which
// is why paintEvent skips the fill for an empty list.
QLinearGradient WexaSectionHero::bandGradient(const QRectF& band, const QList<QColor>& colors) {
    QLinearGradient gradient(band.topLeft(), band.bottomRight());
    if (colors.size() == 1) gradient.setColorAt(0, colors.first());
    for (int index = 0; colors.size() > 1 && index < colors.size(); ++index)
        gradient.setColorAt(double(index) / double(colors.size() - 1), colors.at(index));
    return gradient;
}

// Starts from the first colour as given, not as darkened for the text, and replaces whatever alpha
// it had.
QColor WexaSectionHero::shadowColor() const {
    QColor first = m_colors.isEmpty() ? Theme::of(this).named(AccentColor::purple) : m_colors.first();
    first.setAlphaF(0.18);
    return first;
}

// Insetting by half a pixel centres the 1-pixel outline on pixel rows and keeps it inside the
// widget. A widget 100 high has its band from 0.5 to 87.5, the rest being shadow room.
QRectF WexaSectionHero::band() const {
    return QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5 - Look::shadowRoom);
}

void WexaSectionHero::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF band = this->band();
    const QPainterPath shape = rounded(band, radius);
    const Theme theme = Theme::of(this);

    // A soft shadow: rings of the shadow colour, fainter as they spread.
    const QColor shadow = shadowColor();
    constexpr int rings = Look::shadowBlur / 2;
    for (int ring = rings; ring > 0; --ring) {
        QColor layer = shadow;
        // With 7 rings the divisor is 28, the sum of 1 to 7: the widest ring gets 1/28 of the
        // shadow's alpha and the innermost 7/28. The filled shapes overlap, so next to the band
        // they add up to roughly the full alpha.
        layer.setAlphaF(shadow.alphaF() * (rings - ring + 1) / (rings * (rings + 1) / 2.0));
        painter.fillPath(rounded(band.adjusted(-ring, -ring, ring, ring).translated(0, Look::shadowDrop), radius + ring),
                         layer);
    }

    // No colours: an empty gradient, so the band stays clear.
    if (!m_colors.isEmpty()) painter.fillPath(shape, bandGradient(band, readableUnderWhite(m_colors)));

    // Saved so that the clip, pen and brush of the circle do not reach the outlines drawn after
    // it.
    painter.save();
    painter.setClipPath(shape);
    const QRectF square(band.right() - Look::circleSide, band.bottom() - Look::circleSide, Look::circleSide,
                        Look::circleSide);
    // Narrows the clip to the part shared by the band and the corner square; without IntersectClip
    // it would replace the band's clip.
    painter.setClipPath(rounded(square, radius), Qt::IntersectClip);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.color(Theme::Role::OnAccent, 0.08));
    // Shifted by 18 and 34 inside its 120-pixel square, the circle loses its right and bottom
    // edges and shows as a piece at most 102 by 86.
    painter.drawEllipse(square.translated(Look::circleShift));
    painter.restore();

    const QColor line = theme.color(Theme::Role::OnAccent, 0.28);
    painter.strokePath(shape, QPen(line, 1));

    // Painted here rather than by the label: a parent paints before its children, so the symbol
    // ends up on top.
    const QPainterPath badge = rounded(QRectF(m_badge->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), Look::badgeRadius);
    painter.fillPath(badge, theme.color(Theme::Role::OnAccent, 0.16));
    painter.strokePath(badge, QPen(line, 1));
}

}  // namespace nubo
