#pragma once

#include <QString>

#include <functional>

class QObject;

namespace nubo {

// The files whose newest write failed, from every store, in the order they
// failed: the one list the "Could not save …" lines are made from, so the
// store's own line and the line of the action that waited for the write name
// the same files. The stores' queues keep it; a queue that goes takes its
// files with it.
class UnsavedFiles {
public:
    static void failed(const QString& path, const QString& reason);
    // Written, or no longer anyone's to write.
    static void cleared(const QString& path);
    // "Could not save clips.json and defaults.json: <reason>. The last saved
    // versions are kept.", naming each file not saved for `reason` once; empty
    // when there is none.
    static QString notice(const QString& reason);
    // The same, with `fileName` among the files even when no queue reported it.
    static QString notice(const QString& reason, const QString& fileName);
    // True when `text` is such a line and nothing more: it names files not
    // saved for `reason` (or, without one, for a reason some file is not saved
    // for now), not what the user was doing when they failed.
    static bool isNotice(const QString& text, const QString& reason);
    static bool isNotice(const QString& text);
    // `text` with its not-saved line for `reason` naming `fileName` too, and
    // what the text says before and after that line ("… The listing was not
    // published.") kept; empty when `text` holds no such line.
    static QString withFileNamed(const QString& text, const QString& reason, const QString& fileName);

    // `text` with each not-saved line it holds naming every file not saved
    // for that line's reason now, as the window's notice names them; `text`
    // itself when it holds none.
    static QString withEveryFileNamed(const QString& text);
    // Keeps a status line (read by `shown`, set by `say`) naming every file
    // not saved, as the notice does, while `context` lives: each file that
    // fails later for the reason its line gives joins it.
    static void keepNamed(QObject* context, std::function<QString()> shown, std::function<void(const QString&)> say);

    // On a way out, where no window may be told any more: names on stderr the
    // file that could not be written, as the keys the keyring did not take are.
    static void nameOnExit(const QString& path, const QString& reason);
};

}  // namespace nubo
