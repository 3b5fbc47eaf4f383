#include "ui/DeleteOutsideLoops.h"

#include <QAbstractEventDispatcher>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <memory>

namespace nubo {

namespace {

int applicationLoops = 0;   // the marks alive, on the window's thread

}  // namespace

int eventLoopDepth() { return QThread::currentThread()->loopLevel(); }

ApplicationLoopMark::ApplicationLoopMark() { ++applicationLoops; }
ApplicationLoopMark::~ApplicationLoopMark() { --applicationLoops; }

void deleteOutsideLoops(QObject* object, int madeAtDepth) {
    if (!object) return;
    // An object made before the application's loop ran (the first page) has
    // its code run from that loop's events, as one made inside it does. Where
    // no such loop runs, a loop at the first level is a dialog's, opened from
    // the object's own code.
    const int depth = std::max(madeAtDepth, applicationLoops > 0 ? 1 : 0);
    if (eventLoopDepth() <= depth) {
        object->deleteLater();
        return;
    }
    // A dialog's loop runs for as long as the user leaves it open: the object
    // goes the first time a loop no deeper than its own is about to wait.
    auto* dispatcher = QAbstractEventDispatcher::instance(object->thread());
    if (!dispatcher) return object->deleteLater();
    auto waiting = std::make_shared<QMetaObject::Connection>();
    *waiting = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, object, [object, waiting, depth] {
        if (eventLoopDepth() > depth) return;
        QObject::disconnect(*waiting);
        object->deleteLater();
    });
}

}  // namespace nubo
