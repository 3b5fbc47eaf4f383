#include "ui/DeleteOutsideLoops.h"

#include "support/ApplicationLoop.h"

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
        deleteOutsideLoops(object);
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

// Beneath the application's loop, an object made inside one dialog's loop (a
// page built while a file dialog was open) and let go inside a later one (its
// own file dialog) has its code beneath that later loop: it goes only once no
// dialog is open any more, whatever the depth it was made at.
TEST(DeleteOutsideLoops, AnObjectMadeUnderOneDialogOutlivesALaterDialogItIsLetGoIn) {
    QPointer<QObject> object;
    bool aliveInTheLaterDialog = false;
    bool aliveAfterIt = false;
    const bool freed = nubo::test::inApplicationLoop(
        [&] {
            QEventLoop first;
            QTimer::singleShot(0, &first, [&] {
                object = new QObject;
                first.quit();
            });
            first.exec();
            QEventLoop later;
            QTimer::singleShot(0, &later, [&] {
                deleteOutsideLoops(object);
                QTimer::singleShot(0, &later, [&] {
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    aliveInTheLaterDialog = !object.isNull();
                    later.quit();
                });
            });
            later.exec();
            aliveAfterIt = !object.isNull();
        },
        [&] { return aliveAfterIt && !object; });
    EXPECT_TRUE(aliveInTheLaterDialog) << "destroyed inside the later dialog's loop, beneath the code that opened it";
    EXPECT_TRUE(aliveAfterIt) << "destroyed before the event that opened the later dialog returned";
    EXPECT_TRUE(freed) << "never destroyed once no dialog was open";
}
