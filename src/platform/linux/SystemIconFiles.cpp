#include "platform/linux/SystemIconFiles.h"

#include "core/WhenFinished.h"
#include "core/WorkerPool.h"
#include "media/PictureReader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QIcon>
#include <QMutex>
#include <QThreadPool>
#include <QtConcurrent>

#include <atomic>
#include <memory>

namespace nubo {

namespace {

// Kept: listing a theme's folders is the cost of a lookup, and a page asks
// for dozens of icons at once. A name found nowhere lists them again, at
// most this often, so an application installed meanwhile shows its icon.
constexpr qint64 relistAfterMs = 10'000;

// Set as the application ends: a listing under way stops, and the end waits
// for it, so nothing the lookup uses goes while it runs.
std::atomic<bool> closing = false;

QThreadPool* lookupPool() {
    // One thread: the lookups share one listing of the themes, and wait for
    // it rather than make another.
    static QThreadPool* pool = poolEndingWithTheApplication("nubo icon lookups", 1, closing);
    return pool;
}

// The themes as listed, kept between lookups on the lookup's thread.
struct Listed {
    QMutex mutex;
    std::unique_ptr<IconThemeLookup> lookup;
    QElapsedTimer listedAt;
};

QStringList lookUp(const IconThemeLookup::Places& places, const QStringList& names, int size) {
    // Never destroyed: a lookup may still be ending while the application exits.
    static auto* listed = new Listed;
    QMutexLocker lock(&listed->mutex);
    const auto listAgain = [&] {
        listed->lookup = std::make_unique<IconThemeLookup>(places, IconThemeLookup::Limits{},
                                                           [] { return closing.load(); });
        listed->listedAt.start();
    };
    if (!listed->lookup || !(listed->lookup->places() == places)) listAgain();
    QStringList files;
    for (const QString& name : names) {
        QString found = closing ? QString() : listed->lookup->iconFile(name, size);
        if (found.isEmpty() && !closing && listed->listedAt.elapsed() > relistAfterMs) {
            listAgain();
            found = listed->lookup->iconFile(name, size);
        }
        files << found;
    }
    return files;
}

// What the window has been told, for the places as they were: rows and cards
// are made again as often as a page turns or a search changes, and should
// show a known icon at once. A name found nowhere is asked again after the
// lookup may have listed again.
struct Answers {
    IconThemeLookup::Places places;
    QHash<QPair<QString, int>, QString> found;
    QHash<QPair<QString, int>, qint64> missedAt;
    QElapsedTimer clock;
};

Answers& answers() {
    static Answers kept;
    return kept;
}

}  // namespace

IconThemeLookup::Places systemIconPlaces() {
    IconThemeLookup::Places places;
    places.theme = QIcon::themeName();
    const QString home = QDir::homePath();
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty()) dataHome = home + QStringLiteral("/.local/share");
    QStringList dataDirs = qEnvironmentVariable("XDG_DATA_DIRS").split(u':', Qt::SkipEmptyParts);
    if (dataDirs.isEmpty()) dataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    places.iconFolders << dataHome + QStringLiteral("/icons");
    for (const QString& dir : dataDirs) places.iconFolders << dir + QStringLiteral("/icons");
    places.iconFolders << home + QStringLiteral("/.icons");
    places.pixmapFolders = places.iconFolders;
    places.pixmapFolders << QStringLiteral("/usr/share/pixmaps");
    // The plugins a program has do not change while it runs.
    static const QStringList known = [] {
        const QList<QByteArray> read = pictureSuffixes();
        QStringList kinds;
        for (const char* kind : {"png", "svg", "xpm"})
            if (read.contains(kind)) kinds << QString::fromLatin1(kind);
        return kinds;
    }();
    places.suffixes = known;
    return places;
}

void findSystemIconFiles(QObject* receiver, const QStringList& names, int size,
                         std::function<void(const QStringList&)> found) {
    IconThemeLookup::Places places = systemIconPlaces();
    Answers& told = answers();
    if (!told.clock.isValid()) told.clock.start();
    if (!(told.places == places)) {
        told.places = places;
        told.found.clear();
        told.missedAt.clear();
    }
    QStringList files;
    for (const QString& name : names) {
        const QPair key(name, size);
        if (const auto file = told.found.constFind(key); file != told.found.constEnd()) files << *file;
        else if (const auto missed = told.missedAt.constFind(key);
                 missed != told.missedAt.constEnd() && told.clock.elapsed() - *missed <= relistAfterMs)
            files << QString();
        else break;
    }
    if (files.size() == names.size()) {
        found(files);
        return;
    }
    whenFinished(QtConcurrent::run(lookupPool(), [places, names, size] { return lookUp(places, names, size); }),
                 receiver, [places, names, size, found = std::move(found)](const QStringList& files) {
                     Answers& told = answers();
                     if (told.places == places)
                         for (qsizetype i = 0; i < names.size(); ++i) {
                             const QPair key(names[i], size);
                             if (files[i].isEmpty()) told.missedAt.insert(key, told.clock.elapsed());
                             else told.found.insert(key, files[i]);
                         }
                     found(files);
                 });
}

}  // namespace nubo
