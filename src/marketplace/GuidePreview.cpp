/*
 * Draws a small mock window: a title row, a divider and under it one fixed sample picked by a kind
 * name. sampleOf() describes the sample as a list of Pieces, and it is built anew for the
 * accessible texts, for the height and for painting. A Piece measures itself with size() and draws
 * itself with paint(), so layout and picture rest on the same numbers. heightForWidth() and
 * paintEvent() go through the same rows and gaps separately, so a change to one needs the same
 * change in the other.
 */
#include "marketplace/GuidePreview.h"

#include "core/TriggerGrammar.h"
#include "marketplace/PixelFont.h"
#include "ui/MonospaceFont.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace nubo {

namespace {

// Sizes are in pixels and are shared by measuring and painting; a literal in their place would let
// the two drift apart.
struct Look {
    static constexpr int inset = 13;
    static constexpr int rowSpacing = 8;
    static constexpr int radius = 12;
    static constexpr int dot = 8;
    static constexpr int dotSpacing = 6;
    static constexpr int brandSize = 9;
    static constexpr int spacing = 8;   // between the items of a row
    static constexpr int chipInset = 8;
    static constexpr int labelGap = 4;
    static constexpr int shadowBlur = 5;
    static constexpr int shadowDrop = 2;
    // Text styles.
    static constexpr int caption = 11;
    static constexpr int body = 13;
    static constexpr int title3 = 15;
    static constexpr int symbol = 16;
};

QFont mono(int pixelSize, QFont::Weight weight = QFont::Normal) {
    return pixelFont(monospaceFont(), pixelSize, weight);
}

// One drawn item of a sample: a text, a symbol, a capsule chip, a label
// (symbol then text), a flexible space, or a column of further pieces.
struct Piece {
    enum class Type { Text, Symbol, Chip, Label, Stretch, Column };
    // The helper functions below fill these fields by position. A new or moved field means
    // changing them all, and swapping the two strings would still compile.
    Type type = Type::Text;
    QString text;
    QString symbol;
    // For symbols and labels the pixel size is also the side of the symbol, so the font has to be
    // sized in pixels: QFont::pixelSize() gives -1 for one sized in points.
    QFont font;
    QColor color;
    QList<Piece> column;
    int spacing = 0;

    // Works in fractions of a pixel and needs no painter, so the widget can ask for its height
    // before it is first painted.
    QSizeF size() const {
        const QFontMetricsF metrics(font);
        switch (type) {
        case Type::Text: return {metrics.horizontalAdvance(text), metrics.height()};
        case Type::Symbol: return {qreal(font.pixelSize()), qreal(font.pixelSize())};
        // The inset counts on both sides and in both directions: text 20 wide and 14 high gives a
        // chip of 36 by 30.
        case Type::Chip:
            return {metrics.horizontalAdvance(text) + 2 * Look::chipInset, metrics.height() + 2 * Look::chipInset};
        // The symbol's side, the gap and the text add up: an 11 pixel font with text 60 wide gives
        // 11 + 4 + 60 = 75.
        case Type::Label:
            return {font.pixelSize() + Look::labelGap + metrics.horizontalAdvance(text),
                    std::max<qreal>(font.pixelSize(), metrics.height())};
        // Takes no room of its own; paintEvent() adds its share of the spare width when it steps
        // past it.
        case Type::Stretch: return {0, 0};
        case Type::Column: {
            QSizeF total;
            for (const Piece& piece : column) {
                const QSizeF one = piece.size();
                total.setWidth(std::max(total.width(), one.width()));
                total.rheight() += one.height();
            }
            total.rheight() += spacing * std::max<qsizetype>(0, column.size() - 1);
            return total;
        }
        }
        return {};
    }

