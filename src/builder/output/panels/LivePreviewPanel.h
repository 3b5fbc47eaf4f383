#pragma once

#include "core/Clip.h"

#include <QFrame>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedLayout;

namespace nubo {

class AIUtilityBuilderState;
class BuilderLiveMediaPreview;
class ElidedLabel;
class RecordCardsView;

// The right-hand column's read-only view of what the app is about to produce:
// name, command, chosen records, first values, formula summary and template;
// after a run also the output and the button that opens the full-file preview.
// It follows every change of the editor's values and writes only `showPreview`.
class LivePreviewPanel : public QFrame {
    Q_OBJECT
public:
    explicit LivePreviewPanel(AIUtilityBuilderState& state, QWidget* parent = nullptr);
    // The panel inside a vertical scroll area, as the editor's right-hand column holds it.
    static QScrollArea* inScrollArea(AIUtilityBuilderState& state, QWidget* parent);

    // The media the artwork card plays or shows; "" while the placeholder is drawn.
    QString artworkMediaPath() const;
    int recordCardCount() const;
    // Brings every row up to date with the editor's values now.
    void refresh();

private:
    void showRecords(const QList<Clip>& records);

    AIUtilityBuilderState& m_state;
    QLabel* m_badge;
    QStackedLayout* m_artwork;
    QWidget* m_placeholder;
    BuilderLiveMediaPreview* m_media = nullptr;
    QLabel* m_name;
    ElidedLabel* m_command;
    QWidget* m_outputBlock;
    QLabel* m_outputCaption;
    ElidedLabel* m_output;   // a long output ends with "…"; the full preview shows it whole
    QWidget* m_recordsBlock;
    RecordCardsView* m_recordCards;
    size_t m_recordsFingerprint = 0;
    struct VariableRow {
        QWidget* row;
        QLabel* name;
        ElidedLabel* value;
    };
    QList<VariableRow> m_variableRows;
    QLabel* m_formula;
    QLabel* m_template;
    QWidget* m_creating;
    QPushButton* m_preview;
};

}  // namespace nubo
