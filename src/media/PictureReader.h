#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>

class QIODevice;
class QObject;

namespace nubo {

// Every picture the program shows is read here. A picture is someone else's
// file until it has been read (a shared package, a download, a web server's
// reply, another program's clipboard): a few bytes can claim gigabytes, and a
// valid file can carry hundreds of megabytes of text. So a read keeps only the
// pixels its view draws, at the size drawn, and no metadata; it counts what
// the decoders will hold and refuses before they allocate; it hears a stop;
// and the pictures being read at once share one budget of memory.

// What the pictures being read at once may hold together, and so one read.
constexpr qint64 pictureBudget = qint64(256) << 20;

// The most any one read may be allowed (the resizer's crop of a picture at its
// own size). Qt's decoders are held to it rather than to their own smaller
// limit, since every read is counted against its ask before Qt is asked.
constexpr qint64 largestPictureLimit = qint64(1024) << 20;

// What a view asks of a picture.
struct PictureAsk {
    // The largest size the view draws; empty: the picture's own size.
    QSize box;
    // KeepAspectRatioByExpanding: covers the box (a thumbnail cut to fill a square).
    Qt::AspectRatioMode mode = Qt::KeepAspectRatio;
    // Turned as its orientation tag says, as a photo is shown; false: the stored pixels.
    bool oriented = true;
    // A picture smaller than the box is scaled up to fill it, as a preview fills its stage.
    bool enlarged = false;
    qint64 byteLimit = pictureBudget;   // at most largestPictureLimit
    // Asked now and then while the picture is read; true ends the read. Called on the reading thread.
    std::function<bool()> stopped{};
};

// A picture as read: the image, premultiplied ARGB32 (RGB32 where the
// picture is opaque) and at most the box's size (the box's size when
// enlarged), or why there is none.
struct Picture {
    QImage image;
    QSize size;         // the picture's own size (oriented as asked), where its headers were read
    QString failure;    // why there is no image, for a status line: "the file is cut short"
    // Refused for what reading it would take (memory, scans) rather than for
    // its bytes: the picture may well be whole.
    bool refused = false;
    bool stopped = false;
    bool ok() const { return !image.isNull(); }
};

// Reads the picture in a file, in bytes (the clipboard's, a reply's) or on a
// device, on the calling thread. Call it off the window's thread. A path is
// read only when it names a regular file (or one of the program's own
// pictures): a pipe, a device or a socket is refused at once, as is a device
// that can be read only once through.
Picture readPicture(const QString& path, const PictureAsk& ask = {});
Picture readPicture(const QByteArray& bytes, const PictureAsk& ask = {});
Picture readPicture(QIODevice& device, const PictureAsk& ask = {});

// The picture's own size from its headers alone, nothing decoded; invalid
// when the file holds no picture the reader knows.
QSize pictureSize(const QString& path, bool oriented = true);

// The kinds of picture the reader knows, as file suffixes ("png", "jpg", …).
QList<QByteArray> pictureSuffixes();
// The same as MIME types ("image/png", …), as a clipboard names them.
QList<QByteArray> pictureMimeTypes();

// Reads on the pictures' own threads and hands the picture to `done` on
// `receiver`'s thread. The object returned is the read, a child of
// `receiver`: deleting it, or `receiver`, stops the read, and `done` never
// runs then.
QObject* readPictureLater(QObject* receiver, const QString& path, PictureAsk ask, std::function<void(Picture)> done);
QObject* readPictureLater(QObject* receiver, const QByteArray& bytes, PictureAsk ask, std::function<void(Picture)> done);

}  // namespace nubo