    // The point is the top left corner of the piece's own box; centring in a row is the caller's
    // work. The painter's font and pen are left changed, so a caller that draws text afterwards
    // has to set its own.
    void paint(QPainter& painter, const QPointF& topLeft, const QColor& chipFill) const {
        const QSizeF box = size();
        painter.setFont(font);
        painter.setPen(color);
        switch (type) {
        case Type::Text:
            painter.drawText(QRectF(topLeft, box), Qt::AlignLeft | Qt::AlignVCenter, text);
            break;
        case Type::Symbol: drawSymbol(painter, symbol, topLeft, font.pixelSize()); break;
        case Type::Chip: {
            QPainterPath capsule;
            // A radius of half the height makes both ends full half circles, whatever the font.
            capsule.addRoundedRect(QRectF(topLeft, box), box.height() / 2, box.height() / 2);
            painter.fillPath(capsule, chipFill);
            painter.drawText(QRectF(topLeft, box), Qt::AlignCenter, text);
            break;
        }
        case Type::Label: {
            const int side = font.pixelSize();
            // Centres the symbol on the text line: with a box 14 high and a side of 11 it starts
            // 1.5 lower.
            drawSymbol(painter, symbol, topLeft + QPointF(0, (box.height() - side) / 2), side);
            painter.setFont(font);
            painter.setPen(color);
            painter.drawText(QRectF(topLeft + QPointF(side + Look::labelGap, 0), QSizeF(box.width() - side, box.height())),
                             Qt::AlignLeft | Qt::AlignVCenter, text);
            break;
        }
        case Type::Stretch: break;
        case Type::Column: {
            QPointF at = topLeft;
            for (const Piece& piece : column) {
                // Nested pieces paint themselves in turn, with the same chip fill, so a column may
                // hold chips or further columns.
                piece.paint(painter, at, chipFill);
                at.ry() += piece.size().height() + spacing;
            }
            break;
        }
        }
    }

