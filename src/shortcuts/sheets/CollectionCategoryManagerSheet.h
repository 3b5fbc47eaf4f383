#pragma once

#include "core/CollectionDefinition.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace nubo {

class CollectionCategoryModel;
class Defaults;

// Shows the category of every collection, moves custom collections to another
// category and adds the user's own categories. "Done" stores those categories
// and hands the edited definitions to `save`; any other way out keeps nothing.
class CollectionCategoryManagerSheet : public QDialog {
    Q_OBJECT
public:
    using SaveCallback = std::function<void(const QList<CollectionDefinition>&)>;

    CollectionCategoryManagerSheet(QStringList collections, QList<CollectionDefinition> definitions, SaveCallback save,
                                   Defaults& defaults, QWidget* parent = nullptr);

    CollectionCategoryModel& model() { return *m_model; }

private:
    void showRows();
    QWidget* collectionRow(const QString& name);
    void finish();

    CollectionCategoryModel* m_model = nullptr;
    SaveCallback m_save;
    QVBoxLayout* m_rows = nullptr;
    QLineEdit* m_newCategory = nullptr;
    QPushButton* m_add = nullptr;
};

}  // namespace nubo
