#include "platform/linux/RegularFileRead.h"

#include "core/AtomicFile.h"

#include <QFile>

#include <sys/stat.h>

namespace nubo {

QByteArray readRegularFile(const QString& path, qint64 limit) {
    // Looked at before it is opened; AtomicFile opens without waiting and
    // checks again on what it opened, should the file be swapped meanwhile.
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > limit)
        return {};
    AtomicFile::Contents read = AtomicFile::read(path, limit);
    return read.state == AtomicFile::State::Read ? std::move(read.data) : QByteArray();
}

}  // namespace nubo
