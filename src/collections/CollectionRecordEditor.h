#pragma once

#include "core/CollectionDefinition.h"
#include "core/CollectionRecord.h"

#include <QDialog>
#include <QList>
#include <QMap>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace nubo {

// The sheet that adds a record to a collection or edits one: its name, its
// alias and one input per field of the collection's definition.
class CollectionRecordEditor : public QDialog {
    Q_OBJECT
public:
    using SaveCallback = std::function<void(const CollectionRecord&)>;

    CollectionRecordEditor(CollectionDefinition definition, std::optional<CollectionRecord> record,
                           QList<CollectionRecord> existingRecords, SaveCallback save, QWidget* parent = nullptr);

    QString error() const;
    // Checks and hands over the record, then closes; stays open on an error.
    void saveRecord();

private:
    CollectionDefinition m_definition;
    std::optional<CollectionRecord> m_record;
    QList<CollectionRecord> m_existingRecords;
    SaveCallback m_save;
    QMap<QString, QString> m_values;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_alias = nullptr;
    QLabel* m_error = nullptr;
};

}  // namespace nubo
