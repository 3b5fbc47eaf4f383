#pragma once

#include "builder/editor/BuilderEditorHost.h"

#include <QFrame>
#include <QLabel>

class QHBoxLayout;
class QToolButton;
class QVBoxLayout;

namespace nubo {

class AIUtilityBuilderState;

// A block's chip: drags its block text. Drops go to the row around it.
class FormulaBlockChip : public QLabel {
    Q_OBJECT
public:
    FormulaBlockChip(const QString& block, const QString& title, bool draggable, QWidget* parent);
    const QString& block() const { return m_block; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QString m_block;
    bool m_draggable;
    QPoint m_pressAt;
};

// Arranges the app's command blocks by drag and drop: a palette of the current
// blocks, the order as rows, and the command layout the order gives.
class FormulaBlockEditor : public QFrame {
    Q_OBJECT
public:
    FormulaBlockEditor(AIUtilityBuilderState& state, const BuilderEditorHost& host, QWidget* parent = nullptr);

    // What a drop does, on a row's chip and on the canvas around the rows.
    bool dropOnRow(int index, const QStringList& blocks);
    bool dropOnCanvas(const QStringList& blocks);
    void createCollectionForRow(int index);
    QWidget* canvas() const { return m_canvas; }
    QWidget* palette() const { return m_palette; }
    QString commandPreviewText() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    QWidget* buildRow(const QString& block, int index);

    AIUtilityBuilderState& m_state;
    const BuilderEditorHost& m_host;
    QWidget* m_palette;
    QHBoxLayout* m_paletteRow;
    QFrame* m_canvas;
    QVBoxLayout* m_rows;
    QLabel* m_command;
    QLabel* m_formulas;
    QToolButton* m_reset = nullptr;
    QStringList m_shownPalette;
    QStringList m_shownRows;
    QString m_shownCollections;
};

}  // namespace nubo
