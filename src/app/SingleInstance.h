#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

namespace nubo {

// One running Nubo per data folder, and one per display. Two instances on one
// folder would overwrite each other's clips.json, two on one display would both
// answer every typed code. A lock file inside the data folder decides who owns
// the data, wherever the other instance runs (another X session, another
// machine sharing the home folder); a second lock in the user's private runtime
// folder, keyed by the display, lets a later start on the same display find
// the running instance and ask it to come forward. A lock whose process is
// gone is taken over, and so is a socket file left by a killed instance.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static inline const QString lockFileName = QStringLiteral("nubo.lock");

    // `dataFolder` is the folder whose files this instance owns. `key` names the
    // display's lock and socket inside `folder`; by default the user id and the
    // display, inside the runtime folder.
    explicit SingleInstance(QString dataFolder, QString key = defaultKey(), QString folder = defaultFolder(),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultKey();
    static QString defaultFolder();
    // One name for every spelling of one display: ":0", "unix:0" and ":0.1"
    // all reach the same X server.
    static QString displayKey(const QString& display);

    enum class Claim {
        First,        // this process runs and listens from now on
        HandedOver,   // another instance runs on this display and was asked to come forward
        Failed,       // another instance holds this display but did not answer within the timeout
        DataInUse,    // another instance, on another display or machine, owns the data folder
        DataUnusable  // the data folder cannot be created or locked
    };
    Claim claim(int timeoutMs = 5000);
    // What to tell the user after a claim other than First or HandedOver.
    QString message() const { return m_message; }

    QString socketPath() const;
    QString dataLockPath() const;

signals:
    // A later start asked this instance to come forward.
    void activationRequested();

private:
    Claim lockData();
    bool handOver(int timeoutMs);
    void listen();

    QString m_dataFolder;
    QString m_key;
    QString m_folder;
    QString m_message;
    std::unique_ptr<QLockFile> m_displayLock;
    std::unique_ptr<QLockFile> m_dataLock;
    QLocalServer* m_server = nullptr;
};

}  // namespace nubo
