/*
 * Lays out and paints the clickable tile of one app. The constructor builds all children once from
 * the inputs, and from then on the pointer and the focus change what the card itself paints.
 * Children that lie over the card let mouse events through, so a click anywhere lands on the
 * button and runs the action. The cover, its badge and the details overlap inside one clipped
 * area; cover and details are sized by hand on each resize, while a layout places the rest.
 * Entering and leaving flip a single flag that shows the details and strengthens the painted shade
 * and outline.
 */
#include "builder/home/AppGalleryCard.h"

#include "builder/home/AppCoverView.h"
#include "builder/home/HomeLook.h"
#include "builder/views/CoverMedia.h"
#include "core/BuiltInCollections.h"
#include "ui/ElidedLabel.h"
#include "ui/IsolatedText.h"
#include "ui/Mnemonics.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

namespace nubo {

namespace {

// Taken off twice, as the layout's bottom margin and in paintEvent, so that texts and painted card
// end at the same edge. The shade is drawn 4 pixels lower than the card and must fit in this room.
constexpr int shadowRoom = 6;   // below the card, where its shadow falls

// The outline is rounded to whole pixels, as a widget mask knows no partly covered ones; its
// corners are not smoothed.
QRegion roundedRegion(const QRect& rect, int radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

// The panel laid over the cover while the pointer is inside the card.
class DetailsPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The gradient starts at half the height. Above that the first colour carries on, fully
    // transparent, so the upper half of the cover stays clear: with a cover of 164 pixels the
    // darkening begins at 82.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QLinearGradient gradient(0, height() / 2.0, 0, height());
        QColor dark(Qt::black);
        dark.setAlphaF(0.f);
        gradient.setColorAt(0, dark);
        dark.setAlphaF(0.88f);
        gradient.setColorAt(1, dark);
        painter.fillRect(rect(), gradient);
    }
};

// The kind badge: white text on a dark capsule.
class CapsuleLabel : public TintedLabel {
public:
    // The margins belong to the label's size hint, so adjustSize leaves room for the capsule
    // around the words.
    CapsuleLabel(const QString& text, QWidget* parent) : TintedLabel(text, parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setContentsMargins(10, 6, 10, 6);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            // This painter lives in its own block because the base class paints the text next, and
            // two painters must not be active on one widget at once.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QColor capsule(Qt::black);
            capsule.setAlphaF(0.54f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(capsule);
            painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        }
        TintedLabel::paintEvent(event);
    }
};

TintedLabel* label(const QString& text, QWidget* parent) {
    auto* label = new TintedLabel(text, parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}  // namespace

// Works on the name alone and never opens the file. The order decides: video first, then the
// suffix in any letter case ("cover.GIF" gives "GIF"), then the empty path. Whatever is left
// counts as an image, whether or not it can be read as one.
QString AppGalleryCard::mediaType(const QString& coverPath) {
    if (isVideoPath(coverPath)) return QStringLiteral("Video");
    const QString extension = QFileInfo(coverPath).suffix().toLower();
    if (extension == QLatin1String("gif")) return QStringLiteral("GIF");
    return coverPath.isEmpty() ? QStringLiteral("App") : QStringLiteral("Image");
}

QString AppGalleryCard::badgeText() const { return QStringLiteral("APP  |  ") + mediaType(m_inputs.coverPath); }

QString AppGalleryCard::creditText() const {
    // The credits are text and are compared as text: "1" gives "1 credit per use", while "0" or
    // "1.0" gets the plural.
    return m_inputs.credits + QStringLiteral(" credit") +
           (m_inputs.credits == QLatin1String("1") ? QString() : QStringLiteral("s")) + QStringLiteral(" per use");
}

QString AppGalleryCard::detailsText() const {
    return m_inputs.description.isEmpty() ? QStringLiteral("Open this app to see its inputs and output details.")
                                          : m_inputs.description;
}

// The parameter has been moved from by the time the body runs, so everything below must read
// m_inputs.
AppGalleryCard::AppGalleryCard(Inputs inputs, QWidget* parent) : QAbstractButton(parent), m_inputs(std::move(inputs)) {
    // The name is shown as its characters: an "&" in it makes no Alt key.
    setText(escapeMnemonics(m_inputs.title));
    setAccessibleName(isolatedText(m_inputs.title));
    // Calling an empty std::function throws, so a card without an action ignores the click.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_inputs.action) m_inputs.action();
    });
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(cardHeight);
    setMinimumWidth(200);
    setToolTip(isolatedText(m_inputs.title) + u'\n' + isolatedText(m_inputs.description) + QStringLiteral("\nUsage: ") +
               creditText());
    const Theme theme = Theme::of(this);
    const QColor tint = accent();
    const QColor white = theme.color(Theme::Role::OnAccent);

    auto* column = new QVBoxLayout(this);
    // Of the 290 pixels of height, 164 go to the cover and 6 to the shadow, which leaves 120 for
    // the texts below, their margins included.
    column->setContentsMargins(0, 0, 0, shadowRoom);
    column->setSpacing(0);

    // The cover, the badge and the details are children of this area, stacked in the order they
    // are created: the details come last and so lie over both others. Being transparent to the
    // mouse here covers the children as well.
    m_coverArea = new QWidget(this);
    m_coverArea->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_coverArea->setFixedHeight(coverHeight);
    m_cover = new AppCoverView({m_inputs.coverPath, m_inputs.iconPath, m_inputs.icon, m_inputs.colors}, {},
                               m_coverArea);
    auto* badge = new CapsuleLabel(badgeText(), m_coverArea);
    setLabelLook(badge, 11, QFont::Bold, white);
    m_badge = badge;
    m_badge->move(11, 11);
    // No layout holds the badge, so it is sized by hand, after its font is set, since the font
    // decides the size.
    m_badge->adjustSize();

