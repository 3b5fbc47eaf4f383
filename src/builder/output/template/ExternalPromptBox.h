#pragma once

#include "builder/editor/BuilderEditorHost.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace nubo {

class AIUtilityBuilderState;

// The template step's collapsible "Copy prompt for another AI" group: the
// prompt built from the setup, editable, to copy, and the outside AI sites to
// open in the built-in browser.
class ExternalPromptBox : public QWidget {
    Q_OBJECT
public:
    ExternalPromptBox(AIUtilityBuilderState& state, const BuilderEditorHost& host, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    AIUtilityBuilderState& m_state;
    QToolButton* m_header;
    QLabel* m_title;
    QWidget* m_content;
    QPlainTextEdit* m_prompt;
    bool m_wasOpen = false;
};

}  // namespace nubo
