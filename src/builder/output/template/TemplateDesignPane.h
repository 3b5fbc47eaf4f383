#pragma once

#include "builder/editor/BuilderEditorHost.h"

#include <QColor>
#include <QGroupBox>
#include <QPointer>

class QColorDialog;
class QComboBox;
class QDialog;
class QHBoxLayout;
class QLabel;
class QMessageBox;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace nubo {

class AIUtilityBuilderState;
class ElidedLabel;
class RichTemplateEditor;
class TemplateRichEditorController;

// The editor's template step: template choice and library, the rich template
// with its inserts and formatting toolbar, the logo, the brand details and the
// default row, with the rows of the drafting, reference and media tools in
// between. Every control edits the editor's values; only the colour well's
// colour lives here, as it is never stored.
class TemplateDesignPane : public QGroupBox {
    Q_OBJECT
public:
    TemplateDesignPane(AIUtilityBuilderState& state, const BuilderEditorHost& host, QWidget* parent = nullptr);

    QColor editorColor() const { return m_editorColor; }
    // The colour well's choice: it formats the selection and marks the body colour as custom.
    void setEditorColor(const QColor& color);

private:
    void refresh();
    void showChips(const QStringList& chips, const QString& selected);
    void chooseAppAsset();
    void pickColor();
    void openSaveAlert();
    void openDefaultQuestion();

    AIUtilityBuilderState& m_state;
    BuilderEditorHost m_host;
    TemplateRichEditorController* m_richEditor;
    QColor m_editorColor = Qt::black;
    double m_seenFontSize;
    QComboBox* m_templatePicker;
    QLabel* m_inputs;
    QScrollArea* m_chipScroll;
    QHBoxLayout* m_chipRow;
    QStringList m_shownChips;
    QString m_shownChipStyle;
    QComboBox* m_fontSize;
    QPushButton* m_colorWell;
    RichTemplateEditor* m_editor;
    ElidedLabel* m_assetName;
    QPushButton* m_removeLogo;
    QLabel* m_model;
    QPlainTextEdit* m_details;
    QWidget* m_reference;
    QLabel* m_referenceName;
    QLabel* m_default;
    QPointer<QDialog> m_saveAlert;
    QPointer<QMessageBox> m_defaultQuestion;
    QPointer<QColorDialog> m_colorDialog;
};

}  // namespace nubo
