#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QLocale>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace nubo {

class AdaptiveGridLayout;

// What the scorecard shows; the main window's DashboardInputsModel supplies it.
struct ZindleDashboardInputs {
    QString username;
    qint64 shortcutCount = 0;
    qint64 collectionCount = 0;   // not hidden
    qint64 duplicateCollectionCount = 0;
    qint64 duplicateShortcutCount = 0;
    qint64 backslashInvocations = 0;
    qint64 shortcutsUsed = 0;
    qint64 sharePackages = 0;
    qint64 liveOutputs = 0;
    qint64 appsCreated = 0;
    qint64 collectionsPublished = 0;
    int revision = 0;   // never displayed

    bool operator==(const ZindleDashboardInputs&) const = default;
};

// One card of the scorecard; its title is its identity in the grid.
struct ZindleDashboardMetric {
    QString title;
    QString value;
    QString detail;
    QString symbol;
    QList<QColor> colors;
};

// The "Dashboard" page: a greeting banner, the profile's summary line, twelve
// usage cards and four quick actions. A pure view of its inputs: new inputs
// change label texts only, no widget is rebuilt.
class ZindlePerformanceDashboard : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onNewShortcut;
        std::function<void()> onBuildCollection;
        std::function<void()> onCreateApp;
        std::function<void()> onMarketplace;
    };

    static inline const QString sloganQuestion = QStringLiteral("Feeling productive?");
    static constexpr int minimumCardWidth = 205;

    // `brandImage` is the application's brand image, absent when missing.
    ZindlePerformanceDashboard(const ZindleDashboardInputs& inputs, Callbacks callbacks,
                               std::optional<QImage> brandImage, QWidget* parent = nullptr);

    void setInputs(const ZindleDashboardInputs& inputs);
    const ZindleDashboardInputs& inputs() const { return m_inputs; }

    // The twelve cards in their fixed order.
    static QList<ZindleDashboardMetric> metrics(const ZindleDashboardInputs& inputs, const QLocale& locale = QLocale());
    // "Hey, " + the first word of `username` (the whole of it when it has none) + "!".
    static QString greeting(const QString& username);

    AdaptiveGridLayout* cardGrid() const { return m_grid; }

private:
    void showInputs();

    ZindleDashboardInputs m_inputs;
    Callbacks m_callbacks;
    AdaptiveGridLayout* m_grid = nullptr;
    QLabel* m_greeting = nullptr;
    QLabel* m_shortcutCount = nullptr;
    QLabel* m_collectionCount = nullptr;
    QList<QLabel*> m_values;   // one per card, in card order
};

}  // namespace nubo
