#include "ui/ShownPartsMask.h"

#include <QEvent>
#include <QRegion>
#include <QWidget>

namespace nubo {

ShownPartsMask::ShownPartsMask(QWidget* holder, const QList<QWidget*>& parts, const QList<QWidget*>& round)
    : QObject(holder), m_holder(holder) {
    for (QWidget* part : parts) {
        m_parts << part;
        // A part also moves with the widgets between it and the holder.
        for (QWidget* at = part; at && at != holder; at = at->parentWidget()) at->installEventFilter(this);
    }
    for (QWidget* part : round) m_round << part;
    holder->installEventFilter(this);
    update();
}

bool ShownPartsMask::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move: case QEvent::Resize: case QEvent::Show: case QEvent::Hide: case QEvent::LayoutRequest:
        update();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ShownPartsMask::update() {
    QRegion shown;
    for (const QPointer<QWidget>& part : m_parts) {
        if (!part || !part->isVisibleTo(m_holder)) continue;
        const QRect area(part->mapTo(m_holder, QPoint(0, 0)), part->size());
        // A pixel more around a circle, so its smoothed edge is drawn whole.
        shown += m_round.contains(part) ? QRegion(area.adjusted(-1, -1, 1, 1), QRegion::Ellipse) : QRegion(area);
    }
    if (shown != m_holder->mask()) m_holder->setMask(shown);
}

}  // namespace nubo
