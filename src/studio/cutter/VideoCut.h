#pragma once

#include "core/Clip.h"
#include "studio/cutter/CutterRules.h"
#include "studio/cutter/VideoTrimmer.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace nubo {

class RunningWrite;
class SessionWork;

// What the cutter takes from the studio page.
struct CutterActions {
    // Stores a new shortcut; false when the store refused it (a taken code).
    // Once the shortcut is on disk, `landed` hears, while `context` lives, an
    // empty text, or what the user is told when it could not be written.
    std::function<bool(const Clip&, QObject* context, std::function<void(const QString& notSaved)> landed)> saveClip;
    // Copies the shortcut's files to the Desktop off the window's thread; once
    // they landed, `landed` hears whether every one is there, while `context` lives.
    std::function<void(const Clip&, QObject* context, std::function<void(bool complete, const QStringList& names)> landed)> exportToDesktop;
    // Every stored code, hidden collections included.
    std::function<QStringList()> storedKeys;
};

// One cut the user asked for: ffmpeg writes the range into the attachment
// folder, and the result is saved as a shortcut or copied to the Desktop. The
// cut is the user's, not its page's: handed to the session's work it runs on
// to its end after the page has gone, and tells its outcome on the notice line
// then. It deletes itself once it has ended.
class VideoCut : public QObject {
    Q_OBJECT
public:
    struct Order {
        QString source;
        QString output;   // the new file in the attachment folder
        cutter::Range range;
        QString outputName;
        QString outputShortcut;
        bool toDesktop = false;
        // The codes taken, lower-cased, besides those `storedKeys` gives once the file is made.
        QSet<QString> takenKeys;
        // Where the Desktop mode's file in the profile is noted until it goes (a LeftoverJournal).
        QString copiesJournal;
    };
    // `page` hears the outcome while it lives; after it, `work` (when given) tells it on the notice line.
    VideoCut(Order order, CutterActions actions, QObject* page, SessionWork* work, QObject* parent = nullptr);
    ~VideoCut() override;

    void start();
    // The sign-out: stops the cut without waiting for ffmpeg and says what is
    // lost, or nothing once the cut has been handed on.
    QString stop();

signals:
    // The shortcut's file is whole: the page shows it as its new source.
    void made(const QString& output, double length);
    // The last word: what the status line says. A stopped cut ends without one.
    void ended(const QString& message);

private:
    void cutEnded(std::optional<Failure> failure);
    void saveShortcut(const Clip& shortcut);
    void copyToDesktop(const Clip& shortcut);
    void end(const QString& message);

    const Order m_order;
    const CutterActions m_actions;
    QPointer<QObject> m_page;
    QPointer<SessionWork> m_work;
    VideoTrimmer m_trimmer;
    std::unique_ptr<RunningWrite> m_write;   // ffmpeg's run, for the way out
    bool m_cutting = false;
    bool m_stopped = false;
};

}  // namespace nubo
