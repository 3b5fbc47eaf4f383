#pragma once

#include "builder/editor/BuilderEditorHost.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace nubo {

class AIUtilityBuilderState;
class FormulaBlockEditor;

// Step 4: the formula lines with inserts, their live result, the command field
// order, and the command preview with its Copy button.
class BuilderFormulaStep : public QWidget {
    Q_OBJECT
public:
    BuilderFormulaStep(AIUtilityBuilderState& state, const BuilderEditorHost& host, QWidget* parent = nullptr);

    FormulaBlockEditor* blockEditor() const { return m_blocks; }
    void copyCommand();

private:
    void refresh();

    AIUtilityBuilderState& m_state;
    QPlainTextEdit* m_rules;
    QWidget* m_resultBox;
    QLabel* m_result;
    QToolButton* m_advanced;
    FormulaBlockEditor* m_blocks;
    QLabel* m_command;
};

}  // namespace nubo
