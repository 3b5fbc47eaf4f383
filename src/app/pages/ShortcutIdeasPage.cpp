/*
 * Shows each given idea as a card, stacked under a heading and a line of advice. The cards are
 * built once in the constructor, in the order of the list, and the page itself doesn't change the
 * profile. A click on Add sends the card's own copy of the idea out through addRequested, and the
 * adding is left to whoever listens.
 */
#include "app/pages/ShortcutIdeasPage.h"

#include "core/BuiltInCollections.h"
#include "core/TriggerGrammar.h"
#include "ui/MonospaceFont.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

struct Look {
    static constexpr int spacing = 12;
    static constexpr int titleSize = 19;
    static constexpr int cardSpacing = 14;
    static constexpr int cardInset = 14;
    static constexpr int cardRadius = 14;
    static constexpr int tileSize = 44;
    static constexpr int tileRadius = 13;
    static constexpr int tileSymbol = 24;
    static constexpr int textSpacing = 4;
    static constexpr int nameSize = 15;
    static constexpr int textSize = 12;
};

// The font comes by value, so the caller's stays as it was. Sizes are in pixels to match the fixed
// pixel measures in Look.
QFont sized(QFont font, int pixels, bool bold) {
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

}  // namespace

ShortcutIdeasPage::ShortcutIdeasPage(QList<Clip> ideas, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Look::spacing);

    auto* title = new QLabel(QStringLiteral("Quick-start shortcuts"), this);
    title->setFont(sized(font(), Look::titleSize, true));
    column->addWidget(title);
    auto* advice =
        new QLabel(QStringLiteral("Choose a useful starter, add it to My Shortcuts, and edit it to sound like you."), this);
    advice->setWordWrap(true);
    advice->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::of(this).css(Theme::Role::SecondaryText)));
    column->addWidget(advice);
    for (const Clip& idea : ideas) column->addWidget(card(idea));
    // Takes up the spare height, so a few cards stay together at the top instead of spreading over
    // the page.
    column->addStretch();
}

QWidget* ShortcutIdeasPage::card(const Clip& idea) {
    const Theme theme = Theme::of(this);
    const QColor purple = theme.named(AccentColor::purple);
    // Works on a copy of the color, so the same purple can be used at full strength for the symbol
    // and code. An alpha of 0.13 leaves a 13 percent tint.
    const auto faded = [](QColor color, double alpha) {
        color.setAlphaF(alpha);
        return Theme::css(color);
    };

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("ideaCard"));
    card->setAccessibleName(idea.name);
    card->setStyleSheet(QStringLiteral("#ideaCard { background: palette(base); border: 1px solid %1; border-radius: %2px; }")
                            .arg(faded(purple, 0.13))
                            .arg(Look::cardRadius));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(Look::cardInset, Look::cardInset, Look::cardInset, Look::cardInset);
    row->setSpacing(Look::cardSpacing);

    auto* tile = new QLabel(card);
    tile->setObjectName(QStringLiteral("ideaTile"));
    tile->setFixedSize(Look::tileSize, Look::tileSize);
    tile->setAlignment(Qt::AlignCenter);
    // A 24-pixel symbol centered in the 44-pixel tile leaves 10 pixels on each side.
    tile->setPixmap(symbolIcon(QStringLiteral("sparkle.text.clipboard"), purple, Look::tileSymbol).pixmap(Look::tileSymbol));
    // The first arg call fills %1, and the pair after it fills %2 and %3, so the gradient runs
    // from faint purple at the top left to faint pink at the bottom right.
    tile->setStyleSheet(QStringLiteral("#ideaTile { border-radius: %1px; background: qlineargradient(x1:0, y1:0, "
                                       "x2:1, y2:1, stop:0 %2, stop:1 %3); }")
                            .arg(Look::tileRadius)
                            .arg(faded(purple, 0.13), faded(theme.named(AccentColor::pink), 0.12)));
    row->addWidget(tile);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(Look::textSpacing);
    auto* name = new QLabel(idea.name, card);
    name->setObjectName(QStringLiteral("ideaName"));
    name->setTextFormat(Qt::PlainText);
    name->setFont(sized(font(), Look::nameSize, true));
    texts->addWidget(name);
    // At most two lines of the text.
    auto* text = new QLabel(idea.text.section(QLatin1Char('\n'), 0, 1), card);
    text->setObjectName(QStringLiteral("ideaText"));
    text->setTextFormat(Qt::PlainText);
    // A long line can wrap, so two lines of source text may still need more than two on screen.
    // The height limit below deals with that case.
    text->setWordWrap(true);
    text->setFont(sized(font(), Look::textSize, false));
    // Named: a rule without a selector would be its tool tip's too.
    text->setStyleSheet(QStringLiteral("#ideaText { color: %1; }").arg(theme.css(Theme::Role::SecondaryText)));
    // A third line stays out of sight below the second rather than cut through.
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Measured after setFont, since the line spacing comes from the label's current font. At 15
    // pixels a line the limit is 30.
    text->setMaximumHeight(2 * text->fontMetrics().lineSpacing());
    // Holds the whole text, including what the label leaves out: the meeting notes idea shows its
    // Meeting and Decisions lines, and its Next steps line appears only here.
    text->setToolTip(idea.text);
    texts->addWidget(text);
    // The texts take the row's spare width, which keeps the code and the Add button at the right
    // edge.
    row->addLayout(texts, 1);
    row->addSpacing(8);

    auto* code = new QLabel(displayTrigger(idea.key), card);
    code->setObjectName(QStringLiteral("ideaCode"));
    code->setTextFormat(Qt::PlainText);
    QFont mono = monospaceFont();
    mono.setBold(true);
    mono.setPointSizeF(mono.pointSizeF() * 0.9);
    code->setFont(mono);
    code->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(purple)));
    row->addWidget(code);

    auto* add = new QPushButton(QStringLiteral("Add"), card);
    // The buttons all read Add, so the accessible name also says which idea this one belongs to.
    add->setAccessibleName(QStringLiteral("Add ") + idea.name);
    add->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px; padding: 4px 14px; }")
                           .arg(theme.css(Theme::Role::AccentFill), theme.css(Theme::Role::OnAccent)));
    // The idea is captured by value, because the reference points into the constructor's list,
    // which is gone by the time of a click.
    connect(add, &QPushButton::clicked, this, [this, idea] { emit addRequested(idea); });
    row->addWidget(add);
    return card;
}

}  // namespace nubo
