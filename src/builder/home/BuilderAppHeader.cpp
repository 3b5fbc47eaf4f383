/*
 * Builds the strip above an editor from a single reading of the registry: a back button, a tab for
 * each app in a sideways scrolling area, and the plus button. Clicks change nothing here; they
 * call the registry, which is held by reference and must outlive the header. Which tab is selected
 * is fixed when the tabs are made, so a new selection shows once the header is built again. Each
 * tab takes over the cover view made for it, and each resize scrolls the selected tab back into
 * view.
 */
#include "builder/home/BuilderAppHeader.h"

#include "builder/commands/BuilderStoreKeys.h"
#include "builder/home/AppCoverView.h"
#include "builder/home/BuilderAppRegistry.h"
#include "builder/home/HomeLook.h"
#include "core/BuiltInCollections.h"
#include "ui/FocusRing.h"
#include "ui/ElidedLabel.h"
#include "ui/IsolatedText.h"
#include "ui/Mnemonics.h"
#include "ui/SidewaysWheel.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace nubo {

namespace {

constexpr int thumbnailWidth = 64;
// With margins of 9 above and below, 48 fills the tab height of 66 exactly. tabMedia asks for
// pictures at this size and the tab fixes the view to it, so both must go on using the same
// constants.
constexpr int thumbnailHeight = 48;
// Four tabs take 4 * 192 + 3 * 10 = 798 pixels and fit; a fifth makes it 1000, and the strip
// scrolls.
constexpr int stripMaximumWidth = 900;

// Lets the mouse through, so that pressing a text presses the tab behind it.
QLabel* label(const QString& text, int pixelSize, const QColor& color, QWidget* parent) {
    auto* label = new TintedLabel(text, parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    setLabelLook(label, pixelSize, QFont::Bold, color);
    return label;
}

// The square plus button: a purple-to-pink tile with a white plus.
class PlusButton : public QAbstractButton {
public:
    explicit PlusButton(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(42, 48);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Create app"));
        setToolTip(QStringLiteral("Create another app from a prompt"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Theme theme = Theme::of(this);
        // The tile fills the upper 42 of the button's 48 rows. Its shadow, moved down by 3, ends
        // at 45 and so is not cut off.
        const QRectF tile(0, 0, 42, 42);
        QColor shadow = theme.named(AccentColor::purple);
        shadow.setAlphaF(0.22f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow);
        painter.drawRoundedRect(tile.translated(0, 3), 13, 13);
        QLinearGradient gradient(tile.topLeft(), tile.bottomRight());
        gradient.setColorAt(0, theme.color(Theme::Role::AccentFill));
        gradient.setColorAt(1, theme.named(AccentColor::pink));
        painter.setBrush(gradient);
        painter.drawRoundedRect(tile, 13, 13);
        painter.setPen(theme.color(Theme::Role::OnAccent));
        painter.setFont(symbolFont(20));
        painter.drawText(tile, Qt::AlignCenter, symbolGlyph(QStringLiteral("plus")));
        // The keyboard's ring, inside the tile in the colour of its plus.
        if (hasFocus()) paintFocusOutline(&painter, tile.adjusted(2, 2, -2, -2), 11, theme.color(Theme::Role::OnAccent));
    }
};

}  // namespace

// The media view must not be null: it is used at once and becomes a child of the tab, which then
// deletes it, whatever parent it was made with.
BuilderAppTab::BuilderAppTab(const QString& name, const QString& category, bool selected, AppCoverView* media,
                             QWidget* parent)
    : QAbstractButton(parent), m_selected(selected), m_media(media) {
    // The name is shown as its characters: an "&" in it makes no Alt key.
    setText(escapeMnemonics(name));
    setAccessibleName(isolatedText(name));
    // The title below may be shortened to fit, so the tooltip carries the whole name.
    setToolTip(ElidedLabel::toolTipText(isolatedText(name) + QStringLiteral(" \u00B7 ") + isolatedText(category)));
    setFixedSize(BuilderAppHeader::tabWidth, BuilderAppHeader::tabHeight);
    setCursor(Qt::PointingHandCursor);
    const Theme theme = Theme::of(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 9, 8, 9);
    row->setSpacing(10);
    media->setParent(this);
    media->setFixedSize(thumbnailWidth, thumbnailHeight);
    QPainterPath corners;
    corners.addRoundedRect(QRectF(0, 0, thumbnailWidth, thumbnailHeight), 10, 10);
    media->setMask(QRegion(corners.toFillPolygon().toPolygon()));
    row->addWidget(media);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* title = label(name, 12, {}, this);
    // What is left beside the picture: 192 less margins of 16, a gap of 10 and the 64 of the
    // thumbnail makes 102 pixels. It is set before the next line, which reads it back to shorten
    // the name. Doing this once is enough because the tab's size is fixed.
    title->setMaximumWidth(BuilderAppHeader::tabWidth - 16 - 10 - thumbnailWidth);
    title->setText(ElidedLabel::setApart(ElidedLabel::elidedText(name, title->font(), title->maximumWidth(), 1)));
    const QColor categoryColour =
        selected ? theme.named(AccentColor::purple) : theme.color(Theme::Role::SecondaryText);
    column->addWidget(title);
    column->addWidget(label(category.toUpper(), 8, categoryColour, this));
    auto* badge = new QHBoxLayout;
    badge->setSpacing(3);
    const QColor faint = theme.color(Theme::Role::SecondaryText);
    QLabel* sparkles = label(symbolGlyph(QStringLiteral("sparkles")), 8, faint, this);
    // Comes after label(), which sets a text look; the glyph has to be drawn in the symbol font.
    sparkles->setFont(symbolFont(8));
    badge->addWidget(sparkles);
    badge->addWidget(label(QStringLiteral("NUBO APP"), 7, faint, this));
    badge->addStretch();
    column->addLayout(badge);
    row->addLayout(column, 1);
}

void BuilderAppTab::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme theme = Theme::of(this);
    const QColor purple = theme.named(AccentColor::purple);
    const QColor panel = theme.color(Theme::Role::Panel);
    // Inset by 1, half the width of the selected tab's outline, so the stroke stays inside the
    // widget.
    const QRectF shape = QRectF(rect()).adjusted(1, 1, -1, -1);
    QLinearGradient fill(shape.topLeft(), shape.bottomRight());
    QColor start = panel;
    start.setAlphaF(m_selected ? 1.0f : 0.88f);
    QColor end = purple;
    end.setAlphaF(m_selected ? 0.12f : 0.05f);
    fill.setColorAt(0, start);
    // Lays purple over the panel colour by hand, which makes this end of the gradient opaque
    // instead of a faint purple that lets the ground through. For a selected tab a panel channel
    // of 1.0 and a purple one of 0.5 give 1.0 * 0.88 + 0.5 * 0.12 = 0.94.
    fill.setColorAt(1, QColor::fromRgbF(
                           float(panel.redF() * (1 - end.alphaF()) + purple.redF() * end.alphaF()),
                           float(panel.greenF() * (1 - end.alphaF()) + purple.greenF() * end.alphaF()),
                           float(panel.blueF() * (1 - end.alphaF()) + purple.blueF() * end.alphaF())));
    QColor outline = purple;
    outline.setAlphaF(m_selected ? 0.75f : 0.16f);
    painter.setPen(QPen(outline, m_selected ? 2 : 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(shape, 14, 14);
    // The dashed ring runs 2 pixels inside the outline, clear of the selected tab's thicker
    // stroke, so focus and selection can be told apart on the same tab.
    if (hasFocus()) {
        painter.setPen(QPen(theme.color(Theme::Role::Accent), 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(shape.adjusted(2, 2, -2, -2), 12, 12);
    }
}

// Needs no header, just a registry to read and a parent whose theme gives the colours. The
// caller's parent owns the view until a tab takes it.
AppCoverView* BuilderAppHeader::tabMedia(const BuilderAppRegistry& registry, const QString& app, QWidget* parent) {
    const Theme theme = Theme::of(parent);
    auto tint = [&](AccentColor which, float alpha) {
        QColor colour = theme.named(which);
        colour.setAlphaF(alpha);
        return colour;
    };
    AppCoverView::Media media;
    media.coverPath = registry.text(builderStore::appCover, app).value_or(QString());
    media.iconPath = registry.text(builderStore::appIcon, app).value_or(QString());
    // The automatic symbol steps in when no text is stored at all; a stored empty text is passed
    // on as it is.
    media.symbol = registry.text(builderStore::appIconSymbol, app).value_or(automaticAppIcon(app));
    media.colors = {tint(AccentColor::purple, 0.86f), tint(AccentColor::pink, 0.75f), tint(AccentColor::orange, 0.62f)};
    AppCoverView::Look look;
    look.iconImagePadding = 8;
    look.symbolPadding = 12;
    look.sparkleOffset = {22, -15};
    look.sparklePixels = 9;
    look.sparkleOpacity = 0.8;
    look.cornerBadge = true;
    look.thumbnail = QSize(thumbnailWidth, thumbnailHeight);
    return new AppCoverView(media, look, parent);
}

BuilderAppHeader::BuilderAppHeader(BuilderAppRegistry& registry, QWidget* parent)
    : QWidget(parent), m_registry(registry) {
    const Theme theme = Theme::of(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);

    auto* back = new QPushButton(symbolIcon(QStringLiteral("chevron.left"), theme.named(AccentColor::purple)),
                                 QStringLiteral("AppBuilder"), this);
    back->setFixedSize(112, 58);
    // The dark purple ink is made for dark grounds; the button's lighter face
    // needs a paler one for its words to read.
    const QColor words = theme.isDark() ? theme.named(AccentColor::purple).lighter(125) : theme.named(AccentColor::purple);
    back->setStyleSheet(QStringLiteral("font-weight: 600; color: %1;").arg(Theme::css(words)));
    connect(back, &QPushButton::clicked, this, [this] { m_registry.select(BuilderAppRegistry::home); });
    m_back = back;
    row->addWidget(back);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(38);
    row->addWidget(divider);

    auto* scroll = m_scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Hiding the bars does not stop the scrolling: the horizontal one still holds the position,
    // which the wheel and resizeEvent move.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollSidewaysWithWheel(scroll);
    scroll->setMaximumWidth(stripMaximumWidth);
    // The 4 extra pixels are the strip's top and bottom margins of 2 each.
    scroll->setFixedHeight(tabHeight + 4);
    // The strip keeps its own width instead of being squeezed into the view, which is what lets it
    // scroll. Its size therefore has to be set by hand, by the adjustSize call once all tabs are
    // in.
    scroll->setWidgetResizable(false);
    scroll->viewport()->setAutoFillBackground(false);
    m_strip = new QWidget;
    m_strip->setAutoFillBackground(false);
    auto* tabs = new QHBoxLayout(m_strip);
    tabs->setContentsMargins(0, 2, 0, 2);
    tabs->setSpacing(10);
    const QString selected = m_registry.selectedApp();
    // The collection builder always comes first. userApps leaves it out, so it gets no second tab.
    QStringList names{BuilderAppRegistry::collectionBuilder};
    names += m_registry.userApps();
    for (const QString& name : names) {
        auto* tab = new BuilderAppTab(name, m_registry.appCategory(name), name == selected,
                                      tabMedia(m_registry, name, m_strip), m_strip);
        connect(tab, &QAbstractButton::clicked, this, [this, name] { m_registry.select(name); });
        tabs->addWidget(tab);
        // Stays null when the selection has no tab, as with the landing; resizeEvent then leaves
        // the scroll position alone.
        if (name == selected) m_current = tab;
    }
    m_strip->adjustSize();
    scroll->setWidget(m_strip);
    row->addWidget(scroll, 1);

    m_plus = new PlusButton(this);
    // No select call is needed, since startNewAction selects the new app itself.
    connect(m_plus, &QAbstractButton::clicked, this, [this] { m_registry.startNewAction(); });
    row->addWidget(m_plus);
}

void BuilderAppHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new app's tab sits at the end of the strip: keep the selected tab in view.
    if (!m_current) return;
    // Scrolls just far enough to bring the tab's right edge into view, but never past its left
    // edge. The fifth tab spans 808 to 1000: a view of 700 scrolls to 300, while one of 150,
    // narrower than a tab, stops at 808 and not at 850. A tab that fits at the start gives 0. The
    // 1 is added because QRect's right() is the last pixel inside.
    const QRect tab = m_current->geometry();
    m_scroll->horizontalScrollBar()->setValue(
        std::min(tab.left(), std::max(0, tab.right() + 1 - m_scroll->viewport()->width())));
}

// The tabs are made as children of the strip in the order shown, so no separate list has to be
// kept.
QList<BuilderAppTab*> BuilderAppHeader::tabs() const { return m_strip->findChildren<BuilderAppTab*>(); }

void BuilderAppHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Theme theme = Theme::of(this);
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0, theme.color(Theme::Role::Panel, 0.7));
    QColor end = theme.named(AccentColor::purple);
    end.setAlphaF(0.07f);
    gradient.setColorAt(1, end);
    painter.fillRect(rect(), gradient);
    QColor line = theme.named(AccentColor::purple);
    line.setAlphaF(0.12f);
    // One row of pixels along the bottom, drawn over the gradient to part the header from what
    // lies below.
    painter.fillRect(QRect(0, height() - 1, width(), 1), line);
}

}  // namespace nubo
