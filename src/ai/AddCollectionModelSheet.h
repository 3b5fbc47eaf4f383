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
// nothing: the profile and the key as typed go to `onAdd`, which answers, then
// or later (the keyring may be waiting for its unlock prompt), why they could
// not be kept (empty when they were); the sheet closes on a yes and otherwise
// stays open. Save stays off until the answer.
class AddCollectionModelSheet : public QDialog {
    Q_OBJECT
public:
    using Answer = std::function<void(const QString& failure)>;
    using OnAdd = std::function<void(const CollectionAIModelProfile&, const QString& key, Answer answer)>;

    explicit AddCollectionModelSheet(OnAdd onAdd, QWidget* parent = nullptr);

    AddModelSheetModel* model() const { return m_model; }

private:
    void refresh();
    void save();
    void answered(const QString& failure);

    OnAdd m_onAdd;
    bool m_waiting = false;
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
