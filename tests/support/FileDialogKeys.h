#pragma once

#include "support/TestTime.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QTest>
#include <QTimer>

namespace nubo::test {

// Answers the next file dialog the program opens (Qt's own, offscreen) by keys,
// as a user does: once it has the keyboard, types `path` into its name field
// and presses Return; an empty `path` presses Escape. Call it before the key
// that opens the dialog: the dialog runs its own loop until answered.
inline void answerFileDialogByKeys(const QString& path) {
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    const QDeadlineTimer deadline(scaledMs(5000));
    QObject::connect(poll, &QTimer::timeout, poll, [poll, path, deadline] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QWidget* keys = QApplication::focusWidget();
        if (!dialog || QApplication::activeWindow() != dialog || !keys || !dialog->isAncestorOf(keys)) {
            if (deadline.hasExpired()) poll->deleteLater();
            return;
        }
        poll->deleteLater();
        if (path.isEmpty()) return QTest::keyClick(keys, Qt::Key_Escape);
        QTest::keyClicks(keys, path);
        // The name field's completer list, when it shows, takes the Return first.
        QWidget* list = QApplication::activePopupWidget();
        QTest::keyClick(list ? list : QApplication::focusWidget(), Qt::Key_Return);
    });
    poll->start();
}

}  // namespace nubo::test
