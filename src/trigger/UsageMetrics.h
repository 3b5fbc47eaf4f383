#pragma once

#include <QString>
#include <QtGlobal>

namespace nubo {

class TriggerContext;

// Per-account usage counters for the dashboard's scorecard, kept in the user
// defaults under "wexa.stats.<username>.<counter>".
class UsageMetrics {
public:
    static inline const QString backslashInvocations = QStringLiteral("backslashInvocations");
    static inline const QString shortcutsUsed = QStringLiteral("shortcutsUsed");
    static inline const QString sharePackages = QStringLiteral("sharePackages");
    static inline const QString liveOutputs = QStringLiteral("liveOutputs");

    explicit UsageMetrics(TriggerContext& window) : m_window(window) {}

    // The key of `name` for the account signed in now (or the last one: signing
    // out keeps the username, so its counters keep growing under that name).
    QString metricStorageKey(const QString& name) const;
    // Adds `amount` to the counter and bumps the window's metricsRevision so the
    // scorecard redraws.
    void recordMetric(const QString& name, qint64 amount = 1);
    // The stored value, 0 when absent or of another type.
    qint64 value(const QString& name) const;

private:
    TriggerContext& m_window;
};

}  // namespace nubo
