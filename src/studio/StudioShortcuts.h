#pragma once

#include "core/Clip.h"
#include "core/SayOnceWritten.h"

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace nubo {

class DB;
class TriggerContext;

// What became of a shortcut handed to the studio's save action. `message` is
// also what the main window's notice line shows.
struct StudioSaveOutcome {
    enum class Kind { Saved, Duplicate, Refused };
    Kind kind = Kind::Refused;
    QString message;
    // Set for a saved shortcut: its own "saved" waits for the shortcut's write.
    WhenWritten whenWritten;

    bool saved() const { return kind == Kind::Saved; }
};

// The main window's actions for studio results: new shortcuts, replaced media.
// Both write the signed-in profile and report on the window's notice line once
// the write has landed: what was done, or why it was not saved.
class StudioShortcuts {
public:
    static inline const QString duplicateNotice =
        QStringLiteral("That shortcut already exists. Choose a different shortcut name.");

    StudioShortcuts(DB& db, TriggerContext& window) : m_db(db), m_window(window) {}

    // Appends `clip` unless a stored shortcut (any collection, hidden ones
    // included) has its code ignoring case; its collection joins the profile's
    // when missing.
    StudioSaveOutcome saveClip(const Clip& clip);
    // Gives the stored shortcut with `clip`'s id the media `paths`; nothing
    // when there is none. The old files stay on disk.
    void replaceMedia(const Clip& clip, const QStringList& paths);

    // Whether `code` repeats one of `clips`' codes, ignoring case and the
    // white space around either.
    static bool codeTaken(const QList<Clip>& clips, const QString& code);

private:
    void noticeOnceWritten(quint64 since, const QString& said);

    DB& m_db;
    TriggerContext& m_window;
};

}  // namespace nubo
