/*
 * Carries named messages through one process-wide bus. A post packs name, object and payload into
 * one value and queues a single signal for it; each observer's connection then compares the name
 * before it calls its handler. The typed readers let a handler take values out of the payload
 * without checking for absent or mistyped keys itself.
 */
#include "core/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>

namespace nubo {

bool Notification::has(const QString& key, QMetaType::Type type) const {
    const auto it = userInfo.constFind(key);
    return it != userInfo.constEnd() && it->typeId() == type;
}

bool Notification::boolValue(const QString& key, bool fallback) const {
    return has(key, QMetaType::Bool) ? userInfo.value(key).toBool() : fallback;
}

QString Notification::stringValue(const QString& key, const QString& fallback) const {
    return has(key, QMetaType::QString) ? userInfo.value(key).toString() : fallback;
}

// Accepts the four integer types only; a double or a numeric string gives the fallback.
qint64 Notification::intValue(const QString& key, qint64 fallback) const {
    const auto it = userInfo.constFind(key);
    if (it == userInfo.constEnd()) return fallback;
    switch (it->typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return it->toLongLong();
    default: return fallback;
    }
}

NotificationCenter& NotificationCenter::shared() {
    static NotificationCenter* center = [] {
        auto* c = new NotificationCenter;
        // The first caller may be a worker thread, so the bus moves to the application's thread,
        // where queued posts are then delivered.
        if (auto* app = QCoreApplication::instance()) c->moveToThread(app->thread());
        return c;
    }();
    return *center;
}

void NotificationCenter::post(const QString& name, const QVariantMap& userInfo, const QVariant& object) {
    Notification n{name, object, userInfo};
    // Queued on the bus's (main) thread: listeners never run inside the poster.
    QMetaObject::invokeMethod(this, [this, n] { emit delivered(n); }, Qt::QueuedConnection);
}

QMetaObject::Connection NotificationCenter::observe(const QString& name, const QObject* context,
                                                    std::function<void(const Notification&)> handler) {
    // With `context` as receiver, Qt drops the connection when it is destroyed and runs the
    // handler in its thread.
    return connect(this, &NotificationCenter::delivered, context,
                   [name, handler = std::move(handler)](const Notification& n) {
                       if (n.name == name) handler(n);
                   });
}

}  // namespace nubo
