#pragma once

#include "ui/Theme.h"

#include <QFont>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace nubo {

// The rounded card with a thin purple outline that holds each panel of the
// builder editor's right-hand column.
class OutputPanelCard : public QWidget {
    Q_OBJECT
public:
    explicit OutputPanelCard(QWidget* parent = nullptr);

    QVBoxLayout* body() const { return m_body; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_body;
};

// The text styles of the output panels, relative to the widget's font.
enum class PanelText { Headline, Caption, Caption2 };
QLabel* panelLabel(const QString& text, PanelText style, QWidget* parent, QFont::Weight weight = QFont::Normal,
                   Theme::Role role = Theme::Role::SecondaryText);
// A symbol drawn in the brand colour, as a label.
QLabel* panelSymbol(const QString& symbol, int size, QWidget* parent);
// The header row of a card: its symbol and title; the caller adds to the right.
QHBoxLayout* panelHeader(const QString& symbol, const QString& title, QWidget* parent);

}  // namespace nubo
