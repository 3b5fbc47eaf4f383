// links: $<LINK_LIBRARY:WHOLE_ARCHIVE,nubo_media>
// Feeds arbitrary bytes to the picture reader, from a file and from memory,
// at the sizes and in the ways the views ask: every read ends with a picture
// of the asked kind or with a reason, and never holds more than it was allowed.
#include "media/PictureReader.h"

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
    }
    for (const bool oriented : {true, false}) {
        const QSize size = pictureSize(path, oriented);
        require(!size.isValid() || (size.width() >= 0 && size.height() >= 0));
    }
    return 0;
}
