/*
 * Decides at startup whether this process may run, using two lock files and a local socket.
 * claim() takes the display lock first, then the data lock, and only then opens the socket. If the
 * display lock is taken, it acts as a client instead and sends one line to the running instance,
 * which emits activationRequested() and answers. The locks belong to this object, so it must live
 * as long as the process uses the data folder.
 */
#include "app/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#include <unistd.h>

namespace nubo {

namespace {

// Both messages end in a newline because the receiving side waits for a complete line and compares
// it with the newline included.
const QByteArray activate = QByteArrayLiteral("activate\n");
const QByteArray done = QByteArrayLiteral("ok\n");

}  // namespace

SingleInstance::SingleInstance(QString dataFolder, QString key, QString folder, QObject* parent)
    : QObject(parent), m_dataFolder(std::move(dataFolder)), m_key(std::move(key)), m_folder(std::move(folder)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::displayKey(const QString& display) {
    // "[protocol/][host]:number[.screen]"; a local host is "" or "unix".
    QString host;
    // Without a colon the whole text counts as the number, so "wayland-0" becomes "wayland_0".
    QString number = display;
    const qsizetype colon = display.lastIndexOf(u':');
    if (colon >= 0) {
        host = display.left(colon);
        number = display.mid(colon + 1);
        const qsizetype dot = number.indexOf(u'.');
        if (dot >= 0) number.truncate(dot);
        const qsizetype slash = host.lastIndexOf(u'/');
        if (slash >= 0) host = host.mid(slash + 1);
        if (host == u"unix") host.clear();
    }
    QString safe;
    // The result goes into file names, hence the replacement of other characters. "tcp/box:1.0"
    // loses its protocol and screen and gives "box_1", while "unix:0.1" gives "0".
    for (QChar c : host.isEmpty() ? number : host + u'_' + number) safe += c.isLetterOrNumber() ? c : QChar(u'_');
    return safe;
}

QString SingleInstance::defaultKey() {
    QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty()) display = qEnvironmentVariable("WAYLAND_DISPLAY");
    // The user id keeps users apart when the folder is the shared temporary one. User 1000 on ":0"
    // gets "nubo-1000-0".
    return QStringLiteral("nubo-%1-%2").arg(::getuid()).arg(displayKey(display));
}

QString SingleInstance::defaultFolder() {
    // Qt checks that the runtime folder belongs to the user and is private (0700).
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

QString SingleInstance::socketPath() const { return QDir(m_folder).filePath(m_key + QStringLiteral(".socket")); }

QString SingleInstance::dataLockPath() const { return QDir(m_dataFolder).filePath(lockFileName); }

SingleInstance::Claim SingleInstance::claim(int timeoutMs) {
    QDir().mkpath(m_folder);
    m_displayLock = std::make_unique<QLockFile>(QDir(m_folder).filePath(m_key + QStringLiteral(".lock")));
    // Only a lock whose process is gone is stale, however old it is.
    m_displayLock->setStaleLockTime(0);
    // Tried before the data lock, so that a second start on the same display hands over instead of
    // ending as DataInUse.
    if (!m_displayLock->tryLock(0)) {
        m_displayLock.reset();
        if (handOver(timeoutMs)) return Claim::HandedOver;
        m_message = QStringLiteral("Nubo is already running but does not answer.");
        return Claim::Failed;
    }
    const Claim data = lockData();
    if (data != Claim::First) {
        // Frees the display again; otherwise later starts here would wait for a process that never
        // listens.
        m_displayLock.reset();
        return data;
    }
    // Reached only with both locks held, so the socket file removed in there is not one a live
    // holder of this display lock still serves.
    listen();
    return Claim::First;
}

SingleInstance::Claim SingleInstance::lockData() {
    // A new data folder is private from the start, like the rest of the profile.
    const QFileInfo folder(m_dataFolder);
    // mkpath() creates just the parents, with default permissions; the last folder is made
    // separately to get owner-only access.
    if (!folder.isDir() && QDir().mkpath(folder.absolutePath()))
        QDir().mkdir(folder.absoluteFilePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Looks at the outcome rather than at return values: a folder another process created
    // meanwhile is fine, a plain file of that name is not.
    if (!QFileInfo(m_dataFolder).isDir()) {
        m_message = QStringLiteral("Nubo cannot create its data folder %1.").arg(QDir::toNativeSeparators(m_dataFolder));
        return Claim::DataUnusable;
    }
    m_dataLock = std::make_unique<QLockFile>(dataLockPath());
    // The owner may run on another machine that shares the home folder; only a
    // lock of this machine whose process is gone is taken over.
    m_dataLock->setStaleLockTime(0);
    if (m_dataLock->tryLock(0)) return Claim::First;
    // The error and the owner's details must be read before the reset below destroys the lock
    // object.
    const QLockFile::LockError error = m_dataLock->error();
    qint64 pid = 0;
    QString host;
    QString application;
    const bool known = m_dataLock->getLockInfo(&pid, &host, &application);
    m_dataLock.reset();
    // LockFailedError means somebody else holds the lock; other errors mean the lock file itself
    // could not be used.
    if (error != QLockFile::LockFailedError) {
        m_message = QStringLiteral("Nubo cannot lock its data folder %1.").arg(QDir::toNativeSeparators(m_dataFolder));
        return Claim::DataUnusable;
    }
    if (known && !host.isEmpty() && host != QSysInfo::machineHostName())
        m_message = QStringLiteral("Nubo is already running on %1 with the same data folder. Quit it there first.")
                        .arg(host);
    else
        m_message = QStringLiteral("Nubo is already running in another session of this user with the same data "
                                   "folder. Quit it there first.");
    return Claim::DataInUse;
}

void SingleInstance::listen() {
    // A socket file left by a killed instance would make listen() fail.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A failure is only logged and the claim stays First; later starts on this display then get no
    // answer and end as Failed.
    if (!m_server->listen(socketPath())) qWarning("Nubo: %s", qPrintable(m_server->errorString()));
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // A line can arrive in pieces; the next readyRead tries again.
                if (!socket->canReadLine()) return;
                if (socket->readLine() == activate) {
                    // Directly connected slots finish before the reply is written, so their time
                    // counts against the caller's timeout.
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
        // One attempt waits at most a second and never beyond the deadline: with 300 ms left it
        // waits 300. The blocking calls need no running event loop.
        if (socket.waitForConnected(int(std::min<qint64>(deadline.remainingTime(), 1000)))) {
            socket.write(activate);
            if (socket.waitForBytesWritten(1000) &&
                socket.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1))) &&
                socket.readLine() == done)
                return true;
        }
        // Also reached after a missing or different reply, so the request may be sent more than
        // once before the deadline.
        QThread::msleep(50);
    }
    return false;
}

}  // namespace nubo
