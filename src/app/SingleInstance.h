#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

namespace nubo {

// One running Nubo per user and display. Two instances would both answer every
// typed code and overwrite each other's clips.json, so a second start asks the
// first to come forward and leaves. A lock file in the user's private runtime
// folder decides who runs; the lock of a killed instance names a process that
// is gone, so it never blocks the next start, nor does its socket file.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `key` names the lock and the socket inside `folder`; by default the user
    // id and the display, inside the runtime folder.
    explicit SingleInstance(QString key = defaultKey(), QString folder = defaultFolder(), QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultKey();
    static QString defaultFolder();

    enum class Claim { First, HandedOver, Failed };
    // First: this process runs and listens from now on. HandedOver: another
    // instance runs and was asked to come forward. Failed: another instance
    // holds the lock but did not answer within `timeoutMs`.
    Claim claim(int timeoutMs = 5000);

    QString socketPath() const;

signals:
    // A later start asked this instance to come forward.
    void activationRequested();

private:
    bool handOver(int timeoutMs);
    void listen();

    QString m_key;
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};

}  // namespace nubo
