#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <limits>
#include <memory>

namespace nubo {

// A file someone else named (a launcher's icon, an attachment, a file pasted
// or dropped, an import, a backup to restore), opened for reading only when it
// is a regular file. The open of a pipe waits for a writer that may never
// come, holding its thread, and the quit that waits for that thread, for good;
// a device such as /dev/zero reads on for ever. So the kind is looked at
// before the open, which never waits, and again on what was opened (a link
// counts as what it points to, and a file swapped meanwhile is caught), and
// the file reads as ending where it ended at the open, whatever is added later.
class RegularFile final : public QFile {
public:
    static constexpr qint64 anySize = std::numeric_limits<qint64>::max();

    // `path` open for reading when it is a regular file of at most `limit`
    // bytes; otherwise null, and why in `failure`, in words that end a
    // sentence: "it is a pipe, not a file", or the system's own reason
    // ("No such file or directory").
    static std::unique_ptr<RegularFile> open(const QString& path, qint64 limit = anySize, QString* failure = nullptr);

    // The same for a path that may name one of the program's own resources
    // (":/..."), which is opened as it is.
    static std::unique_ptr<QFile> openOrResource(const QString& path, qint64 limit = anySize,
                                                 QString* failure = nullptr);

    // Why `path` is no regular file of at most `limit` bytes, in the same
    // words; empty when it is one. For a file another program opens itself
    // (ffmpeg): it is asked before the program starts.
    static QString refusal(const QString& path, qint64 limit = anySize);

    // What open() does, as a descriptor of the caller's to close, for code
    // that reads it itself (the stores' reads and mappings).
    struct Descriptor {
        int fd = -1;
        qint64 size = 0;        // at the open
        bool missing = false;   // nothing at `path` (failure says so too)
        QString failure;
    };
    static Descriptor openDescriptor(const QString& path, qint64 limit = anySize);

    // For tests only: every read of `path` through this class first calls
    // `gate`, which may wait, as a stalled disk would keep a read under way.
    // An empty gate lets the reads of `path` go again.
    static void holdReadsOf(const QString& path, std::function<void()> gate);

    qint64 sizeAtOpen() const { return m_sizeAtOpen; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;

private:
    RegularFile(const QString& path, qint64 sizeAtOpen) : QFile(path), m_path(path), m_sizeAtOpen(sizeAtOpen) {}

    // QFile forgets its name once opened by descriptor; the held reads go by it.
    const QString m_path;
    qint64 m_sizeAtOpen;
};

// The bytes of `path` when it is a regular file of at most `limit` bytes;
// otherwise none. For files anyone may leave where we look (an icon theme's
// index, a launcher).
QByteArray readRegularFile(const QString& path, qint64 limit);

}  // namespace nubo
