#include "trigger/UsageMetrics.h"

#include "core/Defaults.h"
#include "core/WexaAccountStore.h"
#include "trigger/TriggerContext.h"

#include <limits>

namespace nubo {

QString UsageMetrics::metricStorageKey(const QString& name) const {
    const QString username = m_window.account ? m_window.account->currentUsername() : QString();
    return QStringLiteral("wexa.stats.") + username + QLatin1Char('.') + name;
}

qint64 UsageMetrics::value(const QString& name) const {
    return m_window.defaults().intValue(metricStorageKey(name)).value_or(0);
}

void UsageMetrics::recordMetric(const QString& name, qint64 amount) {
    qint64 sum = 0;
    // A counter that would pass the 64-bit range stays at its end rather than wrapping negative.
    if (__builtin_add_overflow(value(name), amount, &sum))
        sum = amount > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    m_window.defaults().setInt(metricStorageKey(name), sum);
    m_window.bumpMetricsRevision();
}

}  // namespace nubo
