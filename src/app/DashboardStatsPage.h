#pragma once

#include <QHash>
#include <QWidget>

class QLabel;

namespace nubo {

class TriggerContext;

// The "Dashboard" page for now: the signed-in user's four usage counters as
// stat cards, re-read whenever a counter changes (metricsRevision) or another
// user signs in.
class DashboardStatsPage : public QWidget {
    Q_OBJECT
public:
    explicit DashboardStatsPage(TriggerContext& window, QWidget* parent = nullptr);

    // The shown value of a counter ("backslashInvocations", ...).
    QString shownValue(const QString& counter) const;

private:
    void refresh();

    TriggerContext& m_window;
    QHash<QString, QLabel*> m_values;
};

}  // namespace nubo
