#pragma once

#include "marketplace/ZindlePerformanceDashboard.h"

#include <QObject>
#include <QString>

namespace nubo {

class DB;
class MarketplaceStore;
class TriggerContext;

// The scorecard's inputs from the profile store, the usage counters, the
// listings and the builder's app list. The duplicate counts are worked out
// once per store change, so a counter's change (on the trigger road) only
// re-reads four integers.
class DashboardInputsModel : public QObject {
    Q_OBJECT
public:
    static inline const QString customAppsKey = QStringLiteral("wexaCustomBuilderAppsJSON");

    DashboardInputsModel(TriggerContext& window, DB& db, MarketplaceStore& marketplace, QObject* parent = nullptr);

    const ZindleDashboardInputs& inputs() const { return m_inputs; }

    // The entries of a JSON array of strings; 0 when the text does not decode as one.
    static qint64 customAppCount(const QString& json);

signals:
    void inputsChanged(const ZindleDashboardInputs& inputs);

private:
    void countProfile();
    void readCounters();
    void publish();

    TriggerContext& m_window;
    DB& m_db;
    MarketplaceStore& m_marketplace;
    ZindleDashboardInputs m_inputs;
    quint64 m_countGeneration = 0;
};

}  // namespace nubo
