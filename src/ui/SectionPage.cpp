#include "ui/SectionPage.h"

#include "ui/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace nubo {

namespace {

struct Look {
    static constexpr int radius = 16;
    static constexpr double titleScale = 1.8;
};

}  // namespace

SectionPage::SectionPage(const SectionHero& hero, QWidget* parent) : QWidget(parent), m_hero(hero) {
    setObjectName(QStringLiteral("sectionPage"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(spacing);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("sectionHero"));
    header->setAttribute(Qt::WA_StyledBackground);
    const Theme theme = Theme::of(this);
    const QColor from = hero.from.isValid() ? hero.from : theme.color(Theme::Role::HeroStart);
    const QColor to = hero.to.isValid() ? hero.to : theme.color(Theme::Role::HeroEnd);
    header->setStyleSheet(QStringLiteral("#sectionHero { border-radius: %1px; background: qlineargradient(x1:0, y1:0, "
                                         "x2:1, y2:1, stop:0 %2, stop:1 %3); } #sectionHero QLabel { color: %4; }")
                              .arg(Look::radius)
                              .arg(Theme::css(from), Theme::css(to), theme.css(Theme::Role::OnAccent)));
    auto* texts = new QVBoxLayout(header);
    const auto label = [header, texts](const QString& text, const char* name) {
        auto* line = new QLabel(text, header);
        line->setObjectName(QString::fromLatin1(name));
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        line->setVisible(!text.isEmpty());
        texts->addWidget(line);
        return line;
    };
    label(hero.eyebrow, "heroEyebrow");
    QLabel* title = label(hero.title, "heroTitle");
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * Look::titleScale);
    titleFont.setBold(true);
    title->setFont(titleFont);
    label(hero.subtitle, "heroSubtitle");
    m_column->addWidget(header);
}

void SectionPage::setBody(QWidget* body) {
    delete m_body;
    m_body = body;
    if (!body) return;
    body->setParent(this);
    m_column->addWidget(body, 1);
}

}  // namespace nubo
