/*
 * Stacks a page in one column without margins: the constructor puts the hero on top, and setBody
 * swaps the single widget beneath it.
 */
#include "ui/SectionPage.h"

#include "ui/WexaSectionHero.h"

#include <QVBoxLayout>

namespace nubo {

SectionPage::SectionPage(const SectionHero& hero, QWidget* parent) : QWidget(parent), m_hero(hero) {
    setObjectName(QStringLiteral("sectionPage"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(spacing);
    // A section without its own pair (or eyebrow) wears the shared defaults.
    const QList<QColor> colors =
        hero.from.isValid() && hero.to.isValid() ? QList<QColor>{hero.from, hero.to} : WexaSectionHero::defaultColors();
    // Chosen apart from the colours: with only `from` valid, both defaults replace the pair, yet a
    // given eyebrow stays. m_hero keeps the values as passed.
    const QString eyebrow = hero.eyebrow.isEmpty() ? WexaSectionHero::defaultEyebrow : hero.eyebrow;
    m_column->addWidget(new WexaSectionHero(hero.title, hero.subtitle, hero.symbol, eyebrow, colors, this));
}

void SectionPage::setBody(QWidget* body) {
    // Destroyed at once, which also takes it out of the column; a null `body` then leaves the hero
    // alone.
    delete m_body;
    m_body = body;
    if (!body) return;
    body->setParent(this);
    // Stretch 1 against the hero's 0 hands the body the spare height.
    m_column->addWidget(body, 1);
}

}  // namespace nubo
