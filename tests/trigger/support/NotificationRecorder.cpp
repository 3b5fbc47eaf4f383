/*
 * Gathers notifications as the shared bus delivers them and turns them into lines that tests can
 * compare. Both ways of emptying the list first run the event loop, so a post still queued belongs
 * to this call and does not turn up in the next.
 */
#include "trigger/support/NotificationRecorder.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace nubo {

NotificationRecorder::NotificationRecorder() {
    connect(&NotificationCenter::shared(), &NotificationCenter::delivered, this,
            [this](const Notification& n) { received << n; });
}

static void deliverQueued() {
    // The bus queues each post as one event; a single pass delivers all of them.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QStringList NotificationRecorder::take() {
    deliverQueued();
    QStringList lines;
    for (const auto& n : received) lines << describe(n);
    received.clear();
    return lines;
}

void NotificationRecorder::discard() {
    deliverQueued();
    received.clear();
}

QString NotificationRecorder::describe(const Notification& n) {
    QString line = n.name;
    for (auto it = n.userInfo.cbegin(); it != n.userInfo.cend(); ++it) {
        line += u' ' + it.key() + u'=';
        if (it->typeId() == QMetaType::QString) {
            QString v = it->toString();
            // Written out as escapes so one notification stays on one line; the quotes tell the
            // text "8" from the number 8.
            v.replace(u'\n', QStringLiteral("\\n")).replace(u'\t', QStringLiteral("\\t"));
            line += u'"' + v + u'"';
        } else {
            line += it->toString();
        }
    }
    return line;
}

}  // namespace nubo
