#pragma once

#include "builder/output/panels/OutputPanelCard.h"

#include "ai/AddCollectionModelSheet.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace nubo {

class AIModelPanelModel;
class AIUtilityBuilderState;

// The "AI model" card at the top of the builder editor's right-hand column:
// the shared model picker, the model ID and API key fields, the cost line and
// the ways to add a model or open the API configuration.
class AIModelPanel : public OutputPanelCard {
    Q_OBJECT
public:
    // The cost line measures the prompt `externalPrompt` builds.
    static constexpr int costIntervalMs = 200;
    // Longer prompts are counted in the background.
    static constexpr qsizetype inlineCountLimit = 65'536;

    AIModelPanel(AIUtilityBuilderState& state, std::function<QString()> externalPrompt, QWidget* parent = nullptr);

    AIModelPanelModel* model() const { return m_model; }
    AddCollectionModelSheet* addModelSheet() const { return m_sheet; }
    QString costText() const;
    // Measures the prompt now (it otherwise runs at most every costIntervalMs);
    // a long prompt's line follows once counted.
    void updateCost();
    void openAddModel();

private:
    void refresh();
    void scheduleCost();

    AIUtilityBuilderState& m_state;
    std::function<QString()> m_externalPrompt;
    AIModelPanelModel* m_model;
    QComboBox* m_picker;
    QLineEdit* m_modelID;
    QLineEdit* m_key;
    QWidget* m_costRow;
    QLabel* m_cost;
    QTimer m_costTimer;
    QElapsedTimer m_sinceCost;
    quint64 m_costGeneration = 0;
    QPointer<AddCollectionModelSheet> m_sheet;
};

}  // namespace nubo
