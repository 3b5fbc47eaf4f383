#pragma once

#include <QString>
#include <QtGlobal>

namespace nubo {

class WindowState;

// Per-account usage counters for the dashboard's scorecard, kept in the user
// defaults under "wexa.stats.<username>.<counter>".
class UsageMetrics {
public:
    static inline const QString backslashInvocations = QStringLiteral("backslashInvocations");
    static inline const QString shortcutsUsed = QStringLiteral("shortcutsUsed");
    static inline const QString sharePackages = QStringLiteral("sharePackages");
    static inline const QString liveOutputs = QStringLiteral("liveOutputs");

    explicit UsageMetrics(WindowState& window) : m_window(window) {}

    // The key of `name` for the account signed in now (or the last one: signing
    // out keeps the username, so its counters keep growing under that name).
    QString metricStorageKey(const QString& name) const;
    // Adds `amount` to the counter and bumps the window's metricsRevision so the
    // scorecard redraws.
    void recordMetric(const QString& name, qint64 amount = 1);
    // The stored value, 0 when absent or of another type.
    qint64 value(const QString& name) const;

private:
    WindowState& m_window;
};

}  // namespace nubo
