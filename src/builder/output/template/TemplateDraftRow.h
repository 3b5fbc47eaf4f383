#pragma once

#include "builder/editor/BuilderEditorHost.h"

#include <QWidget>

class QPushButton;

namespace nubo {

class AIUtilityBuilderState;

// The template step's AI draft row: its heading and "Draft with AI", which
// asks the selected text model for an editable template.
class TemplateDraftRow : public QWidget {
    Q_OBJECT
public:
    TemplateDraftRow(AIUtilityBuilderState& state, const BuilderEditorHost& host, QWidget* parent = nullptr);

private:
    void refresh();

    AIUtilityBuilderState& m_state;
    QPushButton* m_draft;
};

}  // namespace nubo
