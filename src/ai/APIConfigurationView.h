#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace nubo {

class APIConfigurationModel;
class AddCollectionModelSheet;

// The "API configuration" page: one card per model profile with its live key
// field, billing link and remove button, and the add-model sheet.
class APIConfigurationView : public QWidget {
    Q_OBJECT
public:
    explicit APIConfigurationView(QWidget* parent = nullptr);

    APIConfigurationModel* model() const { return m_model; }
    // Presents the add-model sheet (the "Add model" button does the same).
    AddCollectionModelSheet* showAddSheet();

private:
    void rebuildCards();
    QWidget* makeCard(int index);

    APIConfigurationModel* m_model;
    QVBoxLayout* m_cards;
    QLabel* m_status;
    // The key field whose typing is being handed to the model right now.
    QLineEdit* m_typing = nullptr;
};

}  // namespace nubo
