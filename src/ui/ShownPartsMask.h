#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace nubo {

// Keeps a floating holder of controls taking the mouse, and drawing, only
// where its parts are shown (round parts by their circle): the empty corners
// and gaps of the main window's floating controls must not swallow the clicks
// meant for the page under them. A shadow belongs on the holder, whose effect
// draws around the shown parts.
class ShownPartsMask : public QObject {
    Q_OBJECT
public:
    // `parts` lie inside `holder`; the mask follows their moves, sizes and showing.
    ShownPartsMask(QWidget* holder, const QList<QWidget*>& parts, const QList<QWidget*>& round = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();

    QWidget* m_holder;
    QList<QPointer<QWidget>> m_parts;
    QList<QPointer<QWidget>> m_round;
};

}  // namespace nubo
