// links: $<LINK_LIBRARY:WHOLE_ARCHIVE,nubo_media>
// Feeds arbitrary bytes to the picture reader, from a file, from memory and
// from a device read once, at the sizes and in the ways the views ask: every
// read ends with a picture of the asked kind or with a reason, and never
// holds more than it was allowed.
#include "media/PictureReader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace nubo;

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// A device that can be read once, front to back, as a pipe or a socket is.
class OnceThrough final : public QIODevice {
public:
    explicit OnceThrough(const QByteArray& bytes) : m_bytes(bytes) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_bytes.size() - m_at + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 size) override {
        const qint64 n = std::min(size, m_bytes.size() - m_at);
        std::memcpy(data, m_bytes.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_at = 0;
};

void check(const Picture& picture, const PictureAsk& ask) {
    if (picture.ok()) {
        const QImage::Format format = picture.image.format();
        require(format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_RGB32);
        require(qint64(picture.image.width()) * picture.image.height() * 4 <= ask.byteLimit);
    } else {
        require(!picture.failure.isEmpty() || picture.stopped);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "PictureReaderFuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir folder;

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = folder.filePath(QStringLiteral("picture"));
    {
        QFile file(path);
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
    }

    PictureAsk row{{68, 58}, Qt::KeepAspectRatioByExpanding};
    PictureAsk preview{{1200, 900}};
    preview.enlarged = true;
    PictureAsk stored{};
    stored.oriented = false;
    PictureAsk tiny{{1, 1}};
    tiny.byteLimit = qint64(64) << 10;
    for (const PictureAsk& ask : {row, preview, stored, tiny}) {
        check(readPicture(path, ask), ask);
        check(readPicture(bytes, ask), ask);
        OnceThrough once(bytes);
        check(readPicture(once, ask), ask);
    }
    for (const bool oriented : {true, false}) {
        const QSize size = pictureSize(path, oriented);
        require(!size.isValid() || (size.width() >= 0 && size.height() >= 0));
    }
    return 0;
}
