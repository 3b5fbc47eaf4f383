#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace nubo {

// Whole-file reads and writes for the stores. Writes go through QSaveFile, so a
// crash or a full disk never leaves half a file behind; a file that exists but
// cannot be used is moved aside before anything may replace it.
class AtomicFile {
public:
    enum class State { Missing, Read, Unreadable };

    struct Contents {
        State state = State::Missing;
        QByteArray data;
    };

    // Reads the whole file; Unreadable when it exists but cannot be opened or read.
    static Contents read(const QString& path);

    // Replaces `path` with `data` in one step. Does not create the folder.
    // On failure `failure`, when given, receives the system's reason.
    static bool write(const QString& path, const QByteArray& data, QString* failure = nullptr);

    // Removes what an interrupted write of one of `names` left in `folder`
    // (the temporary "<name>.XXXXXX" files of QSaveFile); nothing else.
    static void removeStaleTemporaries(const QString& folder, const QStringList& names);

    // Renames `path` to "<path>.unreadable-<UTC time>" (a counter is added when
    // that name is taken) and returns the new path, or an empty string when the
    // file could be neither renamed nor copied.
    static QString setAside(const QString& path,
                            const QDateTime& now = QDateTime::currentDateTimeUtc());
};

}  // namespace nubo
