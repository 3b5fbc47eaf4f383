#include "studio/resizer/ResizeBatch.h"

#include "core/CountText.h"
#include "core/LeftoverJournal.h"
#include "core/RunningWrite.h"
#include "core/SessionWork.h"
#include "core/TriggerGrammar.h"
#include "core/WhenFinished.h"
#include "core/WorkerPool.h"
#include "studio/resizer/CropResize.h"
#include "studio/resizer/MediaResizerModel.h"
#include "studio/resizer/ResizerRules.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace nubo {

struct ResizeBatch::Shared {
    // Until every image is handed on, a quit names the batch as not saved.
    std::unique_ptr<RunningWrite> write;
    std::atomic<bool> dropped{false};   // the batch went or was stopped by a sign-out
    // Set by the worker for the window's thread.
    qsizetype written = 0;
    std::optional<Failure> failure;
    // A batch that goes while its worker runs leaves the removal of its
    // outputs to the worker: whichever of the two ends last removes them.
    std::mutex lock;
    std::condition_variable workerEnded;
    bool ended = false;
    bool abandoned = false;

    bool stopped() const { return dropped.load() || write->stopped().load(); }
};

ResizeBatch::ResizeBatch(Order order, ResizerActions actions, SessionWork* work, QObject* page)
    : QObject(work ? nullptr : page),
      m_order(std::move(order)),
      m_actions(std::move(actions)),
      m_work(work),
      m_page(page),
      m_shared(std::make_shared<Shared>()) {
    if (m_work)
        m_work->add(this, [this] { return stop(); });
    QStringList destinations;
    for (const Job& job : m_order.jobs)
        destinations << job.destination;
    m_undelivered = destinations;
    m_shared->write = std::make_unique<RunningWrite>(
        m_order.folder,
        QStringLiteral("the Media Resizer's batch of %1 was not saved: the program quit before it was done.")
            .arg(countText(m_order.jobs.size(), QStringLiteral("image"))));
    // Decoding and scaling large photos runs on the pool, so the page keeps
    // drawing; it stops at the first failure as the images are done in order.
    const auto future = QtConcurrent::run(
        workerPool(), [shared = m_shared, jobs = m_order.jobs, destinations, size = m_order.size,
                       freeCrop = m_order.freeCrop, journal = m_order.journal] {
            // Noted before any of them exists: after a kill the next start
            // removes those no saved shortcut names.
            LeftoverJournal(journal).note(destinations);
            const auto stopped = [&shared] { return shared->stopped(); };
            for (const Job& job : jobs) {
                // Until handed on, a quit that stops the batch removes the
                // image, as it does the unfinished file on its way.
                if (stopped() || !shared->write->addFiles({job.destination}))
                    break;
                if (auto failure = cropResize(job.source, job.destination, size.width(), size.height(), freeCrop, stopped,
                                              shared->write.get())) {
                    shared->failure = std::move(failure);
                    break;
                }
                ++shared->written;
            }
            std::unique_lock guard(shared->lock);
            shared->ended = true;
            shared->workerEnded.notify_all();
            if (!shared->abandoned)
                return;
            guard.unlock();
            for (const QString& path : destinations)
                QFile::remove(path);
        });
    whenFinished(future, this, [this] {
        if (!m_shared->stopped())
            return deliver();
        removeUndelivered();
        handedOn();
        finish({QStringLiteral("Could not resize the selected images: the batch was stopped before it was done.")});
    });
}

ResizeBatch::~ResizeBatch() {
    if (m_phase == Phase::resizing) {
        m_shared->dropped = true;
        std::unique_lock guard(m_shared->lock);
        // Only a quit or a test's tool comes here: the stopped worker ends
        // within a fraction of a second, and the wait is bounded all the same.
        if (!m_shared->workerEnded.wait_for(guard, std::chrono::milliseconds(stopWaitMs), [this] { return m_shared->ended; })) {
            m_shared->abandoned = true;
            return;
        }
    }
    // The resized files of copies cut short by a quit are nobody's either.
    removeUndelivered();
}

QString ResizeBatch::stop() {
    m_signedOut = true;
    // The copies to the Desktop go on: they are not the account's.
    if (m_phase != Phase::resizing)
        return {};
    m_shared->dropped = true;
    return QStringLiteral("The Media Resizer's batch of %1 was not saved.")
        .arg(countText(m_order.jobs.size(), QStringLiteral("image")));
}

void ResizeBatch::removeUndelivered() {
    for (const QString& path : std::as_const(m_undelivered))
        QFile::remove(path);
    m_undelivered.clear();
}

void ResizeBatch::handedOn() { m_shared->write.reset(); }

void ResizeBatch::finish(const Outcome& outcome, bool toldByCopies) {
    m_phase = Phase::ended;
    if (m_page)
        emit ended(outcome);
    // With the page gone its status goes to the notice line, unless the
    // copies to the Desktop told it there already, with their reason.
    else if (m_work && !m_signedOut && !(toldByCopies && outcome.resized))
        m_work->tell(outcome.message);
    deleteLater();
}

