#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace nubo {

class AIUtilityBuilderState;

// Step 3: the app's input variables with their types and sample values.
class BuilderVariablesStep : public QWidget {
    Q_OBJECT
public:
    explicit BuilderVariablesStep(AIUtilityBuilderState& state, QWidget* parent = nullptr);

private:
    void refresh();
    QWidget* buildCard(int position);

    AIUtilityBuilderState& m_state;
    QWidget* m_cardsArea;
    QVBoxLayout* m_cards;
    QLabel* m_order;
    QPushButton* m_add = nullptr;
    int m_cardCount = -1;
};

}  // namespace nubo
