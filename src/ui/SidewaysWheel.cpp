#include "ui/SidewaysWheel.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace nubo {

namespace {

class SidewaysWheel final : public QObject {
public:
    explicit SidewaysWheel(QAbstractScrollArea* strip) : QObject(strip), m_strip(strip) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Wheel) return false;
        const QPoint turn = static_cast<QWheelEvent*>(event)->angleDelta();
        if (qAbs(turn.y()) <= qAbs(turn.x())) return false;
        // The horizontal bar takes a vertical turn as a move along itself; it
        // leaves the event unaccepted when it cannot move, and the wheel goes on.
        QCoreApplication::sendEvent(m_strip->horizontalScrollBar(), event);
        return true;
    }

private:
    QAbstractScrollArea* m_strip;
};

}  // namespace

void scrollSidewaysWithWheel(QAbstractScrollArea* strip) {
    strip->viewport()->installEventFilter(new SidewaysWheel(strip));
}

void scrollStripTo(QScrollArea* strip, QWidget* item, int margin) {
    if (QWidget* row = strip->widget(); row && row->layout()) row->layout()->activate();
    QEvent fit(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(strip, &fit);
    strip->ensureWidgetVisible(item, margin, 0);
}

}  // namespace nubo
