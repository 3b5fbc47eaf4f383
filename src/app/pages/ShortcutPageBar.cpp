/*
 * Turns a list model's paging state into a line of text and two buttons, and turns clicks on the
 * buttons into page changes. The bar stores no page number: a click goes to the model, and the
 * model's signals then bring the text and buttons up to date. The model is held by reference and
 * is not owned here.
 */
#include "app/pages/ShortcutPageBar.h"

#include "core/CountText.h"
#include "shortcuts/list/ShortcutListModel.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace nubo {

namespace {

constexpr int iconSize = 16;

QPushButton* pageButton(const QString& title, const QString& symbol, QWidget* parent) {
    auto* button = new QPushButton(symbolIcon(symbol, Theme::of(parent).color(Theme::Role::SecondaryText), iconSize),
                                   title, parent);
    button->setAccessibleName(title);
    return button;
}

}  // namespace

ShortcutPageBar::ShortcutPageBar(ShortcutListModel& list, QWidget* parent) : QWidget(parent), m_list(list) {
    auto* bar = new QHBoxLayout(this);
    bar->setContentsMargins(0, 8, 0, 8);
    bar->setSpacing(10);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("pageText"));
    m_text->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::of(this).css(Theme::Role::SecondaryText)));
    bar->addWidget(m_text);
    bar->addStretch();
    m_previous = pageButton(QStringLiteral("Previous"), QStringLiteral("chevron.left"), this);
    m_next = pageButton(QStringLiteral("Next"), QStringLiteral("chevron.right"), this);
    m_next->setLayoutDirection(Qt::RightToLeft);   // chevron after the word
    connect(m_previous, &QPushButton::clicked, &m_list, &ShortcutListModel::previousPage);
    connect(m_next, &QPushButton::clicked, &m_list, &ShortcutListModel::nextPage);
    bar->addWidget(m_previous);
    bar->addWidget(m_next);
    connect(&m_list, &ShortcutListModel::visibleClipsChanged, this, &ShortcutPageBar::update);
    connect(&m_list, &ShortcutListModel::currentPageChanged, this, &ShortcutPageBar::update);
    // The signals report later changes only, so the state the list already has is read once here.
    update();
}

// Within this class the name hides QWidget::update(), so the calls and connections above refresh
// the text and buttons instead of scheduling a repaint.
void ShortcutPageBar::update() {
    const int total = int(m_list.visibleCount());
    const int pages = ShortcutListModel::pageCount(total);
    const int page = m_list.currentPage();
    setVisible(pages >= 2);
    // The model counts pages from 0 and the text from 1: page 0 of 3 reads "Page 1 of 3", with
    // Previous off and Next on because 0 < 2.
    m_text->setText(QStringLiteral("Page %1 of %2 · %3").arg(page + 1).arg(pages).arg(countText(total, QStringLiteral("shortcut"))));
    m_previous->setEnabled(page > 0);
    m_next->setEnabled(page < pages - 1);
}

}  // namespace nubo
