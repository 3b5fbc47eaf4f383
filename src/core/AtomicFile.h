#pragma once

#include <QByteArray>
#include <QFile>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace nubo {

class RunningWrite;

// Whole-file reads and writes, for the stores and for every file Nubo saves.
// Writes go through QSaveFile, so a crash or a full disk never leaves half a
// file behind; a file that exists but cannot be used is moved aside before
// anything may replace it. What Nubo writes is the user's private data: files
// are readable by their owner only, and so are the folders made for them.
class AtomicFile {
public:
    enum class State { Missing, Read, Unreadable };

    class Mapping;   // a file mapped read-only, whose faults end a decode instead of the process

    struct Contents {
        State state = State::Missing;
        QByteArray data;
        std::shared_ptr<const Mapping> mapped;   // holds the memory `data` points into, after map()

        // False once the mapped bytes could not be read (the file shrank
        // underneath, or the disk failed): `data` then reads as zeros from
        // there on, and nothing decoded from it may be used. Ask after the decode.
        bool intact() const;
    };

    // Bounds of what the stores read, far above anything they write: a larger
    // file is damage or not ours, and is refused before a byte is read.
    static constexpr qint64 listLimit = qint64(512) << 20;      // 100,000 shortcuts take about 40 MB
    static constexpr qint64 settingsLimit = qint64(64) << 20;   // settings and the small lists

    // Reads the whole file; Unreadable when it exists but cannot be opened or
    // read, is no regular file (a pipe, a device, a folder; a link counts as
    // what it points to) or is larger than `limit` bytes.
    static Contents read(const QString& path, qint64 limit);
    // Like read(), but `data` points into the file mapped read-only rather than
    // into a copy: for the large lists a load decodes once, where copying the
    // file through a buffer can cost more than decoding it. `data`, and every
    // copy of it, is valid only while the Contents lives; check intact() after
    // using it. Falls back to a read where the file system cannot map.
    static Contents map(const QString& path, qint64 limit);

    // Replaces `path` with `data` in one step, as a file of mode 0600; true
    // only when every byte is on the disk. A failed write leaves the old file
    // as it was. Does not create the folder. On failure `failure`, when
    // given, receives the system's reason (for example "No space left on device").
    // With `write` (work a way out may stop), the bytes go to an unfinished
    // file beside `path` instead, noted like the others and as one of the
    // write's files, which takes the name only while the write goes on.
    static bool write(const QString& path, const QByteArray& data, QString* failure = nullptr,
                      RunningWrite* write = nullptr);

    // Creates `path` and its missing parents with mode 0700. On failure
    // `failure`, when given, names the folder and the system's reason.
    static bool makeFolder(const QString& path, QString* failure = nullptr);

    // Writes all of `bytes` to the descriptor `fd`, straight, so a full disk
    // fails the write itself: empty, or the system's reason.
    static QString writeAll(int fd, QByteArrayView bytes);

    // What a finished file does to one already at its name.
    enum class Existing { keep, replace };

    // Copies `source` to the new file `destination` (an existing one is never
    // replaced, unless `existing` says so) as a file of mode 0600, whatever the
    // source's mode. A failed copy leaves nothing at `destination` and the file
    // that was there as it was; `failure` receives the reason (the system's,
    // for a write the disk could not take: "No space left on device"). A
    // source that is no regular file is refused before anything is made ("it
    // is a pipe, not a file"), and one that grows is copied as it was when the
    // copy began (RegularFile). With `write`, the copy reports its progress
    // there and ends, leaving nothing, once the write is stopped; its
    // unfinished file is one of the write's.
    static bool copy(const QString& source, const QString& destination, QString* failure = nullptr,
                     RunningWrite* write = nullptr, Existing existing = Existing::keep);

    // Writes `data` whole to `path`, a file the user chose (an export), as a
    // file of mode 0600 that replaces one already there (the file dialog has
    // asked) only once every byte is on the disk. The bytes go to an unfinished
    // file beside it, noted like the others, so not even a kill leaves a part
    // in the user's folder for good; QSaveFile's own temporary is noted
    // nowhere. A link at `path` is written through, to what it points to. On
    // failure `failure` receives the system's reason and nothing is left
    // beside `path`. With `write`, it reports its progress there and ends,
    // leaving nothing, once the write is stopped; its unfinished file is one
    // of the write's.
    static bool writeChosen(const QString& path, QByteArrayView data, QString* failure = nullptr,
                            RunningWrite* write = nullptr);

    // Takes the group's and others' access away from `path` and, with
    // Depth::tree, from everything below it (links are not followed). For data
    // that older versions left readable by every user.
    enum class Depth { itself, tree };
    static void restrictToOwner(const QString& path, Depth depth = Depth::tree);

    // What the user is told when `fileName` could not be saved.
    static QString notSavedMessage(const QString& fileName, const QString& reason);
    // The same for several files that failed for one reason, each named
    // ("Could not save defaults.json and clips.json: ...").
    static QString notSavedMessage(const QStringList& fileNames, const QString& reason);

    // Why `path`, a file the user chose to write (an export, a saved copy), is
    // not there, named as the word of its success names it:
    // "Backup.zip: No space left on device".
    static QString chosenNotWritten(const QString& path, const QString& reason);

