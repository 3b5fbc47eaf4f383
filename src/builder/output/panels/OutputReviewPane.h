#pragma once

#include "builder/editor/BuilderEditorHost.h"
#include "builder/output/document/OutputPreviewDialog.h"

#include <QGroupBox>
#include <QPointer>

class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace nubo {

class AIUtilityBuilderState;

// "Step 5 · Review and save": the generated result (its text to edit, or its
// file to preview and share) and the button that keeps it as a shortcut. It
// shows only while there is output, and carries the full-file preview sheet
// that both it and the live preview open through `showPreview`.
class OutputReviewPane : public QGroupBox {
    Q_OBJECT
public:
    static inline const QString copyFileLabel = QStringLiteral("Copy file");
    static inline const QString openLabel = QStringLiteral("Open");
    static inline const QString showInFolderLabel = QStringLiteral("Show in folder");

    OutputReviewPane(AIUtilityBuilderState& state, const BuilderEditorHost& host, QWidget* parent = nullptr);
    ~OutputReviewPane() override;

    // The preview sheet while it is shown.
    OutputPreviewDialog* previewSheet() const { return m_sheet; }
    QMenu* shareMenu() const { return m_shareMenu; }

private:
    void refresh();
    void copyFile(const QString& path);

    AIUtilityBuilderState& m_state;
    BuilderEditorHost m_host;
    QPlainTextEdit* m_text;
    QWidget* m_fileRow;
    QLabel* m_fileSymbol;
    QLabel* m_fileName;
    QLabel* m_fileCaption;
    QToolButton* m_share;
    QMenu* m_shareMenu;
    QLabel* m_key;
    QPushButton* m_save;
    QPointer<OutputPreviewDialog> m_sheet;
};

}  // namespace nubo
