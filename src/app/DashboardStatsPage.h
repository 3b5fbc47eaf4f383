#pragma once

#include <QHash>
#include <QWidget>

class QLabel;

namespace nubo {

class WindowState;

// The "Dashboard" page for now: the signed-in user's four usage counters as
// stat cards, re-read whenever a counter changes (metricsRevision) or another
// user signs in.
class DashboardStatsPage : public QWidget {
    Q_OBJECT
public:
    explicit DashboardStatsPage(WindowState& window, QWidget* parent = nullptr);

    // The shown value of a counter ("backslashInvocations", ...).
    QString shownValue(const QString& counter) const;

private:
    void refresh();

    WindowState& m_window;
    QHash<QString, QLabel*> m_values;
};

}  // namespace nubo
