#include "core/UnsavedFiles.h"

#include "core/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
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

QStringList namesFor(const QString& reason) {
    QStringList names;
    const QMutexLocker locker(&lock);
    for (const Unsaved& file : std::as_const(unsaved())) {
        const QString name = QFileInfo(file.path).fileName();
        if (file.reason == reason && !names.contains(name)) names.append(name);
    }
    return names;
}

}  // namespace

void UnsavedFiles::failed(const QString& path, const QString& reason) {
    const QMutexLocker locker(&lock);
    for (Unsaved& file : unsaved()) {
        if (file.path != path) continue;
        file.reason = reason;   // keeps its place in the line
        return;
    }
    unsaved().append({path, reason});
}

void UnsavedFiles::cleared(const QString& path) {
    const QMutexLocker locker(&lock);
    unsaved().removeIf([&](const Unsaved& file) { return file.path == path; });
}

QString UnsavedFiles::notice(const QString& reason) {
    const QStringList names = namesFor(reason);
    return names.isEmpty() ? QString() : AtomicFile::notSavedMessage(names, reason);
}

QString UnsavedFiles::notice(const QString& reason, const QString& fileName) {
    QStringList names = namesFor(reason);
    if (!names.contains(fileName)) names.append(fileName);
    return AtomicFile::notSavedMessage(names, reason);
}

bool UnsavedFiles::isNotice(const QString& text, const QString& reason) {
    // The line's own start and ends, whatever files it names (no name holds a control character).
    const QString name(QChar(0x01));
    const QString one = AtomicFile::notSavedMessage(name, reason);
    const QString two = AtomicFile::notSavedMessage(QStringList{name, name}, reason);
    const QString start = one.left(one.indexOf(name));
    const auto endsAs = [&](const QString& line) { return text.endsWith(line.mid(line.lastIndexOf(name) + 1)); };
    return text.startsWith(start) && (endsAs(one) || endsAs(two));
}

bool UnsavedFiles::isNotice(const QString& text) {
    QStringList reasons;
    {
        const QMutexLocker locker(&lock);
        for (const Unsaved& file : std::as_const(unsaved()))
            if (!reasons.contains(file.reason)) reasons.append(file.reason);
    }
    return std::any_of(reasons.cbegin(), reasons.cend(), [&](const QString& reason) { return isNotice(text, reason); });
}

void UnsavedFiles::nameOnExit(const QString& path, const QString& reason) {
    std::fprintf(stderr, "Nubo: %s\n", qPrintable(AtomicFile::notSavedMessage(QDir::toNativeSeparators(path), reason)));
}

}  // namespace nubo
