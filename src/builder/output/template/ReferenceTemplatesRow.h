#pragma once

#include "builder/editor/BuilderEditorHost.h"

#include <QWidget>

class QFrame;
class QHBoxLayout;
class QPushButton;
class QScrollArea;

namespace nubo {

class AIUtilityBuilderState;

// The template step's "Add template reference…" section: the button with its
// menu of samples and own files, and a chip per listed reference.
class ReferenceTemplatesRow : public QWidget {
    Q_OBJECT
public:
    ReferenceTemplatesRow(AIUtilityBuilderState& state, const BuilderEditorHost& host, QWidget* parent = nullptr);

    // The menu shown while showReferenceMenu is on.
    QWidget* referenceTemplateMenu() const;

private:
    void refresh();
    void rebuildChips();
    QFrame* buildMenu();
    QWidget* chip(const QString& path);

    AIUtilityBuilderState& m_state;
    const BuilderEditorHost& m_host;
    QPushButton* m_add;
    QFrame* m_menu;
    QScrollArea* m_chipArea;
    QHBoxLayout* m_chips;
    QStringList m_shownPaths;
};

}  // namespace nubo