    m_details = new DetailsPanel(m_coverArea);
    m_details->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* details = new QVBoxLayout(m_details);
    details->setContentsMargins(14, 14, 14, 14);
    details->setSpacing(8);
    // The stretch pushes the texts to the bottom, where the panel is darkest and white is
    // readable.
    details->addStretch();
    auto* heading = new Tinted<ElidedLabel>(m_inputs.title, 1, m_details);
    heading->setAttribute(Qt::WA_TransparentForMouseEvents);
    setLabelLook(heading, 14, QFont::DemiBold, white);
    auto* about = new Tinted<ElidedLabel>(detailsText(), 5, m_details);
    about->setAttribute(Qt::WA_TransparentForMouseEvents);
    setLabelLook(about, 11, QFont::Normal, white);
    auto* creditRow = new QHBoxLayout;
    creditRow->setSpacing(4);
    TintedLabel* sparkles = label(symbolGlyph(QStringLiteral("sparkles")), m_details);
    TintedLabel* credit = label(creditText(), m_details);
    setLabelLook(sparkles, 12, QFont::Normal, white);
    // Set after setLabelLook, which is given a text size and weight: the glyph needs the symbol
    // font to have the last word.
    sparkles->setFont(symbolFont(12));
    setLabelLook(credit, 11, QFont::Bold, white);
    creditRow->addWidget(sparkles);
    creditRow->addWidget(credit);
    creditRow->addStretch();
    details->addWidget(heading);
    details->addWidget(about);
    details->addLayout(creditRow);
    // Must agree with m_hovering starting as false, because setHovering does nothing when the
    // state is unchanged.
    m_details->hide();
    column->addWidget(m_coverArea);

    auto* info = new QVBoxLayout;
    info->setContentsMargins(13, 13, 13, 13);
    info->setSpacing(7);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto* title = new ElidedLabel(m_inputs.title, 1, this);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    setLabelLook(title, 17, QFont::Bold);
    TintedLabel* cost = label(m_inputs.credits + QStringLiteral(" cr/use"), this);
    setLabelLook(cost, 11, QFont::Bold, theme.named(AccentColor::purple));
    titleRow->addWidget(title, 1);
    titleRow->addSpacing(4);
    titleRow->addWidget(cost, 0, Qt::AlignBaseline);
    info->addLayout(titleRow);
    auto* description = new Tinted<ElidedLabel>(
        m_inputs.description.isEmpty() ? QStringLiteral("Open to configure this app.") : m_inputs.description, 2, this);
    description->setAttribute(Qt::WA_TransparentForMouseEvents);
    description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A fixed height keeps the footer in place whether the description takes one line or two.
    description->setFixedHeight(38);
    setLabelLook(description, 12, QFont::Normal, theme.color(Theme::Role::SecondaryText));
    info->addWidget(description);
    auto* footer = new QHBoxLayout;
    auto* category = new Tinted<ElidedLabel>(m_inputs.category, 1, this);
    category->setAttribute(Qt::WA_TransparentForMouseEvents);
    TintedLabel* open = label(QStringLiteral("Open app  \u2197"), this);
    setLabelLook(category, 11, QFont::DemiBold, tint);
    setLabelLook(open, 11, QFont::Bold, tint);
    footer->addWidget(category);
    footer->addStretch();
    footer->addWidget(open);
    info->addLayout(footer);
    column->addLayout(info);
}

QColor AppGalleryCard::accent() const {
    return m_inputs.colors.isEmpty() ? Theme::of(this).named(AccentColor::purple) : m_inputs.colors.first();
}

// The layout has no side margins, so the cover area is as wide as the card and its contents start
// at 0, 0. The mask depends on the width and is made anew each time; it clips cover, badge and
// details alike.
void AppGalleryCard::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    const QRect cover(QPoint(0, 0), QSize(width(), coverHeight));
    m_cover->setGeometry(cover);
    m_details->setGeometry(cover);
    m_coverArea->setMask(roundedRegion(cover, 16));
}

void AppGalleryCard::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    setHovering(true);
}

void AppGalleryCard::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    setHovering(false);
}

// Showing the panel repaints the cover area, but shade and outline belong to the card, hence the
// update.
void AppGalleryCard::setHovering(bool hovering) {
    if (m_hovering == hovering) return;
    m_hovering = hovering;
    m_details->setVisible(hovering);
    update();
}

void AppGalleryCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme theme = Theme::of(this);
    // The inset of 0.6 is half the outline's width of 1.2, which keeps the stroke from being cut
    // at the widget's edge.
    const QRectF card = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6 - shadowRoom);
    QColor shade = accent();
    shade.setAlphaF(m_hovering ? 0.16f : 0.04f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    // Drawn before the card, which then covers all but the strip that sticks out below.
    painter.drawRoundedRect(card.translated(0, 4), 17, 17);
    painter.setBrush(theme.color(Theme::Role::Panel));
    QColor outline = accent();
    outline.setAlphaF(m_hovering ? 0.48f : 0.20f);
    painter.setPen(QPen(outline, 1.2));
    painter.drawRoundedRect(card, 17, 17);
    if (hasFocus()) {
        painter.setPen(QPen(theme.color(Theme::Role::Accent), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(card.adjusted(1, 1, -1, -1), 16, 16);
    }
}

}  // namespace nubo
