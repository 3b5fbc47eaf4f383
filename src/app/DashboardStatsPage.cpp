/*
 * Fills a two-column grid with one card per entry of a fixed counter list and keeps the figures on
 * the cards current. The constructor builds each card and files its value label in m_values under
 * the counter's name. From then on refresh() walks that hash and asks UsageMetrics for the figure
 * under the same name. Two signals drive refresh(): one from the trigger context, one from the
 * account store when there is one.
 */
#include "app/DashboardStatsPage.h"

#include "core/WexaAccountStore.h"
#include "trigger/UsageMetrics.h"
#include "trigger/TriggerContext.h"
#include "ui/Theme.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace nubo {

namespace {

struct Look {
    static constexpr int cardSpacing = 16;
    static constexpr int cardPadding = 18;
    static constexpr int cardRadius = 14;
    static constexpr int cardMinWidth = 180;
};

// `name` is the key used both for the label in m_values and for the UsageMetrics lookup, so it has
// to be unique in the list; `title` is only shown and read out.
struct Counter {
    QString name;
    QString title;
};

// The list is built on the first call rather than at program start, so it does not depend on when
// static strings of other source files are initialised. Its order is the order of the cards.
const QList<Counter>& counters() {
    static const QList<Counter> list = {
        {UsageMetrics::backslashInvocations, QStringLiteral("Searches opened")},
        {UsageMetrics::shortcutsUsed, QStringLiteral("Shortcuts used")},
        {UsageMetrics::sharePackages, QStringLiteral("Packages shared")},
        {UsageMetrics::liveOutputs, QStringLiteral("Live outputs")},
    };
    return list;
}

}  // namespace

DashboardStatsPage::DashboardStatsPage(TriggerContext& window, QWidget* parent) : QWidget(parent), m_window(window) {
    setObjectName(QStringLiteral("dashboardPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Look::cardSpacing);
    auto* title = new QLabel(QStringLiteral("Dashboard"), this);
    title->setObjectName(QStringLiteral("pageTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold;"));
    column->addWidget(title);

    auto* grid = new QGridLayout;
    grid->setSpacing(Look::cardSpacing);
    int index = 0;
    const Theme theme = Theme::of(this);
    for (const Counter& counter : counters()) {
        auto* card = new QFrame(this);
        card->setObjectName(QStringLiteral("statCard"));
        card->setAccessibleName(counter.title);
        card->setMinimumWidth(Look::cardMinWidth);
        // The selector matches the card's object name, so the border and background do not spread
        // to the labels inside it.
        card->setStyleSheet(QStringLiteral("#statCard { background: %1; border: 1px solid %2; border-radius: %3px; }")
                                .arg(theme.css(Theme::Role::Panel), theme.css(Theme::Role::Accent, 0.25))
                                .arg(Look::cardRadius));
        auto* inner = new QVBoxLayout(card);
        inner->setContentsMargins(Look::cardPadding, Look::cardPadding, Look::cardPadding, Look::cardPadding);
        auto* value = new QLabel(card);
        value->setStyleSheet(
            QStringLiteral("font-size: 28px; font-weight: bold; color: %1;").arg(theme.css(Theme::Role::Brand)));
        auto* caption = new QLabel(counter.title, card);
        caption->setStyleSheet(QStringLiteral("color: %1;").arg(theme.css(Theme::Role::SecondaryText)));
        inner->addWidget(value);
        inner->addWidget(caption);
        // Cards fill row by row, two to a row: index 0 goes to (0, 0), 1 to (0, 1), 2 to (1, 0)
        // and 3 to (1, 1).
        grid->addWidget(card, index / 2, index % 2);
        m_values.insert(counter.name, value);
        ++index;
    }
    column->addLayout(grid);
    column->addStretch(1);

    connect(&m_window, &TriggerContext::metricsRevisionChanged, this, &DashboardStatsPage::refresh);
    // The account may be null, in which case only the metrics signal refreshes the page. The
    // pointer is looked at just this once.
    if (m_window.account)
        connect(m_window.account, &WexaAccountStore::currentUsernameChanged, this, &DashboardStatsPage::refresh);
    // The value labels have no text until this call, which must come after the loop because it
    // writes to the labels collected there.
    refresh();
}

// An unknown counter name finds a null label and gives an empty string. The text comes back as
// displayed, digit grouping included.
QString DashboardStatsPage::shownValue(const QString& counter) const {
    const QLabel* label = m_values.value(counter);
    return label ? label->text() : QString();
}

// Each label is written in the default locale, so 1234 reads "1,234" in US English. No cards are
// added or removed here.
void DashboardStatsPage::refresh() {
    const UsageMetrics metrics(m_window);
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        it.value()->setText(QLocale().toString(metrics.value(it.key())));
}

}  // namespace nubo
