#pragma once

// Reads what the real application shows through the desktop's accessibility
// bus (AT-SPI), the way a screen reader does: names and roles of the visible
// widgets and where they are on screen. The application must start with
// accessibility switched on (see `enableForChildren`).

#include "support/DesktopTarget.h"
#include "support/SessionServices.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

namespace nubo::e2e {

class AccessibleTree {
public:
    struct Node {
        QString service;
        QString path;
        QString name;
        QString role;
        int depth = 0;
    };

    // Qt answers on the accessibility bus only when asked to; call before starting the app.
    static void enableForChildren() {
        provideAccessibilityBus();
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        qputenv("QT_ACCESSIBILITY", "1");
    }

    AccessibleTree() {
        provideAccessibilityBus();
        QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                          QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
        const QDBusReply<QString> address = QDBusConnection::sessionBus().call(ask);
        if (address.isValid())
            m_bus = QDBusConnection::connectToBus(address.value(), QStringLiteral("nubo-e2e-a11y"));
    }

    bool connected() const { return m_bus && m_bus->isConnected(); }

    // Every accessible object of every application, depth first.
    QList<Node> nodes() const {
        QList<Node> found;
        if (!connected()) return found;
        for (const auto& [service, path] :
             children(QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root")))
            if (!isThisProcess(service)) walk(service, path, 0, found);
        return found;
    }

    // The object and everything below it, depth first: cheaper than the whole desktop.
    QList<Node> subtree(const Node& root) const {
        QList<Node> found;
        if (connected()) walk(root.service, root.path, root.depth, found);
        return found;
    }

    // The first object named `name` (and of `role`, when given) whose subtree holds
    // an object named `inside`; with an empty `inside`, the object itself.
    std::optional<Node> find(const QString& name, const QString& role = {}, const QString& inside = {}) const {
        const QList<Node> all = nodes();
        for (qsizetype index = 0; index < all.size(); ++index) {
            const Node& node = all.at(index);
            if (node.name != name || (!role.isEmpty() && node.role != role)) continue;
            if (inside.isEmpty()) return node;
            for (qsizetype below = index + 1; below < all.size() && all.at(below).depth > node.depth; ++below)
                if (all.at(below).name == inside) return node;
        }
        return std::nullopt;
    }

    bool waitFor(const QString& name, const QString& role = {}, const QString& inside = {},
                 int timeoutMs = 8000) const {
        return nubo::test::waitUntil([&] { return find(name, role, inside).has_value(); }, timeoutMs);
    }

    // The AT-SPI states (ATSPI_STATE_*) the object is in.
    static constexpr int activeState = 1;
    static constexpr int focusedState = 12;
    static constexpr int showingState = 25;
    bool inState(const Node& node, int state) const {
        const QDBusMessage reply = ask(QDBusMessage::createMethodCall(
            node.service, node.path, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetState")));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
        const QDBusArgument words = reply.arguments().first().value<QDBusArgument>();
        QList<quint32> states;
        words.beginArray();
        while (!words.atEnd()) {
            quint32 word = 0;
            words >> word;
            states.append(word);
        }
        words.endArray();
        return state / 32 < states.size() && (states.at(state / 32) >> (state % 32)) & 1u;
    }
    // Whether the object is on screen now (hidden widgets stay in the tree).
    bool showing(const Node& node) const { return inState(node, showingState); }
    // The first object named `name` (and of `role`) that is on screen.
    std::optional<Node> findShown(const QString& name, const QString& role = {}) const {
        for (const Node& node : nodes())
            if (node.name == name && (role.isEmpty() || node.role == role) && showing(node)) return node;
        return std::nullopt;
    }

    // Where the object is on screen.
    std::optional<QRect> extents(const Node& node) const {
        QDBusMessage call = QDBusMessage::createMethodCall(node.service, node.path,
                                                           QStringLiteral("org.a11y.atspi.Component"),
                                                           QStringLiteral("GetExtents"));
        call << quint32(0);   // screen coordinates
        const QDBusMessage reply = ask(call);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
        const QDBusArgument box = reply.arguments().first().value<QDBusArgument>();
        int x = 0, y = 0, width = 0, height = 0;
        box.beginStructure();
        box >> x >> y >> width >> height;
        box.endStructure();
        return QRect(x, y, width, height);
    }
    // The centre of the object on screen.
    std::optional<QPoint> centre(const Node& node) const {
        const auto box = extents(node);
        return box ? std::optional<QPoint>(box->center()) : std::nullopt;
    }
    // What a screen reader says after the name: the object's description.
    QString description(const Node& node) const { return property(node, QStringLiteral("Description")); }
    // The current value of a slider or spin box.
    double value(const Node& node) const {
        return property(node, QStringLiteral("org.a11y.atspi.Value"), QStringLiteral("CurrentValue")).toDouble();
    }

    // How many objects named `name` (and of `role`) are on screen now.
    int countShown(const QString& name, const QString& role = {}) const {
        int count = 0;
        for (const Node& node : nodes())
            if (node.name == name && (role.isEmpty() || node.role == role) && showing(node)) ++count;
        return count;
    }
    // The first object named `name` (and of `role`) on screen inside the first
    // object named `container`.
    std::optional<Node> findShownIn(const QString& container, const QString& name,
                                    const QString& role = QStringLiteral("push button")) const {
        const auto outer = find(container);
        if (!outer) return std::nullopt;
        for (const Node& node : subtree(*outer))
            if (node.name == name && (role.isEmpty() || node.role == role) && showing(node)) return node;
        return std::nullopt;
    }

    // A real pointer click on the object named `name` (a button, a row).
    bool click(const QString& name, const QString& role = QStringLiteral("push button")) const {
        return clickAt(find(name, role));
    }
    // The same on the first such object that is on screen.
    bool clickShown(const QString& name, const QString& role = QStringLiteral("push button")) const {
        return clickAt(findShown(name, role));
    }
    // A real pointer click in the middle of `node`; false when there is none.
    bool clickAt(const std::optional<Node>& node) const {
        const auto at = node ? centre(*node) : std::nullopt;
        return at && nubo::test::xdotool({QStringLiteral("mousemove"), QString::number(at->x()),
                                          QString::number(at->y()), QStringLiteral("click"), QStringLiteral("1")});
    }
    // Gives the object the keyboard, as a screen reader's "focus" does.
    bool grabFocus(const Node& node) const {
        const QDBusMessage reply = ask(QDBusMessage::createMethodCall(
            node.service, node.path, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GrabFocus")));
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
               reply.arguments().first().toBool();
    }

private:
    // The desktop's accessibility bus (AT-SPI), started by the session bus on the first question.
    static void provideAccessibilityBus() { test::provideSessionService(QStringLiteral("org.a11y.Bus")); }

    // A busy application answers late; no single question may hold a test for long.
    static constexpr int callTimeoutMs = 2000;
    QDBusMessage ask(const QDBusMessage& message) const {
        return m_bus->call(message, QDBus::Block, test::scaledMs(callTimeoutMs));
    }

    // A test that lays out a widget of its own (to know where a button sits) is
    // itself on the accessibility bus, and cannot answer while it waits here for
    // the answer: every question to it would run into the deadline.
    bool isThisProcess(const QString& service) const {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                           QStringLiteral("/org/freedesktop/DBus"),
                                                           QStringLiteral("org.freedesktop.DBus"),
                                                           QStringLiteral("GetConnectionUnixProcessID"));
        call << service;
        const QDBusMessage reply = ask(call);
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
               reply.arguments().first().toLongLong() == QCoreApplication::applicationPid();
    }

    QList<std::pair<QString, QString>> children(const QString& service, const QString& path) const {
        QList<std::pair<QString, QString>> list;
        const QDBusMessage reply = ask(QDBusMessage::createMethodCall(
            service, path, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetChildren")));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return list;
        const QDBusArgument array = reply.arguments().first().value<QDBusArgument>();
        array.beginArray();
        while (!array.atEnd()) {
            QString childService;
            QDBusObjectPath childPath;
            array.beginStructure();
            array >> childService >> childPath;
            array.endStructure();
            list.append({childService, childPath.path()});
        }
        array.endArray();
        return list;
    }

    QString text(const QString& service, const QString& path, const QString& method) const {
        const QDBusMessage reply = ask(
            QDBusMessage::createMethodCall(service, path, QStringLiteral("org.a11y.atspi.Accessible"), method));
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                   ? reply.arguments().first().toString()
                   : QString();
    }

    QString property(const Node& node, const QString& which) const {
        return property(node, QStringLiteral("org.a11y.atspi.Accessible"), which).toString();
    }
    QVariant property(const Node& node, const QString& interface, const QString& which) const {
        QDBusMessage call = QDBusMessage::createMethodCall(node.service, node.path,
                                                           QStringLiteral("org.freedesktop.DBus.Properties"),
                                                           QStringLiteral("Get"));
        call << interface << which;
        const QDBusMessage reply = ask(call);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
        return reply.arguments().first().value<QDBusVariant>().variant();
    }
    QString name(const QString& service, const QString& path) const {
        return property(Node{service, path}, QStringLiteral("Name"));
    }

    void walk(const QString& service, const QString& path, int depth, QList<Node>& found) const {
        if (depth > 60 || found.size() > 20000) return;
        found.append(Node{service, path, name(service, path), text(service, path, QStringLiteral("GetRoleName")), depth});
        for (const auto& [childService, childPath] : children(service, path)) walk(childService, childPath, depth + 1, found);
    }

    std::optional<QDBusConnection> m_bus;
};

}  // namespace nubo::e2e