    // The tint comes from the piece's colour through the icon; the painter's pen has no effect on
    // a pixmap.
    void drawSymbol(QPainter& painter, const QString& name, const QPointF& at, int side) const {
        painter.drawPixmap(at, symbolIcon(name, color, side).pixmap(side, side));
    }
};

Piece text(const QString& text, const QFont& font, const QColor& color) {
    return {Piece::Type::Text, text, {}, font, color, {}, 0};
}
// The font serves only to carry the side, which size() and paint() read back; its family does not
// matter.
Piece symbol(const QString& name, const QColor& color, int side = Look::symbol) {
    return {Piece::Type::Symbol, {}, name, pixelFont(QFont(), side), color, {}, 0};
}
Piece label(const QString& symbolName, const QString& text, const QFont& font, const QColor& color) {
    return {Piece::Type::Label, text, symbolName, font, color, {}, 0};
}
Piece chip(const QString& text, const QColor& color) {
    return {Piece::Type::Chip, text, {}, mono(11, QFont::Bold), color, {}, 0};
}
// Has an effect only among the items of a row. In a sample drawn as a column it would take no
// height but still add one spacing.
Piece stretch() { return {Piece::Type::Stretch, {}, {}, {}, {}, {}, 0}; }
Piece column(QList<Piece> pieces, int spacing) { return {Piece::Type::Column, {}, {}, {}, {}, std::move(pieces), spacing}; }

// The part under the divider: a column of lines, or a row of items.
struct Sample {
    // Decides how both sampleHeight() and paintEvent() read the list: side by side when true, one
    // below the other when false.
    bool isRow = false;
    QList<Piece> pieces;
    int spacing = 0;
    QString headline;   // the illustration's accessible name
};

// The widget may be null, when only the texts are wanted; the application font then stands in for
// the widget's. Colours and fonts are looked up at each call, so a repaint uses those in force at
// that moment.
Sample sampleOf(GuideSample which, const QWidget* widget) {
    const Theme theme = Theme::of(widget);
    const QColor blue = theme.named(AccentColor::blue);
    const QColor purple = theme.named(AccentColor::purple);
    const QColor orange = theme.named(AccentColor::orange);
    const QColor green = theme.named(AccentColor::green);
    const QColor secondary = theme.color(Theme::Role::SecondaryText);
    const QColor ink = theme.color(Theme::Role::Text);
    const QFont base = widget ? widget->font() : QApplication::font();
    const QFont caption = pixelFont(base, Look::caption);
    const QFont captionBold = pixelFont(base, Look::caption, QFont::Bold);
    // Triggers written here with a slash go through displayTrigger(); the two samples that start
    // with a backslash are shown as they are.
    const QString code = displayTrigger(QStringLiteral("/thanks"));
    // There is no default label, so a compiler can warn when a new GuideSample has no case here.
    switch (which) {
    case GuideSample::Shortcuts:
        return {false,
                {text(code, mono(18, QFont::Bold), blue), text(QStringLiteral("Warm thank you"), caption, secondary),
                 text(QStringLiteral("Thanks so much for your help…"), pixelFont(base, 12, QFont::Medium), ink),
                 text(displayTrigger(QStringLiteral("/intro")), mono(18, QFont::Bold), purple)},
                5, QStringLiteral("Warm thank you")};
    case GuideSample::Calculator:
        return {true,
                {column({text(QStringLiteral("\\2+2"), mono(Look::title3, QFont::Bold), blue),
                         text(QStringLiteral("Quick calculation"), caption, secondary)},
                        0),
                 stretch(), text(QStringLiteral("4"), pixelFont(base, 26, QFont::Bold), purple)},
                Look::spacing, QStringLiteral("Quick calculation")};
    case GuideSample::Dynamic:
        return {false,
                {text(QStringLiteral("{{clipboard}}"), mono(Look::body, QFont::Bold), blue),
                 text(QStringLiteral("Current copied text expands here"), caption, secondary)},
                6, QStringLiteral("Current copied text expands here")};
    case GuideSample::Batch:
        return {false,
                {text(displayTrigger(QStringLiteral("/ps2!")), mono(Look::body, QFont::Bold), blue),
                 text(QStringLiteral("ps2 · ps3 · … · ps20"), mono(Look::caption), secondary),
                 text(displayTrigger(QStringLiteral("/ps45&1&5")), mono(Look::body, QFont::Bold), purple),
                 text(QStringLiteral("\\ps1%4%6 → phrase1 phrase4 phrase6"), mono(11), green)},
                6, displayTrigger(QStringLiteral("/ps2!"))};
    case GuideSample::Collections: {
        QList<Piece> chips;
        // The headline below lists the same suffixes by hand, so a change here has to be made
        // there too.
        for (const char* suffix : {".app", ".ai", ".web", ".media", ".gif", ".e"})
            chips.append(chip(QString::fromLatin1(suffix), ink));
        return {true, chips, Look::spacing, QStringLiteral(".app .ai .web .media .gif .e")};
    }
    case GuideSample::Bulk:
        return {false,
                {text(QStringLiteral("shortcut  ·  phrase  ·  media URLs"), pixelFont(base, 10, QFont::DemiBold), secondary),
                 text(QStringLiteral("intro  ·  ·  ·  Media files"), mono(11), ink),
                 label(QStringLiteral("checkmark.square.fill"), QStringLiteral("Download media URLs and attach"),
                       pixelFont(base, 11, QFont::Medium), blue)},
                5, QStringLiteral("Download media URLs and attach")};
    case GuideSample::Media:
        return {true,
                {symbol(QStringLiteral("photo.fill"), purple), symbol(QStringLiteral("waveform"), orange),
                 symbol(QStringLiteral("film.fill"), blue), text(QStringLiteral("3 files"), captionBold, ink)},
                8, QStringLiteral("3 files")};
    case GuideSample::Clipboard:
        return {true,
                {symbol(QStringLiteral("doc.on.clipboard"), blue), text(QStringLiteral("Suggested shortcut"), captionBold, ink),
                 stretch(), symbol(QStringLiteral("plus.circle.fill"), purple)},
                Look::spacing, QStringLiteral("Suggested shortcut")};
    case GuideSample::Apps:
        return {true,
                {symbol(QStringLiteral("globe.americas.fill"), blue), text(QStringLiteral("Saved websites"), captionBold, ink),
                 stretch(), symbol(QStringLiteral("arrow.up.right.square"), purple)},
                Look::spacing, QStringLiteral("Saved websites")};
    case GuideSample::Account:
        return {false,
                {label(QStringLiteral("person.crop.circle.fill"), QStringLiteral("Create your Nubo account"), captionBold,
                       blue),
                 text(QStringLiteral("Username · Password"), pixelFont(base, 10), secondary),
                 text(QStringLiteral("••••••••••"), mono(12), ink),
                 label(QStringLiteral("lock.shield.fill"), QStringLiteral("A separate local library on this computer"),
                       pixelFont(base, 10, QFont::Medium), purple)},
                6, QStringLiteral("Create your Nubo account")};
    // Leaves the switch for the return below, which thus also serves a value that matches no case.
    case GuideSample::Fallback: break;
    }
    return {true,
            {symbol(QStringLiteral("lock.shield.fill"), green), text(QStringLiteral("Saved on this computer"), captionBold, ink),
             stretch(), symbol(QStringLiteral("square.and.arrow.up"), blue)},
            Look::spacing, QStringLiteral("Saved on this computer")};
}

// A row is as high as its tallest item, a column as its lines and the gaps between them: three
// lines of 14 with spacing 5 give 42 + 10 = 52.
qreal sampleHeight(const Sample& s) {
    qreal height = 0;
    for (const Piece& piece : s.pieces)
        height = s.isRow ? std::max(height, piece.size().height()) : height + piece.size().height();
    // Without the lower bound an empty list would count -1 gaps and give a negative height.
    if (!s.isRow) height += s.spacing * std::max<qsizetype>(0, s.pieces.size() - 1);
    return height;
}

QFont brandFont(const QWidget* widget) { return pixelFont(widget->font(), Look::brandSize, QFont::Bold); }

// The dots set the least height, for a brand font whose line is lower than they are. Measuring and
// painting both use this, so the divider lands where the height expects it.
int titleRowHeight(const QWidget* widget) {
    return std::max(Look::dot, QFontMetrics(brandFont(widget)).height());
}

}  // namespace

