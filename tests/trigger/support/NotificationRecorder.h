#pragma once

#include "core/NotificationCenter.h"

#include <QObject>
#include <QStringList>

namespace nubo {

// Collects every notification the bus delivers, each as one readable line:
// the name, then the user-info entries sorted by key, e.g.
// `NuboAutoExpand length=8 suffix=" " trigger="\thanks"`.
class NotificationRecorder : public QObject {
public:
    NotificationRecorder();

    QList<Notification> received;

    // Delivers what is queued so far, then returns the lines and forgets them.
    QStringList take();
    // Delivers what is queued so far and forgets it.
    void discard();

    static QString describe(const Notification& n);
};

}  // namespace nubo
