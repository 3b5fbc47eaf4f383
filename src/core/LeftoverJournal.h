#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace nubo {

// A short list, kept in a file, of what this process makes that must not
// outlive it when it ends without finishing: its unfinished files and
// folders, the copies attached to a sheet that was never saved. Each note is
// written down before what it names is made, so a process killed at any point
// has told the next start where to look. Notes belong to the process that
// wrote them: a start deals with those of earlier processes only.
//
// The list only ever asks to remove, so one that does not read names nothing:
// it is set aside (".unreadable-<time>") before anything replaces it.
class LeftoverJournal {
public:
    // Without a path every call does nothing.
    explicit LeftoverJournal(QString path) : m_path(std::move(path)) {}

    const QString& path() const { return m_path; }

    // Adds `paths` as this process's; false when the journal could not be written.
    bool note(const QStringList& paths) const;
    // Drops this process's notes of `paths`: they went where they belong.
    void forget(const QStringList& paths) const;
    // The same two, done on the worker pool: for the window's thread, which
    // must not wait for the disk. The note lands an instant later; forgets
    // that wait together are written in one go.
    void noteLater(const QStringList& paths) const;
    void forgetLater(const QStringList& paths) const;
    // noteLater(), then `noted` on `context`'s thread once the note is written
    // (or could not be): what it names is made only then. Never called once
    // `context` is gone.
    void noteLater(const QStringList& paths, QObject* context, std::function<void()> noted) const;
    // Waits until what noteLater() and forgetLater() were given is written:
    // the way out, so a clean quit leaves no note of what was finished.
    static void finishLater();

    struct Earlier {
        QStringList paths;   // what earlier processes noted, in the order noted
        QString setAside;    // where a journal that did not read went ("" when it could not be moved)
        bool unreadable = false;
    };
    // What earlier processes noted. A journal that does not read is set aside
    // and names nothing.
    Earlier earlier() const;
    // Drops the earlier processes' notes of `paths`, once a start has dealt with them.
    void forgetEarlier(const QStringList& paths) const;

private:
    QString m_path;
};

}  // namespace nubo
