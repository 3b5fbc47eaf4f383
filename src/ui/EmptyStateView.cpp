/*
 * Shows a symbol, a title and a wrapped description, held in the middle by equal stretches above
 * and below: the constructor builds the labels once, setTexts() refills the two texts, and only
 * the theme callback gives the symbol its picture.
 */
#include "ui/EmptyStateView.h"

#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "ui/ThemeChanges.h"

#include <QLabel>
#include <QVBoxLayout>

namespace nubo {

namespace {

struct Look {
    static constexpr int symbolSize = 34;
    static constexpr int titlePoints = 15;
    static constexpr int spacing = 6;
};

}  // namespace

EmptyStateView::EmptyStateView(const QString& symbol, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setSpacing(Look::spacing);
    column->addStretch();
    m_symbol = new QLabel(this);
    m_symbol->setAlignment(Qt::AlignCenter);
    m_title = new QLabel(this);
    m_title->setAlignment(Qt::AlignCenter);
    // Starts from the label's own font, so the family stays and only size and weight change.
    QFont bold = m_title->font();
    bold.setPointSize(Look::titlePoints);
    bold.setBold(true);
    m_title->setFont(bold);
    m_description = new QLabel(this);
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setWordWrap(true);
    column->addWidget(m_symbol);
    column->addWidget(m_title);
    column->addWidget(m_description);
    column->addStretch();
    // The colour is drawn into the pixmap, so another theme needs a new one. `symbol` is captured
    // by value because the callback can outlive the constructor's reference.
    followTheme(this, [this, symbol](const Theme& theme) {
        m_symbol->setPixmap(symbolIcon(symbol, theme.color(Theme::Role::SecondaryText), Look::symbolSize)
                                .pixmap(Look::symbolSize, Look::symbolSize));
        m_description->setStyleSheet(QStringLiteral("color: %1;").arg(theme.css(Theme::Role::SecondaryText)));
    });
}

void EmptyStateView::setTexts(const QString& title, const QString& description) {
    m_title->setText(title);
    m_description->setText(description);
}

QString EmptyStateView::title() const { return m_title->text(); }
QString EmptyStateView::description() const { return m_description->text(); }

}  // namespace nubo
