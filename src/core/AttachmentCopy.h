#pragma once

#include "core/Result.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace nubo {

// Copies picked or pasted files and folders into the attachment folder on the
// thread pool, so a multi-gigabyte video or a whole pasted folder never holds
// the window. It first measures everything and refuses a batch the disk has no
// room for; each item then lands completely or not at all: it is written
// hidden and takes its name once whole, so a failed, abandoned or killed copy
// is never left behind as if it were saved (what a killed process hid goes at
// the next start). Copies are the user's private data: files 0600, folders 0700.
class AttachmentCopy : public QObject {
    Q_OBJECT
public:
    static inline const QString errorDomain = QStringLiteral("WexaFiles");
    enum Code { noRoomCode = 10, copyFailedCode = 11 };

    struct Item {
        QString source;        // a file or a folder
        QString destination;   // a new path; an existing one is never replaced
    };

    // One item per source, copied into `folder` under `nameFor(the source's file name)`.
    static QList<Item> into(const QString& folder, const QStringList& sources,
                            const std::function<QString(const QString& fileName)>& nameFor);
    // An imported file's copy: "<prefix>-<UUID>-<the picked name>", so two
    // files picked under one name never meet in the folder.
    static QString importedName(const QString& prefix, const QString& pickedName);
    // What the studio's imports are named after: the cutter's, the resizer's.
    static inline const QString cutterImportPrefix = QStringLiteral("studio");
    static inline const QString resizerImportPrefix = QStringLiteral("resizer");
    // What the resizer writes: "resized-<UUID>.png".
    static QString resizedName();
    // Whether `fileName` has the exact shape of a copy's name: "<UUID>-<name>"
    // (what a sheet attaches: copied, pasted or downloaded), an import's or a
    // resized image's, the UUID a new upper-case one.
    static bool isCopyName(const QString& fileName);
    // The folder of the attachment folder where the studio saves the images of
    // `collection`: its letters, digits, spaces, "_" and "-", at most 48.
    static QString collectionFolderName(const QString& collection);
    // The picked name inside such a copy's file name (`path` may be a whole
    // path); any other file's own name, as a user's file may look alike.
    static QString pickedName(const QString& prefix, const QString& path);

    struct Outcome {
        QStringList copied;              // destinations that are complete, in the order given
        std::optional<Failure> failure;  // no room for the batch, or the items that failed
    };

    // The free bytes where `folder` is (tests give their own), and a call
    // made on the worker just before each file is opened (a look at what is
    // copied, such as a picture's read).
    struct Options {
        std::function<qint64(const QString& folder)> freeSpace;
        std::function<void(const QString& source)> beforeFile;
        qint64 chunkSize = 1 << 20;
        // The largest file the feature takes: a larger one is refused before
        // a byte of it is copied ("it is larger than 1024 MB").
        qint64 largestFile = std::numeric_limits<qint64>::max();
        // How an item that could not be copied is told, from its source and
        // the reason (a sentence's end, without its full stop); by default
        // "Could not copy “clip.mp4”: it is a pipe, not a file." An import
        // or a pick says what the user asked for instead.
        std::function<QString(const QString& source, const QString& reason)> failureText;
    };

    explicit AttachmentCopy(QObject* parent = nullptr);
    AttachmentCopy(Options options, QObject* parent = nullptr);
    // Stops a running copy; what it had made is removed.
    ~AttachmentCopy() override;

    bool running() const { return bool(m_run); }
    // Starts copying `items` (ignored while a copy runs). progressChanged
    // follows as bytes land; finished comes once, on this object's thread.
    // With a `journal` (a LeftoverJournal), each destination is noted there
    // before anything is copied, so a start after a kill knows the copies.
    void start(QList<Item> items, const QString& journal = {});

    // Removes `copies` (files or folders the program made) that nothing holds
    // any more, on the worker pool as a large one takes a while, then drops
    // their notes from `journal`.
    static void discard(const QStringList& copies, const QString& journal = {});

    // "Copying 1.2 GB of 4.0 GB…" for the owner's status line; before the
    // total is known, "Preparing to copy…".
    static QString progressText(qint64 done, qint64 total);

    struct Run;   // one batch, shared with its worker

signals:
    // `total` is 0 while the sources are still being measured.
    void progressChanged(qint64 done, qint64 total);
    void finished(const nubo::AttachmentCopy::Outcome& outcome);

private:
    Options m_options;
    std::shared_ptr<Run> m_run;
};

}  // namespace nubo
