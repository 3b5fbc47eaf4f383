/*
 * Lays out one card as a horizontal row, with a round symbol badge on the left and a value label
 * above a caption on the right. The constructor builds everything and reads the theme once, so
 * colours are fixed from then on. Afterwards setValue writes straight into the value label and
 * value reads it back, which makes that label the one place the figure is stored.
 */
#include "shortcuts/dashboard/StatCard.h"

#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace nubo {

namespace {

struct Look {
    static constexpr int spacing = 12;
    static constexpr int textSpacing = 3;
    static constexpr int inset = 16;
    static constexpr int radius = 14;
    static constexpr int badge = 48;
    static constexpr int symbol = 20;
    static constexpr int valuePixels = 16;
    static constexpr int labelPixels = 12;
    static constexpr double badgeFill = 0.10;
    static constexpr double outline = 0.12;
};

}  // namespace

StatCard::StatCard(const QString& value, const QString& label, const QString& symbol, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("statCard"));
    // The name is the label alone, so it stays right when setValue changes the figure.
    setAccessibleName(label);
    const Theme theme = Theme::of(this);
    // The selector ties the border and background to this frame's object name; a rule without it
    // would pass down to the labels inside as well.
    setStyleSheet(QStringLiteral("#statCard { background: %1; border: 1px solid %2; border-radius: %3px; }")
                      .arg(theme.css(Theme::Role::Panel), theme.css(Theme::Role::Success, Look::outline))
                      .arg(Look::radius));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Look::inset, Look::inset, Look::inset, Look::inset);
    row->setSpacing(Look::spacing);

    auto* badge = new QLabel(this);
    badge->setObjectName(QStringLiteral("statBadge"));
    badge->setFixedSize(Look::badge, Look::badge);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(symbolIcon(symbol, theme.color(Theme::Role::BrandInk), Look::symbol).pixmap(Look::symbol));
    // A corner radius of half the side makes the square a circle: 48 / 2 = 24. This relies on the
    // fixed size set above.
    badge->setStyleSheet(QStringLiteral("#statBadge { background: %1; border-radius: %2px; }")
                             .arg(theme.css(Theme::Role::Success, Look::badgeFill))
                             .arg(Look::badge / 2));
    row->addWidget(badge, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(Look::textSpacing);
    // Centred beside the badge when a neighbour's wrapped value makes the row taller.
    texts->addStretch(1);
    m_value = new QLabel(value, this);
    m_value->setObjectName(QStringLiteral("statValue"));
    // Shows the value literally, so a figure containing something like <b> is not read as markup.
    m_value->setTextFormat(Qt::PlainText);
    m_value->setWordWrap(true);   // "Text · images · audio · video" wraps in a narrow window
    QFont valueFont = m_value->font();
    valueFont.setPixelSize(Look::valuePixels);
    valueFont.setWeight(QFont::DemiBold);
    m_value->setFont(valueFont);
    texts->addWidget(m_value);
    auto* caption = new QLabel(label, this);
    caption->setObjectName(QStringLiteral("statLabel"));
    caption->setWordWrap(true);
    QFont captionFont = caption->font();
    captionFont.setPixelSize(Look::labelPixels);
    caption->setFont(captionFont);
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(theme.css(Theme::Role::SecondaryText)));
    texts->addWidget(caption);
    texts->addStretch(1);
    row->addLayout(texts, 1);
}

QString StatCard::value() const { return m_value->text(); }

void StatCard::setValue(const QString& value) { m_value->setText(value); }

}  // namespace nubo
