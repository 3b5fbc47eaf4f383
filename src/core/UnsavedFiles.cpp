/*
 * Keeps the list of files whose latest write failed and makes or rewrites the not-saved lines from
 * it. failed() records a file and queues an update on the application's thread, where each line
 * registered with keepNamed() is read, completed by withEveryFileNamed() and set again if it
 * changed. Lines are found inside longer texts by the fixed words that noticeShape() takes from
 * AtomicFile::notSavedMessage(), so the wording is not repeated here. The mutex guards the list
 * and is not recursive, so functions release it before calling another that locks it.
 */
#include "core/UnsavedFiles.h"

#include "core/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace nubo {

namespace {

struct Unsaved {
    QString path;
    QString reason;
};

QMutex lock;

// Never destroyed: a store may still report while the statics go at exit.
QList<Unsaved>& unsaved() {
    static auto* const list = new QList<Unsaved>;
    return *list;
}

// Takes the lock itself, so the caller must not hold it. Files with the same name in different
// folders give one name.
QStringList namesFor(const QString& reason) {
    QStringList names;
    const QMutexLocker locker(&lock);
    for (const Unsaved& file : std::as_const(unsaved())) {
        const QString name = QFileInfo(file.path).fileName();
        if (file.reason == reason && !names.contains(name)) names.append(name);
    }
    return names;
}

// The start of a not-saved line for `reason` and its two endings (one file,
// several), whatever files it names (no name holds a control character).
struct NoticeShape {
    QString start;
    QStringList ends;
};

// Builds the message around a placeholder and keeps what stands before its first and after its
// last occurrence. The placeholder is one unit long, hence the + 1.
NoticeShape noticeShape(const QString& reason) {
    const QString name(QChar(0x01));
    const QString one = AtomicFile::notSavedMessage(name, reason);
    const QString two = AtomicFile::notSavedMessage(QStringList{name, name}, reason);
    return {one.left(one.indexOf(name)), {one.mid(one.lastIndexOf(name) + 1), two.mid(two.lastIndexOf(name) + 1)}};
}

// The names in the names part of a not-saved line, split where
// notSavedMessage() puts its separators.
QStringList namesIn(const QString& listed) {
    // Three distinct placeholders show both separators: the one between earlier names and the one
    // before the last name. If the message lists them as "a, b and c", these are ", " and " and ".
    const QChar first(0x01), second(0x02), third(0x03);
    const QString three = AtomicFile::notSavedMessage(QStringList{first, second, third}, QString());
    const auto between = [&](QChar from, QChar to) {
        const qsizetype at = three.indexOf(from) + 1;
        return three.mid(at, three.indexOf(to) - at);
    };
    const QString last = between(second, third);
    // The last separator is cut off first, from the right; without one, the whole text is a single
    // name.
    const qsizetype at = listed.lastIndexOf(last);
    if (at < 0) return {listed};
    return listed.left(at).split(between(first, second)) << listed.mid(at + last.size());
}

// The status lines that keep naming the files not saved (keepNamed): used on
// the application's thread only.
struct Follower {
    QPointer<QObject> context;
    std::function<void()> update;
};

QList<Follower>& followers() {
    static auto* const list = new QList<Follower>;
    return *list;
}

// Tells the followers, on the application's thread, once the failing write's own reports are out.
void tellFollowers() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [] {
            // Followers whose context is gone are dropped first. The loop then runs over a copy,
            // because an update may register another follower, and checks each context again,
            // because an update may destroy one.
            followers().removeIf([](const Follower& follower) { return !follower.context; });
            const QList<Follower> now = followers();
            for (const Follower& follower : now)
                if (follower.context) follower.update();
        },
        Qt::QueuedConnection);
}

}  // namespace

// The inner block releases the lock before the followers are told. A file that fails again for
// another reason moves to that reason's lines.
void UnsavedFiles::failed(const QString& path, const QString& reason) {
    {
        const QMutexLocker locker(&lock);
        const auto known = std::find_if(unsaved().begin(), unsaved().end(), [&](const Unsaved& file) { return file.path == path; });
        if (known != unsaved().end()) known->reason = reason;   // keeps its place in the line
        else unsaved().append({path, reason});
    }
    tellFollowers();
}

