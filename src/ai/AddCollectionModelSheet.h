#pragma once

#include "ai/CollectionAIModelProfile.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace nubo {

class AddModelSheetModel;

// The modal sheet in which the user defines a new model profile. It stores
// nothing: the profile and the key as typed go to `onAdd`, which answers why
// they could not be kept (empty when they were); the sheet then stays open.
class AddCollectionModelSheet : public QDialog {
    Q_OBJECT
public:
    using OnAdd = std::function<QString(const CollectionAIModelProfile&, const QString& key)>;

    explicit AddCollectionModelSheet(OnAdd onAdd, QWidget* parent = nullptr);

    AddModelSheetModel* model() const { return m_model; }

private:
    void refresh();
    void save();

    OnAdd m_onAdd;
    AddModelSheetModel* m_model;
    QComboBox* m_provider;
    QLineEdit* m_name;
    QLineEdit* m_modelID;
    QLineEdit* m_baseURL;
    QLineEdit* m_key;
    QLabel* m_problem;
    QPushButton* m_save;
};

}  // namespace nubo