GuidePreview::GuidePreview(const QString& kind, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_sample(sampleFor(kind)) {
    // The sample is chosen from the parameter, not from m_kind, so it does not depend on the order
    // in which the members are initialised.
    setObjectName(QStringLiteral("guidePreview"));
    setAccessibleName(sampleOf(m_sample, this).headline);
    // A screen reader reads what the picture says.
    setAccessibleDescription(sampleTexts(m_sample).join(QStringLiteral("; ")));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Layouts ask heightForWidth() only when the size policy carries this flag.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The match is exact and case-sensitive: "media" finds its sample, while "Media" and an empty or
// unknown kind get the fallback.
GuideSample GuidePreview::sampleFor(const QString& kind) {
    static const std::pair<const char*, GuideSample> kinds[] = {
        {"shortcuts", GuideSample::Shortcuts}, {"calculator", GuideSample::Calculator},
        {"dynamic", GuideSample::Dynamic},     {"batch", GuideSample::Batch},
        {"collections", GuideSample::Collections}, {"bulk", GuideSample::Bulk},
        {"media", GuideSample::Media},         {"clipboard", GuideSample::Clipboard},
        {"apps", GuideSample::Apps},           {"account", GuideSample::Account},
    };
    for (const auto& [name, which] : kinds)
        if (kind == QLatin1String(name)) return which;
    return GuideSample::Fallback;
}

QStringList GuidePreview::sampleTexts(GuideSample sample) {
    QStringList texts;
    // A std::function, because a lambda held in an auto variable could not name itself to go down
    // into nested columns.
    const std::function<void(const QList<Piece>&)> collect = [&](const QList<Piece>& pieces) {
        for (const Piece& piece : pieces) {
            // Symbols and stretches have no text and are left out. The calculator sample yields
            // "\2+2", "Quick calculation" and "4", in painting order.
            if (!piece.text.isEmpty()) texts << piece.text;
            collect(piece.column);
        }
    };
    collect(sampleOf(sample, nullptr).pieces);
    return texts;
}

// The width plays no part, as no text wraps. The fixed share is 26 + 16 + 1 = 43: with a title row
// of 11 and a sample of 52 the result is 106. Rounding up keeps a fraction of a pixel from being
// lost.
int GuidePreview::heightForWidth(int) const {
    return qCeil(2 * Look::inset + titleRowHeight(this) + 2 * Look::rowSpacing + 1 +
                 sampleHeight(sampleOf(m_sample, this)));
}

QSize GuidePreview::sizeHint() const { return {270, heightForWidth(270)}; }

// Two insets, 26 pixels, are the least width; passing 0 is fine because the height does not depend
// on it.
QSize GuidePreview::minimumSizeHint() const { return {2 * Look::inset, heightForWidth(0)}; }

void GuidePreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme theme = Theme::of(this);
    const QColor blue = theme.named(AccentColor::blue);
    // The margins leave room for the widest shadow ring, which grows by 2.5 and drops by 2. At the
    // top 0.5 - 2.5 + 2 = 0 just touches the edge, and at the bottom 4.5 of the 5 pixels are used.
    const QRectF frame = QRectF(rect()).adjusted(Look::shadowBlur / 2.0, 0.5, -Look::shadowBlur / 2.0,
                                                 -0.5 - Look::shadowDrop - Look::shadowBlur / 2.0);

    // A faint shadow below, then the window, then its blue hairline.
    for (int ring = Look::shadowBlur; ring > 0; ring -= 2) {
        // The rings have widths 5, 3 and 1 and lie over one another, so the shadow is strongest
        // beside the window and fades outwards.
        QPainterPath spread;
        spread.addRoundedRect(frame.adjusted(-ring / 2.0, -ring / 2.0, ring / 2.0, ring / 2.0).translated(0, Look::shadowDrop),
                              Look::radius + ring / 2.0, Look::radius + ring / 2.0);
        painter.fillPath(spread, theme.color(Theme::Role::Separator, 0.04 / 3));
    }
    QPainterPath shape;
    shape.addRoundedRect(frame, Look::radius, Look::radius);
    painter.fillPath(shape, theme.color(Theme::Role::Panel));
    QColor hairline = blue;
    hairline.setAlphaF(0.12f);
    painter.strokePath(shape, QPen(hairline, 1));
    // Set after the hairline, whose outer half lies outside this shape and would be cut off. From
    // here on, text too long for the window ends at its rounded edge.
    painter.setClipPath(shape);

    const QRectF inner = frame.adjusted(Look::inset, Look::inset, -Look::inset, -Look::inset);
    qreal y = inner.top();

    // Title row: three window dots, then the name at the far end.
    const int rowHeight = titleRowHeight(this);
    const QColor dots[] = {theme.color(Theme::Role::Danger, 0.7), theme.color(Theme::Role::Slogan, 0.7),
                           theme.color(Theme::Role::Success, 0.7)};
    qreal x = inner.left();
    // Keeps outlines off the dots; the pen set for the name below ends this.
    painter.setPen(Qt::NoPen);
    for (const QColor& dot : dots) {
        painter.setBrush(dot);
        painter.drawEllipse(QRectF(x, y + (rowHeight - Look::dot) / 2.0, Look::dot, Look::dot));
        x += Look::dot + Look::dotSpacing;
    }
    painter.setFont(brandFont(this));
    painter.setPen(theme.color(Theme::Role::SecondaryText));
    painter.drawText(QRectF(inner.left(), y, inner.width(), rowHeight), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Nubo"));
    y += rowHeight + Look::rowSpacing;

    painter.fillRect(QRectF(inner.left(), y, inner.width(), 1), theme.color(Theme::Role::Separator));
    y += 1 + Look::rowSpacing;

    const Sample drawn = sampleOf(m_sample, this);
    QColor chipFill = blue;
    chipFill.setAlphaF(0.1f);
    // Lines start at the left edge and follow one another downwards; the row layout after this
    // block is skipped.
    if (!drawn.isRow) {
        for (const Piece& piece : drawn.pieces) {
            piece.paint(painter, QPointF(inner.left(), y), chipFill);
            y += piece.size().height() + drawn.spacing;
        }
        return;
    }
    // A row: items centred on one line, flexible spaces sharing what is left.
    const qreal height = sampleHeight(drawn);
    // Gathers what the row needs before any stretching: the gaps, also those beside a stretch, and
    // the items' widths.
    qreal fixed = drawn.spacing * std::max<qsizetype>(0, drawn.pieces.size() - 1);
    int stretches = 0;
    for (const Piece& piece : drawn.pieces) {
        fixed += piece.size().width();
        stretches += piece.type == Piece::Type::Stretch;
    }
    // Inside a width of 239, items of 16, 100, 0 and 16 with three gaps of 8 need 156, so one
    // stretch gets 83 and the last item ends at 239. With too little room the share is 0, so the
    // items keep their order and spacing and run on to the right.
    const qreal spare = stretches ? std::max<qreal>(0, inner.width() - fixed) / stretches : 0;
    x = inner.left();
    for (const Piece& piece : drawn.pieces) {
        const QSizeF size = piece.size();
        // Centres the item in the row: one 16 high in a row of 30 starts 7 lower.
        piece.paint(painter, QPointF(x, y + (height - size.height()) / 2), chipFill);
        x += size.width() + drawn.spacing + (piece.type == Piece::Type::Stretch ? spare : 0);
    }
}

}  // namespace nubo
