#pragma once

#include "core/Clip.h"
#include "studio/resizer/ResizerActions.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

namespace nubo {

class SessionWork;

// One resize batch, from its worker to where its images go: new shortcuts,
// the shortcuts' own media or the Desktop. With the session's work it is the
// session's, so it runs to its end and delivers after the page that started
// it goes, and that page only watches it while it is there; without (a tool
// kept open in tests) it goes with the page's model.
class ResizeBatch : public QObject {
    Q_OBJECT
public:
    struct Job {
        QString source;
        QString destination;
    };
    // What the batch was asked for, fixed when it started.
    struct Order {
        QList<Clip> clips;     // the shortcuts the page listed: taken codes, stored shortcuts
        QList<Clip> loaded;    // what was loaded, in delivery order
        QStringList sources;   // the paths it processes
        QList<Job> jobs;       // a path shared by two shortcuts is processed for each
        QSize size;
        bool freeCrop = false;
        QString mode;
        QString shortcut;
        QString name;
        QString folder;    // where the outputs are written
        QString journal;   // where they are noted before they exist
    };
    struct Outcome {
        QString message;
        bool resized = false;   // the outputs below are the page's to show (a failure keeps what it showed)
        QStringList outputs;
    };

    // How long going while the worker runs (at a quit) waits for it to stop;
    // past that the worker removes what it wrote once it ends.
    static constexpr int stopWaitMs = 500;

    // Starts the worker. `page` hears the outcome while it lives; with `work`
    // the batch is the session's, otherwise `page`'s child.
    ResizeBatch(Order order, ResizerActions actions, SessionWork* work, QObject* page);
    ~ResizeBatch() override;

    // The sign-out: nothing more is saved or told; what was written and not
    // handed on goes once the worker ends. Says what that left unsaved.
    QString stop();

signals:
    void ended(const nubo::ResizeBatch::Outcome& outcome);

private:
    struct Shared;   // what the worker shares with the window's thread
    enum class Phase { resizing, copying, ended };

    void deliver();
    // Every image went where it belongs (or stays, as a failure leaves it):
    // a quit from now on leaves them be.
    void handedOn();
    void removeUndelivered();
    void finish(const Outcome& outcome, bool toldByCopies = false);

    const Order m_order;
    const ResizerActions m_actions;
    SessionWork* const m_work;
    QPointer<QObject> m_page;
    std::shared_ptr<Shared> m_shared;
    QStringList m_undelivered;   // the batch's files that no one else holds yet
    Phase m_phase = Phase::resizing;
    bool m_signedOut = false;
};

}  // namespace nubo
