/*
 * Lays out one tinted row: a symbol, a heading above an explanation, and a button. Everything is
 * made in the constructor with the theme's colours of that moment, and the card keeps no state of
 * its own. A click is passed on as setupRequested, so showing the card and answering the click are
 * left to its owner.
 */
#include "app/KeyboardPermissionCard.h"

#include "ui/SheetLook.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

// Sizes are in pixels; `fill` is a fraction that goes to Theme::css along with the warning colour.
struct Look {
    static constexpr int spacing = 14;
    static constexpr int textSpacing = 4;
    static constexpr int inset = 15;
    static constexpr int radius = 12;
    static constexpr int symbolSize = 26;
    static constexpr int titlePixels = 16;
    static constexpr int textPixels = 13;
    static constexpr int buttonIcon = 16;
    static constexpr double fill = 0.08;
};

}  // namespace

KeyboardPermissionCard::KeyboardPermissionCard(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("keyboardPermissionCard"));
    const Theme theme = Theme::of(this);
    // Selecting by object name keeps the tint and the rounded corners off the labels and the
    // button inside the card.
    setStyleSheet(QStringLiteral("#keyboardPermissionCard { background: %1; border-radius: %2px; }")
                      .arg(theme.css(Theme::Role::Warning, Look::fill))
                      .arg(Look::radius));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Look::inset, Look::inset, Look::inset, Look::inset);
    row->setSpacing(Look::spacing);

    auto* hand = new QLabel(this);
    // A QLabel cannot show a QIcon, so the icon is turned into a pixmap of the size it was made
    // for.
    hand->setPixmap(symbolIcon(QStringLiteral("hand.raised.fill"), theme.color(Theme::Role::WarningText), Look::symbolSize)
                        .pixmap(Look::symbolSize));
    row->addWidget(hand, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(Look::textSpacing);
    auto* heading = new QLabel(title, this);
    QFont headingFont = heading->font();
    headingFont.setPixelSize(Look::titlePixels);
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    heading->setWordWrap(true);
    texts->addWidget(heading);
    auto* body = new QLabel(explanation, this);
    QFont bodyFont = body->font();
    bodyFont.setPixelSize(Look::textPixels);
    body->setFont(bodyFont);
    body->setWordWrap(true);
    body->setStyleSheet(QStringLiteral("color: %1;").arg(theme.css(Theme::Role::SecondaryText)));
    texts->addWidget(body);
    // The texts have the only stretch in the row, so they take the spare width while the symbol
    // and the button stay at their natural size.
    row->addLayout(texts, 1);

    auto* button = new QPushButton(
        symbolIcon(QStringLiteral("lock.shield"), theme.color(Theme::Role::OnAccent), Look::buttonIcon), buttonTitle, this);
    button->setAccessibleName(buttonTitle);
    // Appended after the shared style on purpose: between rules of equal weight the later one
    // wins, so this padding and radius hold.
    button->setStyleSheet(prominentButtonStyle(this) + QStringLiteral(" QPushButton { padding: 6px 12px; border-radius: 6px; }"));
    connect(button, &QPushButton::clicked, this, &KeyboardPermissionCard::setupRequested);
    row->addWidget(button, 0, Qt::AlignVCenter);
}

}  // namespace nubo