QString UnsavedFiles::withEveryFileNamed(const QString& text) {
    QStringList reasons;
    {
        const QMutexLocker locker(&lock);
        for (const Unsaved& file : std::as_const(unsaved()))
            if (!reasons.contains(file.reason)) reasons.append(file.reason);
    }
    QString named = text;
    for (const QString& reason : std::as_const(reasons)) {
        // The lock was released after the reasons were collected, so another thread may have
        // cleared the last file for this one by now.
        const QStringList names = namesFor(reason);
        if (names.isEmpty()) continue;
        // One name is enough to pass, since withFileNamed() adds the others for the reason itself.
        if (const QString joined = withFileNamed(named, reason, names.constFirst()); !joined.isEmpty()) named = joined;
    }
    return named;
}

// Must be called on the application's thread, as the follower list has no lock. `say` runs only
// when the text changes, so a line that is already complete is not set again.
void UnsavedFiles::keepNamed(QObject* context, std::function<QString()> shown, std::function<void(const QString&)> say) {
    followers().append({context, [shown = std::move(shown), say = std::move(say)] {
                            const QString now = shown();
                            const QString named = withEveryFileNamed(now);
                            if (named != now) say(named);
                        }});
}

// Followers are not told, so a line already shown keeps the name.
void UnsavedFiles::cleared(const QString& path) {
    const QMutexLocker locker(&lock);
    unsaved().removeIf([&](const Unsaved& file) { return file.path == path; });
}

QString UnsavedFiles::notice(const QString& reason) {
    const QStringList names = namesFor(reason);
    return names.isEmpty() ? QString() : AtomicFile::notSavedMessage(names, reason);
}

// `fileName` goes into this one message, after the recorded names, and is not added to the list.
QString UnsavedFiles::notice(const QString& reason, const QString& fileName) {
    QStringList names = namesFor(reason);
    if (!names.contains(fileName)) names.append(fileName);
    return AtomicFile::notSavedMessage(names, reason);
}

bool UnsavedFiles::isNotice(const QString& text, const QString& reason) {
    const NoticeShape shape = noticeShape(reason);
    return text.startsWith(shape.start) &&
           std::any_of(shape.ends.cbegin(), shape.ends.cend(), [&](const QString& end) { return text.endsWith(end); });
}

// Looks for an ending first, then for the nearest start before it, so text on either side
// survives. With a.json in the line, a.json and b.json recorded and c.json passed, the new line
// names a.json, b.json and c.json in that order.
QString UnsavedFiles::withFileNamed(const QString& text, const QString& reason, const QString& fileName) {
    const NoticeShape shape = noticeShape(reason);
    for (const QString& ending : shape.ends) {
        const qsizetype end = text.indexOf(ending);
        const qsizetype start = end < 0 ? -1 : text.lastIndexOf(shape.start, end);
        if (start < 0) continue;
        // The files the line names stay named, even one written since.
        QStringList names = namesIn(text.mid(start + shape.start.size(), end - start - shape.start.size()));
        for (const QString& name : namesFor(reason) + QStringList{fileName})
            if (!names.contains(name)) names.append(name);
        return text.left(start) + AtomicFile::notSavedMessage(names, reason) + text.mid(end + ending.size());
    }
    return {};
}

// Tries the reasons still on the list, so a line whose reason has no file left is not recognised.
bool UnsavedFiles::isNotice(const QString& text) {
    QStringList reasons;
    {
        const QMutexLocker locker(&lock);
        for (const Unsaved& file : std::as_const(unsaved()))
            if (!reasons.contains(file.reason)) reasons.append(file.reason);
    }
    return std::any_of(reasons.cbegin(), reasons.cend(), [&](const QString& reason) { return isNotice(text, reason); });
}

// Writes directly to stderr without touching the list or the followers, and gives the whole path
// rather than the file name.
void UnsavedFiles::nameOnExit(const QString& path, const QString& reason) {
    std::fprintf(stderr, "Nubo: %s\n", qPrintable(AtomicFile::notSavedMessage(QDir::toNativeSeparators(path), reason)));
}

}  // namespace nubo
