#include "ui/DeleteOutsideLoops.h"

#include <QObject>
#include <QThread>
#include <QTimer>

namespace nubo {

int eventLoopDepth() { return QThread::currentThread()->loopLevel(); }

void deleteOutsideLoops(QObject* object, int madeAtDepth) {
    if (!object) return;
    if (eventLoopDepth() <= madeAtDepth) {
        object->deleteLater();
        return;
    }
    // Looked at now and then: a dialog's loop runs for as long as the user leaves it open.
    auto* waiting = new QTimer(object);
    waiting->setInterval(50);
    QObject::connect(waiting, &QTimer::timeout, object, [object, waiting, madeAtDepth] {
        if (eventLoopDepth() > madeAtDepth) return;
        waiting->stop();
        object->deleteLater();
    });
    waiting->start();
}

}  // namespace nubo
