#pragma once

#include "builder/editor/BuilderEditorHost.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace nubo {

class AIUtilityBuilderState;

// Step 1: switch to another app, create one from a name and details, and set
// the command prefix ("Action code").
class BuilderActionStep : public QWidget {
    Q_OBJECT
public:
    BuilderActionStep(AIUtilityBuilderState& state, const BuilderEditorHost& host, QWidget* parent = nullptr);

    // The apps the picker offers: the current one first, never "Collection Builder".
    static QStringList pickerEntries(const QString& current, const QStringList& actions);

private:
    void refresh();
    void addAction();

    AIUtilityBuilderState& m_state;
    const BuilderEditorHost& m_host;
    QComboBox* m_picker;
    QLineEdit* m_newName;
    QLineEdit* m_details;
    QPushButton* m_add;
    QLineEdit* m_prefix;
};

}  // namespace nubo