void ResizeBatch::deliver() {
    QStringList written;
    for (const Job& job : m_order.jobs.mid(0, m_shared->written))
        written << job.destination;
    QSet<QString> taken;
    for (const Clip& clip : m_order.clips)
        taken.insert(clip.key.toLower());
    if (m_actions.storedKeys)
        for (const QString& key : m_actions.storedKeys())
            taken.insert(key.toLower());

    QStringList outputs;
    QStringList refused;
    QStringList toDesktop;
    qsizetype next = 0;   // the next written file, in job order
    int n = 0;
    for (const Clip& source : m_order.loaded) {
        QStringList files = source.files;   // with each processed path replaced by its output
        QStringList mine;
        bool complete = true;
        for (qsizetype i = 0; i < files.size(); ++i) {
            if (!m_order.sources.contains(files[i]))
                continue;
            if (next == written.size()) {
                complete = false;
                break;
            }
            files[i] = written[next++];
            mine.append(files[i]);
        }
        // A shortcut whose images were not all written is not delivered.
        if (!complete)
            break;
        outputs.append(mine);
        if (mine.isEmpty())
            continue;
        ++n;
        const bool stored = std::any_of(m_order.clips.begin(), m_order.clips.end(), [&](const Clip& c) { return c.id == source.id; });
        if (m_order.mode == MediaResizerModel::replaceMode && stored) {
            if (m_actions.replaceMedia)
                m_actions.replaceMedia(source, files);
            continue;
        }
        if (m_order.mode == MediaResizerModel::desktopMode) {
            toDesktop.append(mine);
            continue;
        }
        const Clip made{.key = resizer::outputCode(m_order.shortcut, n, taken),
                        .name = resizer::outputName(m_order.name, source.name, n),
                        .text = source.text,
                        .group = source.group,
                        .files = mine,
                        .directMediaPaste = true,
                        .groups = source.groups};
        taken.insert(made.key.toLower());
        if (!m_actions.saveClip || !m_actions.saveClip(made))
            refused.append(displayTrigger(made.key));
    }
    // What goes to the Desktop stays the batch's, to remove once copied; the
    // rest went where it belongs, or stays as a failure leaves it.
    m_undelivered = toDesktop;

    // Said once the copies to the Desktop, if any, have landed: what they met
    // is the notice line's to tell, and "saved" comes only after them.
    const auto conclude = [this, failure = m_shared->failure, outputs, refused](qsizetype unexported, const QStringList& shown,
                                                                               bool toldByCopies) {
        if (failure)
            return finish({QStringLiteral("Could not resize the selected images: ") + failure->message}, toldByCopies);
        const auto resized = [&](const QString& text) { finish({text, true, shown}, toldByCopies); };
        if (outputs.isEmpty())
            return resized(QStringLiteral("No supported images loaded."));
        if (!refused.isEmpty())
            return resized(QStringLiteral("Resized %1, but %2 could not be saved. Choose a different shortcut name.")
                               .arg(countText(outputs.size(), QStringLiteral("image")), refused.join(QStringLiteral(", "))));
        if (unexported > 0)
            return resized(QStringLiteral("Resized %1, but %2 could not be saved to Desktop.")
                               .arg(countText(outputs.size(), QStringLiteral("image")),
                                    unexported < outputs.size() ? QString::number(unexported)
                                    : outputs.size() == 1       ? QStringLiteral("it")
                                                                : QStringLiteral("they")));
        resized(QStringLiteral("Resized %1 to %2 × %3 · %4.")
                    .arg(countText(outputs.size(), QStringLiteral("image")))
                    .arg(m_order.size.width())
                    .arg(m_order.size.height())
                    .arg(m_order.mode));
    };
    if (toDesktop.isEmpty() || !m_actions.exportToDesktop) {
        removeUndelivered();
        handedOn();
        return conclude(toDesktop.size(), toDesktop.isEmpty() ? outputs : QStringList(), false);
    }
    // One copy for the whole batch, so one notice tells what it met.
    m_phase = Phase::copying;
    m_actions.exportToDesktop(Clip{.name = m_order.name, .files = toDesktop}, this,
                              [this, conclude, copied = toDesktop.size()](bool complete, const QStringList& names) {
                                  // Copied or not, the resized files are nobody's now.
                                  removeUndelivered();
                                  QStringList shown;
                                  if (!m_actions.desktopFolder.isEmpty())
                                      for (const QString& name : names)
                                          shown << QDir(m_actions.desktopFolder).filePath(name);
                                  conclude(complete ? 0 : copied - names.size(), shown, true);
                              });
    handedOn();   // the copies' own writes took over
}

}  // namespace nubo
