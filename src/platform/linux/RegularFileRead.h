#pragma once

#include <QByteArray>
#include <QString>

namespace nubo {

// The bytes of `path` when it is a regular file (a link counts as what it
// points to) of at most `limit` bytes; otherwise none. For files anyone may
// leave where we look (an icon theme's index, a launcher): a pipe is never
// opened, since the open waits for a writer, nor a device, which may read
// on for ever; nothing here can wait.
QByteArray readRegularFile(const QString& path, qint64 limit);

}  // namespace nubo
