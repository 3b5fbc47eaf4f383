#include "app/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace nubo {

namespace {

const QByteArray activate = QByteArrayLiteral("activate\n");
const QByteArray done = QByteArrayLiteral("ok\n");

}  // namespace

SingleInstance::SingleInstance(QString key, QString folder, QObject* parent)
    : QObject(parent), m_key(std::move(key)), m_folder(std::move(folder)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultKey() {
    // ":0" and ":0.0" are one display; the screen number does not count.
    QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty()) display = qEnvironmentVariable("WAYLAND_DISPLAY");
    const qsizetype colon = display.lastIndexOf(u':');
    const qsizetype dot = display.lastIndexOf(u'.');
    if (colon >= 0 && dot > colon) display.truncate(dot);
    QString safe;
    for (QChar c : display) safe += c.isLetterOrNumber() ? c : QChar(u'_');
    return QStringLiteral("nubo-%1-%2").arg(::getuid()).arg(safe);
}

QString SingleInstance::defaultFolder() {
    // Qt checks that the runtime folder belongs to the user and is private (0700).
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

QString SingleInstance::socketPath() const { return QDir(m_folder).filePath(m_key + QStringLiteral(".socket")); }

SingleInstance::Claim SingleInstance::claim(int timeoutMs) {
    QDir().mkpath(m_folder);
    m_lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(m_key + QStringLiteral(".lock")));
    // Only a lock whose process is gone is stale, however old it is.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        listen();
        return Claim::First;
    }
    m_lock.reset();
    return handOver(timeoutMs) ? Claim::HandedOver : Claim::Failed;
}

void SingleInstance::listen() {
    // A socket file left by a killed instance would make listen() fail.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath())) qWarning("Nubo: %s", qPrintable(m_server->errorString()));
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine()) return;
                if (socket->readLine() == activate) {
                    emit activationRequested();
                    socket->write(done);
                    socket->flush();
                }
                socket->disconnectFromServer();
            });
        }
    });
}

bool SingleInstance::handOver(int timeoutMs) {
    // The first instance may still be starting: try until it listens.
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(int(std::min<qint64>(deadline.remainingTime(), 1000)))) {
            socket.write(activate);
            if (socket.waitForBytesWritten(1000) &&
                socket.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1))) &&
                socket.readLine() == done)
                return true;
        }
        QThread::msleep(50);
    }
    return false;
}

}  // namespace nubo
