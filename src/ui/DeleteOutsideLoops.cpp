#include "ui/DeleteOutsideLoops.h"

#include <QAbstractEventDispatcher>
#include <QObject>
#include <QThread>

#include <memory>

namespace nubo {

namespace {

int applicationLoops = 0;   // the marks alive, on the window's thread

// How many event loops run on this thread now: the application's, and each
// modal dialog's or menu's opened from an event of the one below it.
int eventLoopDepth() { return QThread::currentThread()->loopLevel(); }

}  // namespace

ApplicationLoopMark::ApplicationLoopMark() { ++applicationLoops; }
ApplicationLoopMark::~ApplicationLoopMark() { --applicationLoops; }

void deleteOutsideLoops(QObject* object) {
    if (!object) return;
    // The application's loop, where it runs, is the first level; every loop
    // above it is a dialog's or a menu's that some object's code is beneath.
    const int outermost = applicationLoops > 0 ? 1 : 0;
    if (eventLoopDepth() <= outermost) {
        object->deleteLater();
        return;
    }
    // A dialog's loop runs for as long as the user leaves it open: the object
    // goes the first time the outermost loop is about to wait.
    auto* dispatcher = QAbstractEventDispatcher::instance(object->thread());
    if (!dispatcher) return object->deleteLater();
    auto waiting = std::make_shared<QMetaObject::Connection>();
    *waiting = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, object, [object, waiting, outermost] {
        if (eventLoopDepth() > outermost) return;
        QObject::disconnect(*waiting);
        object->deleteLater();
    });
}

}  // namespace nubo