    // Removes what an interrupted write of one of `names` left in `folder`
    // (the temporary "<name>.XXXXXX" files of QSaveFile); nothing else.
    static void removeStaleTemporaries(const QString& folder, const QStringList& names);

    // A file written in pieces (a download, a copy) is hidden in its folder
    // under ".download-" and six letters until it is whole.
    static inline const QString unfinishedTemplate = QStringLiteral(".download-XXXXXX");

    // An unfinished file, open for reading and writing, of mode 0600. It holds
    // the file's lock for as long as it, or a descriptor duplicated from it,
    // stays open: the sign for a sweep that the file is still being written.
    // Unless it took its name (finish()), it goes with this object.
    class UnfinishedFile : public QFile {
    public:
        explicit UnfinishedFile(const QString& path) : QFile(path) {}
        ~UnfinishedFile() override;
        UnfinishedFile(const UnfinishedFile&) = delete;
        UnfinishedFile& operator=(const UnfinishedFile&) = delete;

        // False: the file is the caller's from now on. It stays when this goes,
        // and the caller calls forgetUnfinished() once it is renamed or removed.
        void setAutoRemove(bool remove) { m_autoRemove = remove; }

    private:
        friend class AtomicFile;
        bool m_autoRemove = true;
    };

    // A new empty unfinished file in `folder`. Null on failure, with the reason in `failure`.
    static std::unique_ptr<UnfinishedFile> createUnfinished(const QString& folder, QString* failure = nullptr);
    // The same for the window's thread, which must not wait for the disk: the
    // note (noteUnfinishedIn) is written on the worker pool, and the file is
    // made on `context`'s thread only once it landed. `made` gets the file, or
    // null and the reason; it never runs once `context` is gone.
    using MadeUnfinished = std::function<void(std::unique_ptr<UnfinishedFile> file, const QString& failure)>;
    static void createUnfinishedLater(const QString& folder, QObject* context, MadeUnfinished made);

    // Gives the whole unfinished `file` the name `destination` in its folder
    // in one step, never replacing what is there unless `existing` says so;
    // the file is closed. On failure `failure` receives the reason, and the
    // file goes with `file`. With `write`, the name is taken only while the
    // write is not stopped (RunningWrite::place).
    static bool finish(UnfinishedFile& file, const QString& destination, QString* failure = nullptr,
                       Existing existing = Existing::keep, RunningWrite* write = nullptr);

    // A folder filled in pieces (a pasted folder's copy) is hidden the same
    // way, under a name after unfinishedTemplate, with mode 0700. Its lock is
    // held for as long as this lives; unless it took its name, it goes with this.
    class UnfinishedFolder {
    public:
        UnfinishedFolder(QString path, int lock) : m_path(std::move(path)), m_lock(lock) {}
        ~UnfinishedFolder();
        UnfinishedFolder(const UnfinishedFolder&) = delete;
        UnfinishedFolder& operator=(const UnfinishedFolder&) = delete;

        const QString& path() const { return m_path; }
        // Gives the whole folder the name `destination` in one step, never
        // replacing what is there; on failure `failure` receives the reason
        // and the folder stays where it is.
        bool finish(const QString& destination, QString* failure = nullptr);

    private:
        QString m_path;
        int m_lock;
    };
    // A new empty unfinished folder in `folder`; null on failure, with the reason in `failure`.
    static std::unique_ptr<UnfinishedFolder> createUnfinishedFolder(const QString& folder, QString* failure = nullptr);

    // Removes from `folder` what writes cut short by a killed process left under
    // Nubo's own temporary names, and nothing else: unfinished files and folders
    // whose lock nobody holds, and the parts of generated GIFs ("<name>.gif.part-"
    // and 32 hex digits) older than this process, which writes each in one go.
    // For the profile's own media folders only.
    // False when an unfinished file or folder is left, its writer still at work.
    static bool removeUnfinished(const QString& folder);

    // From now on, the exact path of each unfinished file or folder is noted in
    // the LeftoverJournal at `journal` before it is made, and forgotten once it
    // took its name or went, so that the next start finds what a killed write
    // left wherever the user chose to write. What is made inside an unfinished
    // folder goes with that one. An empty `journal` ends the noting, once the
    // forgets on their way are written (the way out).
    static void noteUnfinishedIn(const QString& journal);
    // Forgets the unfinished `path` given up by setAutoRemove(false), now
    // renamed or removed. Written a moment later, off the caller's thread.
    static void forgetUnfinished(const QString& path);
    // Removes each unfinished file or folder that earlier processes noted in
    // the journal at `journal` and that is still there with nobody holding its
    // lock. Only an exact absolute path counts, reached through no link and
    // under an unfinished name; anything else is forgotten untouched. A
    // journal that does not read removes nothing: it is set aside, and where
    // it went is returned ("" when it could not be moved).
    static std::optional<QString> removeNotedUnfinished(const QString& journal);

    // Renames `path` to "<path>.unreadable-<UTC time>" (a counter is added when
    // that name is taken) and returns the new path, or an empty string when the
    // file could be neither renamed nor copied.
    static QString setAside(const QString& path,
                            const QDateTime& now = QDateTime::currentDateTimeUtc());
};

}  // namespace nubo
