/*
 * Tells videos from pictures by file name and puts a cache in memory before the background picture
 * reader. A request becomes a key; a hit is answered within the call, while a miss starts a read
 * whose callback stores a small result before passing it on.
 */
#include "builder/views/CoverMedia.h"

#include <QCache>
#include <QDateTime>
#include <QFileInfo>
#include <QObject>

namespace nubo {

namespace {

// Only small pictures are kept (a tab's thumbnail, a card's cover), so what
// stays after the views go is a few megabytes, whatever the covers are.
constexpr qsizetype keptPictureBytes = qsizetype(1) << 20;
// Costs are counted in kilobytes, so this allows 32 MB in total.
constexpr int keptKilobytes = 32 * 1024;

QCache<QString, Picture>& keptPictures() {
    static QCache<QString, Picture> kept(keptKilobytes);
    return kept;
}

// The modification time and size make a changed file miss its old entry. An empty key, for what is
// not an existing file, means the cache is bypassed.
QString keyOf(const QString& path, QSize box, Qt::AspectRatioMode mode) {
    const QFileInfo info(path);
    if (!info.isFile()) return {};
    return path + u'\n' + QString::number(info.lastModified().toMSecsSinceEpoch()) + u'\n' +
           QString::number(info.size()) + u'\n' + QString::number(box.width()) + u'x' + QString::number(box.height()) +
           u'\n' + QString::number(int(mode));
}

}  // namespace

bool isVideoPath(const QString& path) {
    static const QStringList extensions = {"mp4", "mov", "m4v", "avi", "webm"};
    // Cutting the folders off first keeps a dot in a folder's name from counting: "a.mp4/cover" is
    // no video.
    const QString name = path.section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 && extensions.contains(name.mid(dot + 1).toLower());
}

QObject* readCoverPicture(QObject* receiver, const QString& path, QSize box, Qt::AspectRatioMode mode,
                          std::function<void(const Picture&)> done) {
    const QString key = keyOf(path, box, mode);
    if (!key.isEmpty())
        if (const Picture* kept = keptPictures().object(key)) {
            done(*kept);
            return nullptr;
        }
    PictureAsk ask;
    ask.box = box;
    ask.mode = mode;
    return readPictureLater(receiver, path, ask, [key, done = std::move(done)](Picture picture) {
        // A stopped read says nothing about the file and is not kept. The added 1 gives a refused
        // picture without pixels a cost too, so such entries also count towards the limit.
        if (!key.isEmpty() && !picture.stopped && picture.image.sizeInBytes() <= keptPictureBytes)
            keptPictures().insert(key, new Picture(picture), int(picture.image.sizeInBytes() / 1024) + 1);
        done(picture);
    });
}

}  // namespace nubo
