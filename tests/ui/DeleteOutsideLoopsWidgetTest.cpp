#include "ui/DeleteOutsideLoops.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace nubo;

// Where no application loop runs (events turned by hand, as a test or a walk
// does), an object made there and let go from inside a dialog's loop its own
// code opened is still beneath that loop: it goes only once the loop is over.
TEST(DeleteOutsideLoops, AnObjectMadeOutsideEveryLoopOutlivesTheDialogItsCodeOpened) {
    QPointer<QObject> object = new QObject;   // made while no loop runs
    bool aliveInTheDialog = false;
    QEventLoop dialog;
    QTimer::singleShot(0, &dialog, [&] {
        deleteOutsideLoops(object, 0);
        QTimer::singleShot(0, &dialog, [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            aliveInTheDialog = !object.isNull();
            dialog.quit();
        });
    });
    dialog.exec();
    EXPECT_TRUE(aliveInTheDialog) << "destroyed inside the dialog's loop, beneath the code that opened it";

    // The first time no loop is left to wait in, it goes.
    QTimer::singleShot(0, [] {});
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(object.isNull());
}
