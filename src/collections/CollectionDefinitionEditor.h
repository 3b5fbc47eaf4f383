#pragma once

#include "core/CollectionDefinition.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace nubo {

class Defaults;

// The sheet that creates a collection: name, purpose, category and record
// fields. A name that matches an existing collection turns both save buttons
// into "open the existing one"; nothing is stored until a save button.
class CollectionDefinitionEditor : public QDialog {
    Q_OBJECT
public:
    using SaveCallback = std::function<void(const CollectionDefinition&)>;

    CollectionDefinitionEditor(QStringList existing, std::function<void()> onOpenBuilder, SaveCallback onSave,
                               const Defaults& defaults, QWidget* parent = nullptr);

    // The stored name the typed one matches, if any.
    std::optional<QString> match() const;
    // Builds the definition from the fields and hands it over (the sheet stays open).
    void saveDefinition();

private:
    void suggestCategory();
    void showState();
    void finish(bool openBuilder);

    QStringList m_existing;
    std::function<void()> m_onOpenBuilder;
    SaveCallback m_onSave;
    QString m_id;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_description = nullptr;
    QComboBox* m_category = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_matchLine = nullptr;
    QLineEdit* m_fields = nullptr;
    QPushButton* m_builder = nullptr;
    QPushButton* m_primary = nullptr;
};

}  // namespace nubo
